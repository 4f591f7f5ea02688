#include "check/page_explanation.h"

#include "check/answer_explanation.h"
#include "check/set_up_explanation.h"
#include "check/server_value.h"
#include "common/age_text.h"
#include "common/shown_limits.h"
#include "common/text_search.h"
#include "config/config_keys.h"
#include "fetch/status_fetch.h"
#include "refresh/program.h"
#include "refresh/refresh_record.h"
#include "report/line_names.h"
#include "report/page_check.h"
#include "report/report_pass.h"

namespace {

using std::string;
using std::string_view;

// The problems as read, before exclusions, one a line: what the page says,
// so that a name read wrongly shows at once.
void list_problems(const Answer& answer, Explanation& lines) {
  const std::size_t count = answer.lines.size();
  for (std::size_t i = 0; i < count && i < SHOWN_LINES_LIMIT; ++i) {
    const unsigned tokens = answer.lines[i].tokens;
    const LineNames& names = answer.names[i];
    const string host = names.host_read ? lines.outside(names.host) : "(no host name)";
    string text;
    if (tokens & (TOKEN_DWN | TOKEN_UNR)) {
      text = (tokens & TOKEN_DWN) && (tokens & TOKEN_UNR) ? "DOWN and UNREACHABLE "
             : (tokens & TOKEN_DWN)                         ? "DOWN "
                                                            : "UNREACHABLE ";
      text += host;
    } else {
      text = string(status_word(service_status(tokens))) + " " + host + " / " +
             (names.service_read ? lines.outside(names.service) : "(no service name)");
    }
    if (!names.any()) text += ": unread: no name can be read (\"No match!\")";
    lines.add("problem", text);
  }
  if (count > SHOWN_LINES_LIMIT)
    lines.add("problem", "... and " + std::to_string(count - SHOWN_LINES_LIMIT) + " more");
}

// Each unread row, where it stands and as it came, the password masked and
// control bytes made visible.
UnreadCount list_unread(const Answer& answer, Explanation& lines) {
  UnreadCount unread;
  for (const UnreadRow& row : answer.unread) {
    unread.host = unread.host || (row.tokens & (TOKEN_DWN | TOKEN_UNR));
    if (static_cast<std::size_t>(unread.rows++) < SHOWN_LINES_LIMIT)
      lines.add("unread row at byte " + std::to_string(row.at) + " (counted from 0)",
                shown_line_start(lines.outside(row.text), SHOWN_ROW_LIMIT));
  }
  if (answer.unread.size() > SHOWN_LINES_LIMIT)
    lines.add("unread row", "... and " + std::to_string(answer.unread.size() - SHOWN_LINES_LIMIT) + " more");
  for (std::size_t i = 0; i < answer.names.size(); ++i) {
    if (answer.names[i].any()) continue;
    ++unread.lines;
    unread.host = unread.host || (answer.lines[i].tokens & (TOKEN_DWN | TOKEN_UNR));
  }
  if (unread.all() > 0)
    lines.add("unread", counted(unread.rows, "row", "rows") + " that could not be read, " +
                            counted(unread.lines, "line", "lines") + " that yield no name" +
                            (unread.host ? "; a DOWN or UNREACHABLE host among them" : ""));
  return unread;
}

// The keys that ask the JSON status for the problems' details, as written.
string detail_keys(const Settings& settings) {
  string keys;
  const auto add = [&keys](bool on, string_view line) {
    if (on) keys.append(keys.empty() ? "" : ", ").append(line);
  };
  add(settings.ages, switch_on("ages"));
  add(settings.output, switch_on("output"));
  add(settings.soft_hide, switch_on("soft"));
  add(!settings.hostgroup.empty(), "hostgroup " + settings.hostgroup);
  add(!settings.servicegroup.empty(), "servicegroup " + settings.servicegroup);
  return keys;
}

// One JSON answer: the URL asked, and why it gave nothing when it did not.
// A CGI that is missing or refuses the user is named with the fix.
void explain_json_list(const Settings& settings, const JsonList& list, Explanation& lines) {
  lines.add("JSON status", lines.written(list.url));
  if (list.ok()) return;
  const string_view own = "JSON status: ";
  lines.add("JSON status", lines.outside(string_view(list.problem).starts_with(own) ? list.problem.substr(own.size())
                                                                                     : list.problem));
  const int status = list.fetched.status;
  const string keys = detail_keys(settings);
  if (status == 404)
    lines.add("hint", keys + " needs the server's JSON status CGI (statusjson.cgi), which this server does not have; "
                             "without it every age shows \"?\": install it, or remove the line");
  else if (status == 401 || status == 403)
    lines.add("hint", keys + " needs the server's JSON status CGI, which refuses this user: let the user read it "
                             "(its CGI configuration), or remove the line");
  lines.note("JSON status: " + lines.outside(list.problem));
}

// How to make newcgi true. A newcgi line that is there but was not taken as
// "newcgi true" is named, never asked for again.
string newcgi_mending(const LineNotes& config_notes) {
  const std::size_t line = line_for(config_notes, "newcgi");
  if (line == 0) return "add the line \"" + switch_on("newcgi") + "\"";
  bool noted = false;
  for (const LineNote& note : config_notes.notes) noted = noted || note.line == line;
  return "line " + std::to_string(line) + " must read \"" + switch_on("newcgi") + "\"" +
         (noted ? string(" and be taken (see above)") : string());
}


string kind_words(PageKind kind, string_view body) {
  switch (kind) {
    case PageKind::PROBLEMS_CARD: return "the status document (the WML card of problems)";
    case PageKind::HTML_RENDITION: return "the plain HTML rendition of the list";
    case PageKind::INDEX_CARD: return "the server's index card (links to its views), not its list of problems";
    case PageKind::OTHER_CARD: {
      const string title = card_title(body);
      return "a WML card" + (title.empty() ? string() : " titled \"" + title + "\"") +
             " without the \"Host Problems:\" and \"Svc Problems:\" tables (a host's card, the process card or "
             "the totals), not the list of problems";
    }
    case PageKind::OTHER: break;
  }
  return "another page (neither the status document nor the plain HTML rendition)";
}

// What the server answered in place of its list, and what to mend. The
// query of the server value tells which of its cards the CGI chose.
string other_card_words(PageKind kind, string_view server, string_view body) {
  const std::size_t query = server.find('?');
  const string_view asked = query == string_view::npos ? string_view() : server.substr(query);
  string got;
  if (kind == PageKind::INDEX_CARD)
    got = "the server's index card";
  else if (contains_ignoring_case(asked, "host="))
    got = "a host's card";
  else if (contains_ignoring_case(asked, "style=processinfo"))
    got = "the server's process card";
  else if (const string title = card_title(body); !title.empty())
    got = "the server's card \"" + title + "\"";
  else
    got = "another card of the server";
  return "no list of problems: " + got +
         (query != string_view::npos ? ": remove the query from the server value"
                                     : ": the status path must lead to statuswml.cgi?style=uprobs");
}

// What the reading made of a page that arrived, as the "page" line says it.
string page_words(const Program& program, const Answer& answer, const Explanation& lines) {
  const string_view body = received_body(program.body);
  switch (answer.verdict) {
    case PageVerdict::STATUS_PAGE: return "the server's list of problems";
    case PageVerdict::NO_CARD:
      return "no list of problems: no problem line, and no complete status document (the WML card with its "
             "\"Host Problems:\" and \"Svc Problems:\" tables outside comments, or the HTML rendition's two tables "
             "and its end)";
    case PageVerdict::ZERO_BYTE:
      return "no status page: a zero byte at offset " + std::to_string(body.find('\0')) +
             " (counted from 0) of the body";
    case PageVerdict::OTHER_CARD:
      return lines.outside(
          other_card_words(answer.kind.value_or(PageKind::OTHER), server_text(program.settings), body));
    case PageVerdict::NOT_WHOLE:
      return "not read whole: nothing to show, yet " +
             (answer.unread_status_cell
                  ? string("a table cell outside the rows holds a status token that gave no problem")
                  : counted(answer.unmatched, "problem yields", "problems yield") + " no host name") +
             ": a calm screen would say more than the page";
    case PageVerdict::CUT_SHORT: return "cut short: a WML document without its </wml>";
    case PageVerdict::NO_NAMES:
      return "no list of problems: " + counted(static_cast<long>(answer.lines.size()), "line carries", "lines carry") +
             " a status token, but not one of them yields a host or service name";
  }
  return {};
}

}  // namespace

