#include "check/answer_explanation.h"

#include <cstdio>

#include "check/check_route.h"
#include "check/check_trust.h"
#include "check/page_explanation.h"
#include "check/set_up_explanation.h"
#include "common/grouped_number.h"
#include "common/text_search.h"
#include "config/config_keys.h"
#include "fetch/certificate.h"
#include "fetch/failure_words.h"
#include "fetch/status_fetch.h"
#include "refresh/program.h"
#include "refresh/refresh_record.h"

namespace {

using std::string;
using std::string_view;

string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

bool offers(const FetchResult& fetched, string_view scheme) {
  for (const string& offered : fetched.offered_schemes)
    if (equal_ignoring_case(offered, scheme)) return true;
  return false;
}

void explain_refusal(const Program& program, const FetchResult& fetched, Explanation& lines) {
  if (fetched.status == 401) {
    string schemes;
    for (const string& scheme : fetched.offered_schemes) schemes += (schemes.empty() ? "" : ", ") + scheme;
    lines.add("offered by the server", schemes.empty() ? "nothing (no WWW-Authenticate header)" : lines.outside(schemes));
    if (program.settings.digest && !offers(fetched, "Digest"))
      lines.add("hint", switch_on("digest") +
                            " makes orvek answer Digest only, and the server does not offer it: remove the digest line");
    else if (offers(fetched, "Digest") || offers(fetched, "Basic"))
      lines.add("hint", "the server refused the user name or the password");
    else
      lines.add("hint", "orvek answers Basic or Digest, which the server does not offer");
  } else if (fetched.status == 407) {
    lines.add("hint", "a proxy named in the environment (http_proxy, HTTPS_PROXY, ALL_PROXY) asks for its own login");
  } else if (fetched.status >= 300 && fetched.status <= 399) {
    lines.add("redirected to", fetched.location.empty() ? "nowhere (no Location header)" : lines.outside(fetched.location));
    lines.add("hint", "redirects are not followed: put the base of the address it points to into the server line");
  } else if (fetched.status == 404) {
    lines.add("hint", "no status CGI at this path: check the path in the server line");
  }
}

}  // namespace

// Whether the server answered the request at all, if only with a refusal.
bool answered(const FetchResult& fetched) { return fetched.ok() || fetched.failure == FetchFailure::HTTP_STATUS; }

// The answer: its status, size and time, or why none came; what libcurl and
// the route add; why the server refused; and its certificate, which is
// returned for the warnings.
ShownCertificate explain_answer(const Program& program, const FetchResult& fetched, const CertificateLook* second_look,
                                const RouteLook& route, Explanation& lines) {
  const string took = seconds_text(fetched.seconds);
  const string size = grouped(fetched.body_size) + (fetched.body_size == 1 ? " byte" : " bytes");
  if (answered(fetched))
    lines.add("answer", (fetched.status ? status_text(fetched.status) + ", " : "no HTTP status, ") + size + " in " + took);
  else
    lines.add("answer", (fetched.status ? status_text(fetched.status) + ", but " : "none: ") +
                            lines.written(failure_on_route(fetched, route)) + " (after " + took + ")");
  if (fetched.failure == FetchFailure::TRANSPORT || fetched.failure == FetchFailure::NO_HANDLE)
    lines.add("libcurl says", lines.outside(fetched.error.empty() ? "nothing" : fetched.error));
  lines.add(route_hints(fetched, route));
  if (fetched.failure == FetchFailure::HTTP_STATUS) explain_refusal(program, fetched, lines);
  const ShownCertificate certificate = shown_certificate(program.settings, fetched, second_look);
  if (certificate.asked) lines.add(certificate_lines(program.settings, fetched, certificate, lines.mask));
  return certificate;
}

// What the JSON status CGI answered (the data age, the hosts this user may
// see, a certificate that failed there), then the exposure warnings, and
// what the count of those hosts, unread, leaves to the list.
DataAgeExplained explain_age_and_warnings(const Program& program, string_view config_file,
                                          const RefreshRecord& record, const ShownCertificate& certificate,
                                          Explanation& lines) {
  const bool drawn = draws_list(record);
  const DataAgeExplained age =
      explain_data_age(program.settings, record.data_age ? &*record.data_age : nullptr, drawn, lines.user_hidden);
  // The data age URL and the keys are the user's; the rest is the server's answer.
  for (const CheckLine& line : age.lines)
    lines.add({lines.written(line.key),
               line.key == "data age URL" ? lines.written(line.value) : lines.outside(line.value), line.notes});
  if (record.data_age) {
    const std::vector<CheckLine> impostor = json_certificate_lines(program.settings, record.data_age->fetched, lines.mask);
    lines.add(impostor);
    // The wall without maxage never asks there; still, someone answers in the server's place.
    if (!impostor.empty())
      lines.note("the JSON status CGI's connection failed its certificate check: someone else may be answering");
  }
  explain_exposure(program, config_file, certificate, lines);
  if (drawn && program.settings.max_age && !age.hosts_unread.empty()) {
    lines.add("hint", "with a maxage line a user who may see no host gets the banner; here the count could not be "
                      "read, so the wall shows its list");
    lines.note(lines.outside(age.hosts_unread));
  }
  return age;
}

