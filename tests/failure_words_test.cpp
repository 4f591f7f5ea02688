// Every failure the words tell apart has its row, and both views have
// words for it: the wall's few under the banner, and those of orvek -t.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include "fetch/failure_words.h"
#include "fetch/status_fetch.h"
#include "fetch_result_fixture.h"

namespace {

TEST(FailureWords, EveryKindSaidOnTheWallAndInTheShell) {
  const FetchResult status = failed_fetch({.failure = FetchFailure::HTTP_STATUS, .status = 401});
  const FetchResult header_over =
      failed_fetch({.curl_code = CURLE_OUT_OF_MEMORY, .status = 401, .header_complete = false});
  const FetchResult refused_port = failed_fetch({.curl_code = CURLE_COULDNT_CONNECT, .os_error = ECONNREFUSED});
  const FetchResult unreachable = failed_fetch({.curl_code = CURLE_COULDNT_CONNECT, .os_error = ENETUNREACH});
  const FetchResult connected = failed_fetch({.curl_code = CURLE_OPERATION_TIMEDOUT, .connected = true});
  const FetchResult password_file =
      failed_fetch({.failure = FetchFailure::PASSWORD_FILE,
                    .error = "the password file /etc/orvek/pw cannot be read: Permission denied"});
  const FetchResult pin_line =
      failed_fetch({.failure = FetchFailure::UNUSABLE_SETTINGS, .error = "the pin line has no value"});
  const std::pair<FailureKind, FetchResult> cases[] = {
      {FailureKind::HTTP_STATUS, status},
      {FailureKind::NO_HANDLE, failed_fetch({.failure = FetchFailure::NO_HANDLE})},
      {FailureKind::BODY_TOO_LARGE,
       failed_fetch({.failure = FetchFailure::BODY_TOO_LARGE, .curl_code = CURLE_WRITE_ERROR})},
      {FailureKind::HEADER_UNFINISHED, failed_fetch({.failure = FetchFailure::HEADER_UNFINISHED})},
      {FailureKind::HEADER_OVER_LIMIT, header_over},
      {FailureKind::NAME_NOT_RESOLVED, failed_fetch({.curl_code = CURLE_COULDNT_RESOLVE_HOST})},
      {FailureKind::PROXY_NOT_RESOLVED, failed_fetch({.curl_code = CURLE_COULDNT_RESOLVE_PROXY})},
      {FailureKind::CONNECTION_REFUSED, refused_port},
      {FailureKind::COULD_NOT_CONNECT, unreachable},
      {FailureKind::NO_CONNECTION_IN_TIME, failed_fetch({.curl_code = CURLE_OPERATION_TIMEDOUT})},
      {FailureKind::NO_ANSWER_IN_TIME, connected},
      {FailureKind::UNKNOWN_CA, failed_fetch({.curl_code = CURLE_PEER_FAILED_VERIFICATION,
                                              .tls_verify_result = X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT})},
      {FailureKind::EXPIRED,
       failed_fetch({.curl_code = CURLE_PEER_FAILED_VERIFICATION, .tls_verify_result = X509_V_ERR_CERT_HAS_EXPIRED})},
      {FailureKind::NOT_YET_VALID,
       failed_fetch({.curl_code = CURLE_PEER_FAILED_VERIFICATION, .tls_verify_result = X509_V_ERR_CERT_NOT_YET_VALID})},
      {FailureKind::NAME_MISMATCH, failed_fetch({.curl_code = CURLE_PEER_FAILED_VERIFICATION})},
      {FailureKind::PIN_MISMATCH, failed_fetch({.curl_code = CURLE_SSL_PINNEDPUBKEYNOTMATCH})},
      {FailureKind::OTHER_CHAIN, failed_fetch({.curl_code = CURLE_PEER_FAILED_VERIFICATION,
                                               .tls_verify_result = X509_V_ERR_CERT_SIGNATURE_FAILURE})},
      {FailureKind::CA_FILE_UNUSABLE, failed_fetch({.curl_code = CURLE_SSL_CACERT_BADFILE})},
      {FailureKind::TLS_FAILED, failed_fetch({.curl_code = CURLE_SSL_CONNECT_ERROR})},
      {FailureKind::SCHEME_UNKNOWN, failed_fetch({.curl_code = CURLE_UNSUPPORTED_PROTOCOL})},
      {FailureKind::URL_MALFORMED, failed_fetch({.curl_code = CURLE_URL_MALFORMAT})},
      {FailureKind::NOTHING_ANSWERED, failed_fetch({.curl_code = CURLE_GOT_NOTHING})},
      {FailureKind::SEND_BROKE, failed_fetch({.curl_code = CURLE_SEND_ERROR})},
      {FailureKind::RECEIVE_BROKE, failed_fetch({.curl_code = CURLE_RECV_ERROR})},
      {FailureKind::BODY_CUT, failed_fetch({.curl_code = CURLE_PARTIAL_FILE})},
      {FailureKind::NO_HTTP, failed_fetch({.curl_code = CURLE_WEIRD_SERVER_REPLY})},
      {FailureKind::TRANSFER_FAILED, failed_fetch({.curl_code = CURLE_ABORTED_BY_CALLBACK})},
      {FailureKind::PASSWORD_FILE_UNREADABLE, password_file},
      {FailureKind::SETTINGS_UNUSABLE, pin_line},
  };
  std::array<bool, static_cast<std::size_t>(FailureKind::COUNT)> walked{};
  for (const auto& [kind, fetched] : cases) {
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_EQ(failure_kind(fetched), kind);
    EXPECT_FALSE(wall_failure_words(fetched).empty());
    EXPECT_FALSE(failure_words(fetched).empty());
    walked[static_cast<std::size_t>(kind)] = true;
  }
  for (std::size_t kind = 0; kind < walked.size(); ++kind) EXPECT_TRUE(walked[kind]) << "no case for kind " << kind;
  // A fetch that gave its page has no failure to name.
  EXPECT_EQ(failure_words(FetchResult{}), "");
  EXPECT_EQ(wall_failure_words(FetchResult{}), "");
}

}  // namespace

// A body over its bound quotes the bound it outgrew: the list's, or the
// smaller one of the JSON status CGI's answer.
TEST(FailureWords, ABodyOverItsBoundQuotesThatBound) {
  FetchResult list = failed_fetch({.failure = FetchFailure::BODY_TOO_LARGE, .curl_code = CURLE_WRITE_ERROR});
  EXPECT_EQ(wall_failure_words(list), "page over 3,510,720 bytes");
  EXPECT_EQ(failure_words(list), "body over 3,510,720 bytes, more than orvek takes");
  FetchResult json = list;
  json.body_bound = 1 << 20;
  EXPECT_EQ(wall_failure_words(json), "page over 1,048,576 bytes");
  EXPECT_EQ(failure_words(json), "body over 1,048,576 bytes, more than orvek takes");
}