// What the report holds.
void explain_report(const Report& report, Explanation& lines) {
  long down = 0, unreachable = 0, hosts = 0, warning = 0, critical = 0, unknown = 0;
  for (const ReportItem& item : report.items) {
    switch (item.kind) {
      case ReportItemKind::DOWN_HOST: ++down; break;
      case ReportItemKind::UNREACHABLE_HOST: ++unreachable; break;
      case ReportItemKind::HOST: ++hosts; break;
      case ReportItemKind::SERVICE:
        if (item.status == ServiceStatus::WARNING) ++warning;
        else if (item.status == ServiceStatus::CRITICAL) ++critical;
        else ++unknown;
        break;
    }
  }
  lines.add("DOWN hosts", std::to_string(down));
  lines.add("UNREACHABLE hosts", std::to_string(unreachable));
  lines.add("hosts with service problems", std::to_string(hosts));
  lines.add("service problems", std::to_string(critical) + " CRITICAL, " + std::to_string(warning) + " WARNING, " +
                                    std::to_string(unknown) + " UNKNOWN");
  lines.add("hidden by the exclude file",
            counted(report.excluded_hosts, "DOWN or UNREACHABLE host", "DOWN or UNREACHABLE hosts") + ", " +
                counted(report.excluded_services, "service problem", "service problems"));
  lines.add("lines that yield no name (\"No match!\")", std::to_string(report.unmatched));
  lines.add("service problems shown without a name", std::to_string(report.unread_services));
}

