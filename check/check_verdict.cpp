#include "check/check_verdict.h"

#include "check/answer_explanation.h"
#include "check/check_route.h"
#include "check/page_explanation.h"
#include "fetch/failure_words.h"
#include "fetch/status_fetch.h"
#include "refresh/outcome.h"
#include "refresh/refresh_record.h"

namespace {

using std::string;
using std::string_view;

// The words for a banner shown in place of the report; by default the
// banner of a wall that has no list to show.
string banner_sentence(string_view banner = NO_CONNECTION_TEXT) {
  return "the monitor would show the banner \"" + string(banner) + "\"";
}

// A banner's words without the blanks that pad it on the screen.
string banner_words(string_view banner) {
  const std::size_t start = banner.find_first_not_of(' ');
  if (start == string_view::npos) return {};
  return string(banner.substr(start, banner.find_last_not_of(' ') + 1 - start));
}

// The verdict where the monitor draws the page: whole or not, meaning
// something or not, with or without a note.
Verdict drawn_verdict(const Report& report, const UnreadCount& unread, const DataAgeExplained& age,
                      const Explanation& lines) {
  if (unread.all() > 0) {
    // Drawn, but not whole: the wall shows the count, and red where a DOWN
    // or UNREACHABLE host may be among what it could not read.
    const string what = std::to_string(unread.all()) + " unread";
    const PluginStatus status = unread.host ? PluginStatus::CRITICAL : PluginStatus::WARNING;
    return {status,
            string(plugin_word(status)) + ": the monitor would draw what it read, with \" " + what +
                " \" at the end of its last row" + (report.alarm ? ", on a red screen" : ""),
            what + ": the monitor draws what it read, and not all of the list" +
                (unread.host ? " (a DOWN or UNREACHABLE host among it)" : ""),
            what + (unread.host ? " (a DOWN or UNREACHABLE host among it)" : "")};
  }
  if (!age.meaningless.empty())
    return {PluginStatus::WARNING, "WARNING: " + lines.outside(age.meaningless),
            "the monitor draws the report, but the server shows this user no hosts",
            "the server shows this user no hosts"};
  const string draws = "the monitor would draw this page as its report";
  const string screen = report.alarm           ? ", on a red screen (a host is DOWN or UNREACHABLE)"
                        : report.items.empty() ? ", an empty black screen (all clear)"
                                               : "";
  // The verdict's first word is the first line's.
  if (!lines.noted) return {PluginStatus::OK, "OK: " + draws + screen, draws, {}};
  return {PluginStatus::WARNING, "WARNING: " + draws + screen + ", but " + lines.first_note,
          "the monitor draws the report, but " + lines.first_note, lines.first_note};
}

}  // namespace

// The verdict on what was found: the report drawn, a banner in its place,
// or no transfer at all.
Verdict judge(const RefreshRecord& record, const UnreadCount& unread, const DataAgeExplained& age,
              const RouteLook& route, const Explanation& lines) {
  const FetchResult& fetched = record.transfer;
  if (fetched.failure == FetchFailure::NO_HANDLE)
    return {PluginStatus::UNKNOWN, "FAIL: " + banner_sentence(),
            "the check could not finish: libcurl could not start a transfer", "libcurl could not start a transfer"};
  if (!record.outcome.banner) return drawn_verdict(record.outcome.report, unread, age, lines);
  // A group's screen without its group's answer, or of a user who may see
  // no host: the banner, for the reason the refresh gave.
  if (draws_list(record) && record.details && !record.outcome.reason.empty()) {
    const string banner = record.outcome.banner_text.empty() ? string(NO_CONNECTION_TEXT) : record.outcome.banner_text;
    return {PluginStatus::CRITICAL, "FAIL: " + banner_sentence(banner) + ": " + lines.outside(record.outcome.reason),
            banner_sentence(banner) + ": " + lines.outside(record.outcome.reason), lines.outside(record.outcome.reason)};
  }
  if (draws_list(record) && age.banner)
    return {PluginStatus::CRITICAL, "FAIL: " + banner_sentence(*age.banner) + ": " + lines.outside(age.why),
            banner_sentence(*age.banner), banner_words(*age.banner)};
  const string why = answered(fetched) ? fetched.ok() ? string("the page is no list of problems")
                                                      : status_text(fetched.status)
                                       : lines.written(failure_on_route(fetched, route));
  return {PluginStatus::CRITICAL, "FAIL: " + banner_sentence(), banner_sentence() + ": " + why, why};
}
