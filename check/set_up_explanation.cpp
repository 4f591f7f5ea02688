#include "check/set_up_explanation.h"

#include <utility>

#include "check/check_trust.h"
#include "check/interval_words.h"
#include "check/server_value.h"
#include "common/text_search.h"
#include "config/config_keys.h"
#include "config/exclude_diagnosis.h"
#include "config/exclude_list.h"
#include "config/text_file.h"
#include "fetch/server_transfer.h"
#include "refresh/program.h"

namespace {

using std::string;
using std::string_view;

// What is read as written, yet does not do what it seems to: the server
// value, a carriage return, a user name Basic cannot carry.
void explain_pitfalls(const Settings& settings, const LineNotes& config_notes, Explanation& lines) {
  const string_view server = server_text(settings);
  const ServerValue value = read_server_value(server);
  if (server.empty() && line_for(config_notes, "server") != 0)
    lines.add(pitfall("no server value: line " + std::to_string(line_for(config_notes, "server")) +
                      " was not taken (see above), so the URL is only the status path"));
  else if (server.empty())
    lines.add(pitfall("no server line: the URL is only the status path"));
  else if (value.scheme.empty())
    lines.add(pitfall("the server value has no scheme: libcurl takes it for http://; write http:// or https://"));
  else if (!equal_ignoring_case(value.scheme, "http") && !equal_ignoring_case(value.scheme, "https"))
    lines.add(pitfall("the server value's scheme is " + lines.written(value.scheme) + ", not http or https"));
  if (value.has_credentials)
    lines.add(pitfall("the server URL holds credentials (user:password@): orvek does not use them and always sends "
                      "the username and password lines: move them there"));
  if (value.ends_in_slash)
    lines.add(pitfall("the server value ends in '/': the path then holds \"//\", which some servers refuse: drop it"));
  if (value.has_query)
    lines.add(pitfall("the server value holds a query ('?'): the status path then lands inside it: remove it"));
  if (settings.status_url.find('\r') != string::npos || settings.username.find('\r') != string::npos ||
      settings.password.find('\r') != string::npos || carries_carriage_return(settings))
    lines.add(pitfall("a value ends in a carriage return: the file has Windows line ends; convert it with "
                      "sed -i 's/\\r$//'"));
  if (!settings.digest && settings.username.find(':') != string::npos)
    lines.add(pitfall("the user name holds ':', which Basic cannot carry (its user-id ends at the first ':'): "
                      "against Basic the server sees the user " +
                      (lines.user_hidden ? string("name's part before it")
                                         : lines.written(settings.username.substr(0, settings.username.find(':')))) +
                      "; set " + switch_on("digest") + " if the server offers Digest"));
}

// A section's own exclude file: where it is named, its entries, and what
// keeps it from serving as meant, named with its path.
void explain_section_exclude(const SectionSetUp& section, Explanation& lines) {
  if (section.exclude_path.empty()) return;
  const string path = lines.written(section.exclude_path), where = section.exclude_where;
  // The cause before the path, which may be long: a first line cut short
  // keeps why.
  if (!section.exclude_unread.empty()) {
    const string why = lines.written(section.exclude_unread);
    lines.add("section exclude file", path + " (" + where + "): " + why);
    lines.note("the section exclude file cannot be read (" + why + "): " + path + ", " + where);
    return;
  }
  lines.add("section exclude file",
            path + " (" + where + "), " + counted(static_cast<long>(section.exclude_entries), "entry", "entries"));
  if (!section.exclude_fault.empty())
    lines.note("the section exclude file's " + lines.written(section.exclude_fault) + ": " + path + ", " + where);
  lines.add_notes(section.excludes);
}

}  // namespace

SetUpNotes read_set_up_notes(const Options& options, LineNotes config_notes) {
  SetUpNotes notes;
  notes.config = std::move(config_notes);
  if (options.exclude_path) {
    if (const auto text = read_text_file(options.exclude_path, EXCLUDE_READ_LIMIT))
      notes.excludes = diagnose_exclude_file(*text);
    else
      notes.exclude_unread = why_unreadable(options.exclude_path);
  }
  return notes;
}

std::size_t line_for(const LineNotes& notes, string_view key) {
  std::size_t line = 0;
  for (const auto& [written_for, at] : notes.key_lines)
    if (written_for == key) line = at;
  return line;
}

void explain_settings(const Program& program, string_view config_file, const Credentials& credentials,
                      const SetUpNotes& notes, Explanation& lines) {
  const Settings& settings = program.settings;
  lines.add("configuration", lines.written(config_file));
  if (notes.section) lines.add(notes.section->values);
  lines.add_notes(notes.config);
  // The -e file's list lies under a section's own.
  const ExcludeList& everyones = program.excludes->below ? *program.excludes->below : *program.excludes;
  if (program.options.exclude_path)
    lines.add("exclude file", lines.written(program.options.exclude_path) + ", " +
                                  counted(static_cast<long>(everyones.count), "entry", "entries") +
                                  (!notes.exclude_unread.empty() ? " (" + lines.written(notes.exclude_unread) + ")"
                                   : everyones.count == 0 ? string(" (empty, missing or no regular file)")
                                                          : string()));
  else
    lines.add("exclude file", "none");
  if (!notes.exclude_unread.empty()) lines.note("the exclude file cannot be read: " + lines.written(notes.exclude_unread));
  lines.add_notes(notes.excludes);
  if (notes.section) explain_section_exclude(*notes.section, lines);
  const string interval = lines.written(interval_words(program.options.interval_text, program.options.refresh_interval));
  lines.add("interval", interval);
  if (interval_unsound(program.options.refresh_interval)) lines.note("interval " + interval);
  lines.add("URL", lines.written(without_credentials(settings.status_url)));
  lines.add("user name", settings.username.empty() ? "none"
                         : lines.user_hidden       ? "not shown"
                                                   : lines.written(settings.username));
  lines.add("authentication", settings.digest ? "Digest only (" + switch_on("digest") + ")"
                                              : "whichever scheme the server asks for (Basic, Digest and others)");
  const string newcgi_off = "newcgi not " + string(CONFIG_KEYS[key_of("newcgi")].on_word);
  lines.add("service names read from", (settings.newcgi ? "postfield elements (" + switch_on("newcgi") + ")"
                                                        : "table cells (" + newcgi_off + ")") +
                                           "; table rows by their cells either way");

  lines.add(trust_setting_lines(settings, credentials));
  explain_pitfalls(settings, notes.config, lines);
}

void explain_exposure(const Program& program, string_view config_file, const ShownCertificate& certificate,
                      Explanation& lines) {
  const Settings& settings = program.settings;
  const bool as_notes = program.options.warnings_count;
  std::vector<CheckLine> warnings = exposure_warnings(settings, config_file, certificate);
  if (as_notes && uses_https(settings) && !settings.verify && settings.cafile.empty() && settings.pin.empty())
    warnings.push_back({"warning", "the server's certificate is not verified: anyone on the way to the server can "
                                   "answer in its name; add " + switch_on("verify") + ", a cafile or a pin line"});
  for (CheckLine& warning : warnings) warning.notes = as_notes;
  lines.add(warnings);
}
