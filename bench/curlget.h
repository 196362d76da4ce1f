#pragma once
// The libcurl baselines' one request: a GET on a fresh easy handle, no proxy; over TLS 1.2
// or later trusting only the CA file when one is given.

#include <string>

namespace marovia::bench {

// False when libcurl could not be initialised; call before the first curlGet.
bool curlReady();

// The answer's status, or 0 when the request failed; the body lands in body.
long curlGet(const std::string& url, std::string& body, const char* caFile = nullptr);

} // namespace marovia::bench
