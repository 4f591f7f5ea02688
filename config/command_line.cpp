#include "config/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// The first fault is the one told: later ones often follow from it.
void note_fault(Options& options, std::string what) {
  if (options.fault.empty()) options.fault = std::move(what);
}

// -d's value: a whole number of seconds from 1 to CHECK_DEADLINE_LIMIT,
// digits only; nothing for anything else.
std::optional<std::uint32_t> deadline_seconds(const char* text) {
  std::uint32_t seconds = 0;
  if (!*text) return std::nullopt;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return std::nullopt;
    seconds = seconds * 10 + static_cast<std::uint32_t>(*c - '0');
    if (seconds > CHECK_DEADLINE_LIMIT) return std::nullopt;
  }
  if (seconds == 0) return std::nullopt;
  return seconds;
}

// Base 0: "0x1e" is 30, "010" is 8; trailing text is ignored and a negative
// or oversized number keeps its low 32 bits.
void store_interval(Options& options, const char* text) {
  options.refresh_interval = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 0));
  options.interval_text = text;
}

void store_deadline(Options& options, const char* text) {
  if (const std::optional<std::uint32_t> seconds = deadline_seconds(text))
    options.check_deadline = *seconds;
  else
    note_fault(options, "the deadline of -d must be a whole number of seconds from 1 to " +
                            std::to_string(CHECK_DEADLINE_LIMIT) + ", not \"" + text + "\"");
}

constexpr CommandLineOption OPTIONS[] = {
    {'c', "config_file", false, [](Options& o, const char* v) { o.config_path = v; },
     "the configuration (default: the first orvek.conf in\n"
     "./, /etc/, /usr/local/etc/)"},
    {'e', "exclude_file", false, [](Options& o, const char* v) { o.exclude_path = v; },
     "hide the hosts and services this file names"},
    {'s', "seconds", false, store_interval, "seconds between refreshes (default 10)"},
    {'m', nullptr, false, [](Options& o, const char*) { o.show_hidden = true; },
     "say how many labels did not fit on the screen"},
    {'u', nullptr, false, [](Options& o, const char*) { o.show_clock = true; },
     "end the last row with the time of the last fetch"},
    {'t', nullptr, false, [](Options& o, const char*) { o.check = true; },
     "fetch once, explain what the monitor would show, and exit:\n"
     "0 for the report, 1 for the report with a warning,\n"
     "2 for the banner, 3 when the check cannot be made"},
    {'d', "seconds", true, store_deadline,
     "with -t: the time all of its transfers together may take\n"
     "(default 30)"},
    {'S', "name", true, [](Options& o, const char* v) { o.server_name = v; },
     "with -t: check only the server of that name (ignored\n"
     "without -t)"},
    {'W', nullptr, true, [](Options& o, const char*) { o.warnings_count = true; },
     "with -t: a warning of exposure (password readable by\n"
     "others, Basic over plain http, certificate not verified)\n"
     "gives status 1"},
    {'V', nullptr, false, [](Options& o, const char*) { o.show_version = true; }, "print the version and exit"},
    {'h', nullptr, false, [](Options& o, const char*) { o.show_help = true; }, "print this help and exit"},
};

const CommandLineOption* option_of(int letter) {
  for (const CommandLineOption& option : OPTIONS)
    if (option.letter == letter) return &option;
  return nullptr;
}

// getopt's option string: each letter, with ':' after one that takes a value.
std::string option_string(bool loud) {
  std::string result;
#if defined(__GLIBC__)
  // "+" stops glibc from permuting argv, so reading ends at the first
  // operand as it does with a POSIX getopt.
  result += '+';
#endif
  // A leading ':' has getopt tell a missing value from an unknown option,
  // and print nothing.
  if (!loud) result += ':';
  for (const CommandLineOption& option : OPTIONS) {
    result += option.letter;
    if (option.value_name) result += ':';
  }
  return result;
}

// One reading of the command line; getopt's own diagnostics only when loud.
Options read_options(int argc, char* argv[], bool loud) {
  Options result;
  const std::string letters = option_string(loud);
  // Start afresh, whatever an earlier reading left in getopt's state.
#if defined(__GLIBC__)
  optind = 0;
#else
  optreset = 1;
  optind = 1;
#endif
  opterr = loud ? 1 : 0;
  int letter;
  while ((letter = getopt(argc, argv, letters.c_str())) != -1) {
    if (const CommandLineOption* option = option_of(letter))
      option->store(result, option->value_name ? optarg : nullptr);
    else if (letter == ':')
      note_fault(result, std::string("option -") + static_cast<char>(optopt) + " without its value");
    else
      note_fault(result, std::string("unknown option -") + static_cast<char>(optopt));
  }
  return result;
}

// "-c config_file", as the synopsis and the option lines write it.
std::string option_words(const CommandLineOption& option) {
  std::string words = std::string("-") + option.letter;
  if (option.value_name) words += std::string(" ") + option.value_name;
  return words;
}

// "[-c config_file] ... [-t [-d seconds] [-S name] [-W]] ...": a nested
// option inside the brackets of the one it counts with.
std::string synopsis() {
  std::string text = "usage: orvek";
  bool open = false;
  for (const CommandLineOption& option : OPTIONS) {
    if (!option.nested) {
      if (open) text += ']';
      text += " [";
      open = true;
    } else {
      text += " [";
    }
    text += option_words(option);
    if (option.nested) text += ']';
  }
  if (open) text += ']';
  return text + '\n';
}

// "  -c config_file   the configuration ...", the help's lines in one column.
std::string option_lines() {
  std::size_t width = 0;
  for (const CommandLineOption& option : OPTIONS) width = std::max(width, option_words(option).size());
  const std::string indent(2 + width + 2, ' ');
  std::string text;
  for (const CommandLineOption& option : OPTIONS) {
    const std::string words = option_words(option);
    text += "  " + words + std::string(width + 2 - words.size(), ' ');
    for (const char* c = option.help; *c; ++c) {
      text += *c;
      if (*c == '\n') text += indent;
    }
    text += '\n';
  }
  return text;
}

}  // namespace

std::span<const CommandLineOption> command_line_options() { return OPTIONS; }

Options read_command_line(int argc, char* argv[]) {
  // Without -t, getopt tells of what it did not take, where a person reads
  // it; a check from the shell tells it in its own first line instead.
  // Whether -t is there is known only once the whole line is read.
  const Options quiet = read_options(argc, argv, false);
  return quiet.check ? quiet : read_options(argc, argv, true);
}

std::string_view version_text() { return "orvek " ORVEK_VERSION "\n"; }

std::string_view usage_text() {
  static const std::string text = synopsis() + option_lines();
  return text;
}
