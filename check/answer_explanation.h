#pragma once
// orvek -t on what the servers answered: the list's transfer (its status,
// size and time, or why none came, and its certificate), then what the JSON
// status CGI answered and the exposure warnings.
#include <string_view>

#include "check/check_trust.h"
#include "check/data_age_check.h"
#include "check/explanation.h"

struct CertificateLook;
struct FetchResult;
struct Program;
struct RefreshRecord;
struct RouteLook;

// Whether the server answered the request at all, if only with a refusal.
bool answered(const FetchResult& fetched);

// The answer: its status, size and time, or why none came; what libcurl and
// the route add; why the server refused; and its certificate, which is
// returned for the warnings. second_look: the certificate of a second,
// unchecked handshake, if one was made.
ShownCertificate explain_answer(const Program& program, const FetchResult& fetched, const CertificateLook* second_look,
                                const RouteLook& route, Explanation& lines);

// What the JSON status CGI answered (the data age, the hosts this user may
// see, a certificate that failed there), then the exposure warnings, and
// what the count of those hosts, unread, leaves to the list.
DataAgeExplained explain_age_and_warnings(const Program& program, std::string_view config_file,
                                          const RefreshRecord& record, const ShownCertificate& certificate,
                                          Explanation& lines);
