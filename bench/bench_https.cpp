// Ten https fetches of a small page from a local TLS server, each on a fresh
// connection with a full handshake, against the same ten by libcurl trusting the same CA.

#include "curlget.h"
#include "report.h"

#include "net/pagefetch.h"
#include "support/scriptedserver.h"

#include <QSslCertificate>
#include <QSslConfiguration>

#include <benchmark/benchmark.h>

#include <string>

namespace marovia::bench {
namespace {

using testing::Reply;
using testing::ThreadedScriptedServer;
using testing::TlsIdentity;

constexpr int kFetches = 10;

// Built on first use and then shared by the handlers and the checks. The body is 4096 filler bytes
// plus a 17-byte tag, 4113 in all.
const QByteArray& page()
{
    static const QByteArray bytes = QByteArray(4096, 'x') + "<REACH RANK=\"1\"/>";
    return bytes;
}

void httpsFetches(benchmark::State& state)
{
    // The test CA alone, as curl's CAINFO gives it.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the CA list in the process-wide default, which new SSL sockets start from, so it
    // has to be set before the first fetch.
    configuration.setCaCertificates(
        QSslCertificate::fromPath(testing::testCertificatesDir() + QStringLiteral("/ca.pem")));
    QSslConfiguration::setDefaultConfiguration(configuration);
    ThreadedScriptedServer server { TlsIdentity { QStringLiteral("server") } };
    server.setHandler([](const testing::Request&) { return Reply::ok(page()); });
    const QString host = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
    bool allAnswered = true;
    for (auto _ : state) {
        // One iteration covers all ten fetches, so the reported time is for ten, not for one.
        for (int i = 0; i < kFetches; ++i) {
            try {
                // The whole body is compared, and the earlier result stands last so that a failure
                // neither stops later fetches nor gets overwritten.
                allAnswered
                    = net::fetchBytes(host, QStringLiteral("/data/"), {}).bytes == page() && allAnswered;
            } catch (const net::FetchError&) {
                allAnswered = false;
            }
        }
    }
    if (!allAnswered)
        state.SkipWithError("the TLS server did not answer every fetch");
}

// The libcurl counterpart: same page, path and count, with the CA file handed to each call instead
// of set as a default.
void curlHttpsFetches(benchmark::State& state)
{
    ThreadedScriptedServer server { TlsIdentity { QStringLiteral("server") } };
    server.setHandler([](const testing::Request&) { return Reply::ok(page()); });
    const std::string url = "https://127.0.0.1:" + std::to_string(server.port()) + "/data/";
    const std::string ca = (testing::testCertificatesDir() + QStringLiteral("/ca.pem")).toStdString();
    // Checked before the timing loop, so a failed initialisation ends the benchmark without any
    // transfer.
    if (!curlReady()) {
        state.SkipWithError("libcurl could not be initialised");
        return;
    }
    std::string body;
    bool allAnswered = true;
    for (auto _ : state) {
        for (int i = 0; i < kFetches; ++i) {
            // Needs a nonzero result and a body of 4113 bytes; unlike the other side, the content
            // itself is not compared.
            allAnswered = curlGet(url, body, ca.c_str()) != 0 && body.size() == std::size_t(page().size())
                && allAnswered;
        }
    }
    if (!allAnswered)
        state.SkipWithError("the TLS server did not answer every curl fetch");
}

} // namespace

void registerHttpsBenchmarks()
{
    // Wall-clock time is used because much of a fetch is spent waiting on the connection, which
    // CPU time would leave out.
    benchmark::RegisterBenchmark(kHttpsFetches, httpsFetches)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(kCurlHttpsFetches, curlHttpsFetches)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace marovia::bench