// How large the group is: its problems in the answers, its hosts (a host
// group's count) and its services (a service group's members).
string group_size(const RefreshRecord& record) {
  const StatusDetails& details = *record.details;
  long services = 0;
  for (const JsonProblem& entry : details.services.entries) services += entry.service.empty() ? 0 : 1;
  string size = counted(static_cast<long>(details.hosts.entries.size()), "problem host", "problem hosts") + " and " +
                counted(services, "problem service", "problem services") + " in the group's answers";
  if (record.group_hosts && record.group_hosts->age.hosts)
    size += ", " + counted(static_cast<long>(record.group_hosts->age.hosts->total), "host", "hosts") +
            " in the host group";
  else if (record.group_hosts)
    size += ", the host group's hosts not counted" +
            (record.group_hosts->age.problem.empty() ? string() : " (" + record.group_hosts->age.problem + ")");
  if (details.members)
    size += ", " + counted(static_cast<long>(details.members->entries.size()), "service", "services") +
            " in the service group";
  return size;
}

// What the JSON status added to each problem of the list: its age, a SOFT
// problem's attempt, its output; and the problems it could not match.
void explain_details(const Program& program, const RefreshRecord& record, Explanation& lines) {
  if (!record.details) return;
  const Settings& settings = program.settings;
  explain_json_list(settings, record.details->hosts, lines);
  explain_json_list(settings, record.details->services, lines);
  if (record.details->members) explain_json_list(settings, *record.details->members, lines);
  if (!settings.hostgroup.empty()) lines.add("hostgroup", lines.written(settings.hostgroup));
  if (!settings.servicegroup.empty()) lines.add("servicegroup", lines.written(settings.servicegroup));
  if (settings.grouped() && record.details->ok()) lines.add("group size", group_size(record));
  if (settings.grouped() && !record.details->ok())
    lines.add("group", "the JSON status gave no answer for the group: the wall shows the banner, never the whole list");
  long hidden = 0;
  for (const DetailedProblem& problem : record.detailed) {
    if (problem.outside_group) {
      lines.add("outside the group", lines.outside(problem.name()) + " (" + std::string(problem.why) + ")");
      continue;
    }
    if (problem.maybe_in_group)
      lines.add("maybe in the group", lines.outside(problem.name()) + " (an entry written (null) may be it: drawn)");
    if (!problem.matched) {
      lines.add("not matched", lines.outside(problem.name()) + " (" + std::string(problem.why) + ")");
      continue;
    }
    const ItemDetail& detail = problem.detail;
    string told;
    if (problem.soft)
      told = "SOFT " + std::to_string(detail.attempt) + "/" + std::to_string(detail.max_attempts) + ", ";
    told += detail.age_seconds < 0 ? string("age unknown") : age_text(detail.age_seconds);
    if (!detail.output.empty()) told += ", " + lines.outside(detail.output);
    if (problem.hidden) {
      told += " (hidden: " + switch_on("soft") + ")";
      ++hidden;
    }
    lines.add("problem", lines.outside(problem.name()) + ": " + told);
  }
  if (program.settings.soft_hide) lines.add("SOFT problems hidden", std::to_string(hidden));
}

