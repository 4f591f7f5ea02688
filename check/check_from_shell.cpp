#include "check/check_from_shell.h"

#include <optional>
#include <utility>

#include "check/answer_explanation.h"
#include "check/check_trust.h"
#include "check/check_verdict.h"
#include "check/explanation.h"
#include "check/page_explanation.h"
#include "config/config_diagnosis.h"
#include "fetch/certificate.h"
#include "fetch/status_fetch.h"
#include "refresh/program.h"
#include "refresh/refresh_record.h"

namespace {

using std::string;
using std::string_view;

// The report, empty, with what it must hide: the password as sent, and the
// password line's too where a file won over it. A user name that holds
// either, in any form hidden, would give it away: it is not shown, and no
// reason is given, which would.
Explanation lines_for(const Program& program, const RefreshRecord& record) {
  Explanation lines;
  const string& username = program.settings.username;
  lines.mask = password_mask(username, {record.credentials.password, program.settings.password});
  lines.user_hidden = masked(username, lines.mask) != username;
  return lines;
}

}  // namespace

CheckReport explain_refresh(const Program& program, string_view config_file, const RefreshRecord& record,
                            const CertificateLook* second_look, const SetUpNotes& notes, const RouteLook& route) {
  const FetchResult& fetched = record.transfer;
  const Report& report = record.outcome.report;
  const bool drawn = draws_list(record);
  Explanation lines = lines_for(program, record);
  explain_settings(program, config_file, record.credentials, notes, lines);
  lines.add(route_lines(route));
  const ShownCertificate certificate = explain_answer(program, fetched, second_look, route, lines);
  const UnreadCount unread = fetched.ok() ? explain_page(program, record.answer, lines) : UnreadCount{};
  explain_page_text(program, record, lines);
  if (drawn) {
    explain_report(report, lines);
    explain_names(program, record.answer, notes.config, lines);
  }
  explain_details(program, record, lines);
  const DataAgeExplained age = explain_age_and_warnings(program, config_file, record, certificate, lines);

  const Verdict verdict = judge(record, unread, age, route, lines);
  lines.add("verdict", verdict.words);
  CheckReport result;
  result.status = verdict.status;
  result.text = plugin_line(verdict.status, verdict.summary) + lines.text;
  result.cause = verdict.cause;
  if (verdict.status != PluginStatus::UNKNOWN) result.perfdata = performance_data(fetched, drawn ? &report : nullptr);
  return result;
}

CheckReport check_server(Program& program, string_view config_file, LineNotes config_notes,
                         const Deadline& deadline) {
  return check_server(program, config_file, read_set_up_notes(program.options, std::move(config_notes)), deadline);
}

CheckReport check_server(Program& program, string_view config_file, SetUpNotes notes, const Deadline& deadline) {
  // The JSON CGI is asked once whenever the list arrived: for the data's age
  // (maxage) and, in any case, for the hosts this user may see.
  const RefreshRecord record = refresh(
      {.settings = program.settings, .excludes = *program.excludes, .body = program.body, .explain = true, .deadline = &deadline});
  // A second handshake, unchecked and without a request, only where the
  // transfer failed before any certificate came, and time is left for it.
  std::optional<CertificateLook> look;
  if (needs_second_look(program.settings, record.transfer) && ms_left(deadline) > 0)
    look = look_at_certificate(program.settings.status_url, ms_left(deadline));
  const RouteLook route = look_at_route(program.settings, record.transfer, deadline);
  return explain_refresh(program, config_file, record, look ? &*look : nullptr, notes, route);
}

int check_from_shell(Program& program, string_view config_file, const ConfigText& config_text) {
  // One deadline for every transfer: a monitoring server kills a check that
  // outlasts its own timeout, and every word of it is lost.
  const Deadline deadline = deadline_in(program.options.check_deadline);
  return write_check(
      check_server(program, config_file, diagnose_config(config_text.text, config_text.reading), deadline));
}
