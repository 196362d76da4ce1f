#pragma once
// The libcurl baselines: a GET with no proxy, over TLS 1.2 or later trusting only the CA
// file when one is given, asking as the page fetch asks (Accept, Accept-Encoding,
// User-Agent).

#include <string>

namespace marovia::bench {

// False when libcurl could not be initialised; call before the first request.
bool curlReady();

// libcurl's default: a fresh easy handle for the request, which reads the CA file anew.
// The answer's status, or 0 when the request failed; the body lands in body.
long curlGet(const std::string& url, std::string& body, const char* caFile = nullptr);

// libcurl at its best for fresh connections: one easy handle for every request, each on
// a fresh connection with a full handshake (no connection and no TLS session is reused).
// Trusting a hashed CA folder, OpenSSL reads only the certificate it looks for.
class CurlClient {
public:
    explicit CurlClient(const char* caFolder = nullptr);
    ~CurlClient();
    CurlClient(const CurlClient&) = delete;
    CurlClient& operator=(const CurlClient&) = delete;

    long get(const std::string& url, std::string& body);

private:
    void* handle_;
    void* headers_;
};

} // namespace marovia::bench
