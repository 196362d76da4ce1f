/*
 * Makes the libcurl side of the fetch comparisons. curlGet builds and drops a handle for each
 * request, while CurlClient keeps one for its lifetime; both go through setCommonOptions and
 * perform, so they ask with the same headers and report failure alike.
 */
#include "curlget.h"

#include "net/pagefetch.h"

#include <curl/curl.h>

namespace marovia::bench {
namespace {

// libcurl passes an element size of 1, so count is the length in bytes; returning a different
// number would abort the transfer.
std::size_t appendBody(char* data, std::size_t, std::size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, count);
    return count;
}

curl_slist* requestHeaders()
{
    curl_slist* headers = curl_slist_append(nullptr, "Accept: text/html, */*");
    headers = curl_slist_append(headers, "Accept-Encoding: identity");
    return curl_slist_append(headers, (std::string("User-Agent: ") + net::kDefaultUserAgent).c_str());
}

void setCommonOptions(CURL* handle, curl_slist* headers, const char* caFile)
{
    // An empty string turns proxies off, even one named in the environment.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    // libcurl keeps the pointer, not a copy: the list must live until the handle is done with it.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    if (caFile) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile);
        curl_easy_setopt(handle, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &appendBody);
}

long perform(CURL* handle, const std::string& url, std::string& body)
{
    body.clear();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // Set anew for each request, because a reused handle remembers the last body's address.
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    long status = 0;
    if (curl_easy_perform(handle) != CURLE_OK
        || curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;
    return status;
}

} // namespace

bool curlReady()
{
    // The static runs the global initialisation once and keeps its result for later calls.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    return initialised == CURLE_OK;
}

long curlGet(const std::string& url, std::string& body, const char* caFile)
{
    CURL* handle = curl_easy_init();
    curl_slist* headers = requestHeaders();
    setCommonOptions(handle, headers, caFile);
    const long status = perform(handle, url, body);
    curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
    return status;
}

CurlClient::CurlClient(const char* caFolder)
    : handle_(curl_easy_init())
    , headers_(requestHeaders())
{
    CURL* handle = static_cast<CURL*>(handle_);
    setCommonOptions(handle, static_cast<curl_slist*>(headers_), nullptr);
    if (caFolder) {
        // Dropping the default CA file leaves the folder as the place to look for trusted
        // certificates.
        curl_easy_setopt(handle, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
        curl_easy_setopt(handle, CURLOPT_CAPATH, caFolder);
        curl_easy_setopt(handle, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    }
    // The first two keep a connection from being taken from, or left for, another request; the
    // third prevents session resumption, which would shorten the handshake.
    curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_SESSIONID_CACHE, 0L);
}

CurlClient::~CurlClient()
{
    curl_easy_cleanup(static_cast<CURL*>(handle_));
    curl_slist_free_all(static_cast<curl_slist*>(headers_));
}

long CurlClient::get(const std::string& url, std::string& body)
{
    return perform(static_cast<CURL*>(handle_), url, body);
}

} // namespace marovia::bench
