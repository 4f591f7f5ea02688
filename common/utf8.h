#pragma once
// Walking UTF-8 text: one character decoded, a cut stepped back to a
// character's start, characters counted, a start of text cut to a number of
// terminal cells, a code point written.
//
// Text from outside need not be UTF-8, and two views of it are kept here,
// each where its users have always had it:
// - decoding (utf8_character, utf8_character_by_shape, utf8_first_cells)
//   takes a byte that starts no well-formed sequence as a character of its
//   own, length 1, its code the byte's value (as Latin-1 would);
// - counting and cutting (utf8_characters, utf8_first_characters,
//   utf8_character_start, utf8_within_bytes) take every byte that is no
//   continuation byte (10xxxxxx) as a character's start, so a stray
//   continuation byte rides with whatever stands before it and is never cut
//   off from it.
// These are inline: the cell width of every name is measured in every frame.
#include <cstddef>
#include <string>
#include <string_view>

struct Utf8Character {
  char32_t code;
  std::size_t length;  // bytes, 1 to 4
};

inline bool is_utf8_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The character at text[at] (at < text.size()) by its shape alone: a lead
// byte (C2 to F4) and the continuation bytes it announces. Overlong three-
// and four-byte forms, surrogates and F4 90 and above (past U+10FFFF) pass;
// a byte that starts no such sequence stands for itself.
inline Utf8Character utf8_character_by_shape(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead <= 0xF4 ? 4 : 1;
  if (length == 1 || text.size() - at < length) return {lead, 1};
  char32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return {lead, 1};
    code = (code << 6) | (next & 0x3F);
  }
  return {code, length};
}

// The well-formed character at text[at] (at < text.size()): as by shape,
// but overlong forms, surrogates and code points past U+10FFFF are no
// characters, and their lead byte stands for itself.
inline Utf8Character utf8_character(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  const Utf8Character character = utf8_character_by_shape(text, at);
  const char32_t code = character.code;
  if ((character.length == 3 && code < 0x800) || (character.length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF))
    return {lead, 1};
  return character;
}

// Where the character that holds text[at] starts: at itself, or before the
// continuation bytes at stands on. An at past the end is the end.
inline std::size_t utf8_character_start(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  while (at > 0 && is_utf8_continuation(text[at])) --at;
  return at;
}

// text, or its longest start of whole characters within limit bytes.
inline std::string_view utf8_within_bytes(std::string_view text, std::size_t limit) {
  return text.substr(0, utf8_character_start(text, limit));
}

inline std::size_t utf8_characters(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) count += !is_utf8_continuation(byte);
  return count;
}

// The start of text that holds its first count characters.
inline std::string_view utf8_first_characters(std::string_view text, std::size_t count) {
  std::size_t started = 0;
  std::size_t at = 0;
  for (; at < text.size(); ++at)
    if (!is_utf8_continuation(text[at]) && started++ == count) break;
  return text.substr(0, at);
}

// The longest start of text, whole well-formed characters only, whose cells
// add up to at most cells; cells_of(code) gives a character's (a byte that
// starts none is passed as its own value).
template <class CellsOf>
std::string_view utf8_first_cells(std::string_view text, int cells, CellsOf cells_of) {
  std::size_t taken = 0;
  int used = 0;
  while (taken < text.size()) {
    const Utf8Character character = utf8_character(text, taken);
    const int more = cells_of(character.code);
    if (used + more > cells) break;
    used += more;
    taken += character.length;
  }
  return text.substr(0, taken);
}

// code (at most U+10FFFF) written in UTF-8 at out's end.
inline void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}
