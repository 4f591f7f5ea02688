#include "check/plugin_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "check/shown_text.h"
#include "common/utf8.h"
#include "fetch/status_fetch.h"
#include "report/report.h"

namespace {

using std::string;
using std::string_view;

// Every '|' as the broken bar.
string without_bars(string_view text) {
  string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (c == '|')
      result += "\xC2\xA6";
    else
      result.push_back(c);
  }
  return result;
}

// The first line with its performance data, cut to FIRST_LINE_LIMIT.
string first_line_output(string first, string_view perfdata) {
  const string tail = perfdata.empty() ? string() : " | " + string(perfdata);
  // Cut where no UTF-8 sequence is split; the performance data stays whole.
  static constexpr string_view CUT = "...";
  if (first.size() + tail.size() > FIRST_LINE_LIMIT) {
    std::size_t keep = FIRST_LINE_LIMIT > tail.size() + CUT.size() ? FIRST_LINE_LIMIT - tail.size() - CUT.size() : 0;
    keep = utf8_character_start(first, keep);
    first.resize(keep);
    first += CUT;
  }
  return first + tail + "\n";
}

}  // namespace

string_view plugin_word(PluginStatus status) {
  switch (status) {
    case PluginStatus::OK: return "OK";
    case PluginStatus::WARNING: return "WARNING";
    case PluginStatus::CRITICAL: return "CRITICAL";
    case PluginStatus::UNKNOWN: return "UNKNOWN";
  }
  return "UNKNOWN";
}

int exit_status(PluginStatus status) { return static_cast<int>(status); }

string plugin_line(PluginStatus status, string_view summary) {
  return "ORVEK " + string(plugin_word(status)) + " - " + string(summary) + "\n";
}

string performance_data(const FetchResult& fetched, const Report* report) {
  char time[32];
  std::snprintf(time, sizeof time, "time=%.3fs", fetched.seconds);
  string data = string(time) + " size=" + std::to_string(fetched.body_size) + "B";
  if (report) {
    std::size_t problems = 0;
    for (const ReportItem& item : report->items) problems += item.kind != ReportItemKind::HOST;
    data += " problems=" + std::to_string(problems);
  }
  return data;
}

string check_output(const CheckReport& report) {
  const std::size_t first_end = std::min(report.text.find('\n'), report.text.size());
  string output = first_line_output(without_bars(string_view(report.text).substr(0, first_end)), report.perfdata);
  if (first_end < report.text.size()) output += without_bars(string_view(report.text).substr(first_end + 1));
  if (!report.more_perfdata.empty()) output += "| " + report.more_perfdata + "\n";
  return output;
}

int write_check(const CheckReport& report) {
  const string output = check_output(report);
  // A check whose words are lost is no check: a full disk or a closed pipe
  // ends it UNKNOWN, for whoever reads the status.
  if (std::fwrite(output.data(), 1, output.size(), stdout) != output.size() || std::fflush(stdout) != 0 ||
      std::ferror(stdout)) {
    std::fprintf(stderr, "orvek: standard output cannot be written: %s\n", std::strerror(errno));
    return exit_status(PluginStatus::UNKNOWN);
  }
  return exit_status(report.status);
}

CheckReport unfinished_check(string_view why, const std::vector<string>& details) {
  // As written: control bytes made visible, nothing masked.
  const auto written = [](string_view text) { return shown(text, {}); };
  CheckReport report;
  report.status = PluginStatus::UNKNOWN;
  report.text = plugin_line(PluginStatus::UNKNOWN, written(why));
  report.cause = written(why);
  for (const string& detail : details) report.text += written(detail) + "\n";
  return report;
}