// Where names went unread: whether the newcgi setting fits the page, or
// where the names the page holds stand.
void explain_names(const Program& program, const Answer& answer, const LineNotes& config_notes, Explanation& lines) {
  long service_lines = 0, read_now = 0, read_other = 0, hosts_unread = 0;
  const std::vector<LineNames> other = read_names(answer.lines, !program.settings.newcgi);
  for (std::size_t i = 0; i < answer.lines.size(); ++i) {
    hosts_unread += !answer.names[i].host_read;
    if (!(answer.lines[i].tokens & SERVICE_TOKENS)) continue;
    ++service_lines;
    read_now += answer.names[i].service_read && !answer.names[i].service.empty();
    read_other += other[i].service_read && !other[i].service.empty();
  }
  // The newcgi hint only where the other setting reads more.
  if (read_other > read_now)
    lines.add("hint", string(program.settings.newcgi ? "the service names stand in table cells, not postfield "
                                                       "elements: remove the newcgi line"
                                                     : "the service names stand in postfield elements: " +
                                                           newcgi_mending(config_notes)) +
                          " (then " + std::to_string(read_other) + " of " +
                          counted(service_lines, "service line", "service lines") + " can be read, now " +
                          std::to_string(read_now) + ")");
  else if (hosts_unread > 0)
    lines.add("hint", counted(hosts_unread, "host name", "host names") +
                          " cannot be read: the page carries them neither in <postfield name='host' value='...'/> "
                          "nor in a table cell");
  else if (read_now < service_lines)
    lines.add("hint", counted(service_lines - read_now, "service name", "service names") +
                          " cannot be read: the page carries them in no service postfield element, table cell or "
                          "name cell that orvek knows");
}

// Whether the monitor draws the page as its report, before the data age
// has its say.
bool draws_list(const RefreshRecord& record) {
  return record.transfer.ok() && record.answer.verdict == PageVerdict::STATUS_PAGE;
}

// The page that arrived: its kind, what the reading made of it, the
// problems as read and what went unread.
UnreadCount explain_page(const Program& program, const Answer& answer, Explanation& lines) {
  const PageKind kind = answer.kind.value_or(PageKind::OTHER);
  lines.add("kind of page", lines.outside(kind_words(kind, received_body(program.body))));
  lines.add("page", page_words(program, answer, lines));
  list_problems(answer, lines);
  return list_unread(answer, lines);
}

// The page's own words where it is no list. The text of a login or
// redirect answer says nothing the lines above do not.
void explain_page_text(const Program& program, const RefreshRecord& record, Explanation& lines) {
  const FetchResult& fetched = record.transfer;
  const bool says_more = fetched.status != 401 && fetched.status != 407 && !(fetched.status >= 300 && fetched.status <= 399);
  if (!answered(fetched) || !says_more || draws_list(record)) return;
  const string excerpt = page_excerpt(received_body(program.body), lines.mask);
  lines.add("page text", !excerpt.empty()        ? "\"" + excerpt + "\""
                         : fetched.body_size == 0 ? "none (an empty body)"
                                                  : "none (markup only)");
}

