#pragma once
// orvek -t's output in the check-plugin convention: the status it ends
// with, the first line a monitoring server lists, and the performance data
// after the '|'.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct FetchResult;
struct Report;

// The statuses of a check plugin; each is also the exit status.
enum class PluginStatus {
  OK = 0,        // the wall works and there is nothing to note
  WARNING = 1,   // it works, but a line was not taken, a pitfall was found, or
                 // the interval has no pause or never refreshes
  CRITICAL = 2,  // it would show a banner
  UNKNOWN = 3,   // the check itself could not finish
};

// The word of the first line: "OK", "WARNING", "CRITICAL", "UNKNOWN".
std::string_view plugin_word(PluginStatus status);

// The process's exit status for status.
int exit_status(PluginStatus status);

// What the check tells, and the status it ends with.
struct CheckReport {
  // "ORVEK OK - ..." and the lines, each ended by '\n'; never the password.
  // The first line without its performance data.
  std::string text;
  std::string perfdata;  // "time=0.012s size=5120B problems=3"; none when the check could not finish
  // Performance data that does not fit the first line (several servers'):
  // written after a '|' at the end of the output, where monitoring servers
  // read more of it.
  std::string more_perfdata;
  PluginStatus status = PluginStatus::UNKNOWN;
  // Why it is not OK, in a few words, for the first line of several
  // servers' check ("connection refused", "HTTP status 401 (Unauthorized)");
  // empty when OK.
  std::string cause;
};

// The check-plugin convention's first line, "ORVEK OK - summary\n",
// without its performance data.
std::string plugin_line(PluginStatus status, std::string_view summary);

// The longest first line: a monitoring server shows it in its lists, the
// details under it.
inline constexpr std::size_t FIRST_LINE_LIMIT = 200;

// The performance data of one refresh: the list's transfer, and the
// problems drawn where report is given.
std::string performance_data(const FetchResult& fetched, const Report* report);

// The report as written. Every '|' of its text is shown as the broken bar
// U+00A6, since a monitoring server takes the first '|' for the start of
// the performance data, and some of them take a "\|" for one too; the
// one '|' left starts the performance data (and one more, on the last
// line, the performance data that did not fit the first). A first line too long is cut
// to FIRST_LINE_LIMIT bytes, its summary ended by "...".
std::string check_output(const CheckReport& report);

// Writes check_output(report) to standard output; returns the report's
// exit status, or UNKNOWN's (with a line on standard error) when standard
// output cannot take it.
int write_check(const CheckReport& report);

// The report of a check that could not be made: "ORVEK UNKNOWN - why" and
// the details under it, all shown as written (control bytes made visible).
CheckReport unfinished_check(std::string_view why, const std::vector<std::string>& details = {});
