#pragma once
// orvek -t's report under construction: its lines after the first, what
// they must hide, and the first note among them.
#include <string>
#include <string_view>
#include <vector>

#include "check/check_line.h"
#include "check/password_mask.h"
#include "check/shown_text.h"
#include "config/line_notes.h"

// What the server or libcurl sent passes through outside(), which masks the
// password in every form it hides and shows control bytes as ^X; what the
// user wrote (paths, the URL, other values) through written(), which only
// shows control bytes: a password that happens to be a word of a path must
// not garble it, nor point at itself. The user name is the exception: it is
// not shown at all where it holds a password (user_hidden).
struct Explanation {
  PasswordMask mask;
  bool user_hidden = false;
  std::string text;
  bool noted = false;  // a line not taken, or a pitfall: the wall works, but not quite as written
  std::string first_note;

  void add(std::string_view key, std::string_view value) {
    text.append(key).append(": ").append(value).push_back('\n');
  }
  void add(const CheckLine& line) {
    add(line.key, line.value);
    if (line.notes) note(line.value);
  }
  void add(const std::vector<CheckLine>& more) {
    for (const CheckLine& line : more) add(line);
  }
  void note(std::string_view what) {
    if (!noted) first_note = what;
    noted = true;
  }
  std::string outside(std::string_view value) const { return shown(value, mask); }
  static std::string written(std::string_view value) { return shown(value, {}); }
  // "line N: "TEXT": why", one a line, for the file just named.
  void add_notes(const LineNotes& notes) {
    for (const LineNote& note : notes.notes)
      add("line " + std::to_string(note.line),
          std::string("\"").append(written(note.text)).append("\": ").append(written(note.why)));
    if (notes.more > 0) add("more lines like these", std::to_string(notes.more));
    if (!notes.notes.empty())
      note("line " + std::to_string(notes.notes.front().line) + " " + written(notes.notes.front().why));
  }
};

// "1 entry", "2 entries".
inline std::string counted(long n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}
