#pragma once
// orvek -t on the set-up: the files, the interval, the URL, the user, how
// the server is asked and trusted, what in it is a trap, and what exposes
// the password or the all-clear.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_line.h"
#include "check/explanation.h"
#include "config/line_notes.h"

struct Credentials;
struct Options;
struct Program;
struct ShownCertificate;

// A server section's own part of its block: where its values came from and
// its own exclude file (exclude PATH), as a second look found them.
struct SectionSetUp {
  std::vector<CheckLine> values;  // the lines that set its values, its section's and the defaults'
  std::string exclude_path;       // its own exclude file; empty: none
  std::string exclude_where;      // the line that names it: "named on line 16", "named on line 3, in the defaults"
  std::size_t exclude_entries = 0;
  std::string exclude_unread;     // why it cannot be read, if so
  std::string exclude_fault;      // why it cannot serve as meant (unread, an empty line), if so
  LineNotes excludes;             // its surprising lines
};

// What a second look at the configuration and the exclude file found.
struct SetUpNotes {
  LineNotes config;
  LineNotes excludes;
  std::string exclude_unread;  // why the exclude file could not be read, if so
  std::optional<SectionSetUp> section;  // a server of a file with sections
};

// The notes on the configuration (config_notes), and a second look at -e's
// exclude file (options.exclude_path).
SetUpNotes read_set_up_notes(const Options& options, LineNotes config_notes);

// The last line written for key, taken or not; 0 when none.
std::size_t line_for(const LineNotes& notes, std::string_view key);

// The set-up as orvek took it, config_file the file the settings came from,
// then what in it is a trap.
void explain_settings(const Program& program, std::string_view config_file, const Credentials& credentials,
                      const SetUpNotes& notes, Explanation& lines);

// What exposes the password or the all-clear. Opt-in (-W): a site that wants
// exposure checked gets each warning as a note, and an unverified
// certificate among them.
void explain_exposure(const Program& program, std::string_view config_file, const ShownCertificate& certificate,
                      Explanation& lines);
