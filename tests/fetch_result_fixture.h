#pragma once
// A failed transfer's record as a test needs it: each case names only the
// facts it turns on, the rest as a transfer that failed after a whole header
// section (or before any) leaves them.
#include <string>

#include "fetch/status_fetch.h"

struct FailedFetch {
  FetchFailure failure = FetchFailure::TRANSPORT;
  int curl_code = 0;  // CURLE_OK
  long status = 0;
  long os_error = 0;
  double seconds = 0;
  long tls_verify_result = 0;  // X509_V_OK
  std::string error = {};
  bool connected = false;
  long transfer_bound = TRANSFER_TIMEOUT_SECONDS;
  bool header_complete = true;
};

// failed_fetch({.failure = FetchFailure::HTTP_STATUS, .status = 401}),
// failed_fetch({.curl_code = CURLE_COULDNT_CONNECT, .os_error = ECONNREFUSED}).
inline FetchResult failed_fetch(const FailedFetch& facts) {
  FetchResult result;
  result.failure = facts.failure;
  result.curl_code = facts.curl_code;
  result.status = facts.status;
  result.os_error = facts.os_error;
  result.seconds = facts.seconds;
  result.tls_verify_result = facts.tls_verify_result;
  result.error = facts.error;
  result.connected = facts.connected;
  result.transfer_bound = facts.transfer_bound;
  result.header_complete = facts.header_complete;
  return result;
}
