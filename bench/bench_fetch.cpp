// The page fetch itself, its server in a process of its own: eighteen plain-HTTP fetches
// of a 16 KB page, each on a fresh connection, against libcurl and against a bare
// QTcpSocket; ten https fetches with full handshakes, trusting the system CA store with the
// test CA added, against a bare QSslSocket and against libcurl.

#include "baresocket.h"
#include "curlget.h"
#include "paired.h"
#include "report.h"
#include "serverprocess.h"

#include "net/pagefetch.h"
#include "support/scriptedserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>

namespace marovia::bench {
namespace {

constexpr int kPlainFetches = 18;
// 16384 bytes, both asked of the server and expected of each body.
constexpr int kPlainPageBytes = 16 * 1024;
// Each side of a plain repetition runs its eighteen fetches this often, the sides in turns.
constexpr int kPlainRounds = 10;
constexpr int kHttpsFetchCount = 10;
constexpr int kHttpsPageBytes = 4096;
const QString kTarget = QStringLiteral("/page");
const char kSystemFolder[] = "/etc/ssl/certs";
const char kSystemBundle[] = "/etc/ssl/certs/ca-certificates.crt";

// The page size goes to the server as an argument, so the same constant decides what is served and
// what the fetches accept.
const ServerProcess& plainServer()
{
    return sharedServer({ QStringLiteral("page"), QStringLiteral("--bytes=%1").arg(kPlainPageBytes) });
}

const ServerProcess& tlsServer()
{
    return sharedServer({ QStringLiteral("page"), QStringLiteral("--bytes=%1").arg(kHttpsPageBytes),
        QStringLiteral("--tls") });
}

// Runs all the fetches even after one fails, because the call stands left of the && and a false
// result then sticks. A body of the wrong size counts as a failure just as a thrown FetchError
// does.
bool fetches(int count, const QString& host, qsizetype bytes)
{
    bool answered = true;
    for (int i = 0; i < count; ++i) {
        try {
            answered = net::fetchBytes(host, kTarget, {}).bytes.size() == bytes && answered;
        } catch (const net::FetchError&) {
            answered = false;
        }
    }
    return answered;
}

// The request is built once outside the loop, so its cost is spread over the gets. A failed get
// returns -1, which never equals the expected size.
bool bareGets(int count, bool tls, quint16 port, qsizetype bytes)
{
    const QByteArray request = bareRequest(QStringLiteral("127.0.0.1:%1").arg(port), kTarget.toLatin1());
    bool answered = true;
    for (int i = 0; i < count; ++i)
        answered = bareGet(tls, port, request) == bytes && answered;
    return answered;
}

// Takes the transfer as a callable so that a CurlClient and the free curlGet share the same
// checks: status 200 and the exact body size. One body string serves all the transfers of a call.
template <class Get> bool curlGets(int count, const std::string& url, qsizetype bytes, Get get)
{
    std::string body;
    bool answered = true;
    for (int i = 0; i < count; ++i)
        answered = get(url, body) == 200 && body.size() == std::size_t(bytes) && answered;
    return answered;
}

std::string urlOf(const char* scheme, quint16 port)
{
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + kTarget.toStdString();
}

// Compares three ways of fetching the same page. With ten rounds of eighteen, each side makes 180
// fetches in a repetition. The server and libcurl are checked first, so nothing is timed when
// either is missing.
void plainFetches(benchmark::State& state)
{
    const ServerProcess& server = plainServer();
    if (!server.isListening() || !curlReady()) {
        state.SkipWithError("the server or libcurl did not start");
        return;
    }
    CurlClient curl;
    const std::string url = urlOf("http", server.port());
    runPaired(state,
        { { kSubjectMs, [&] { return fetches(kPlainFetches, server.hostPort(), kPlainPageBytes); } },
            { kCurlMs,
                [&] {
                    // The same client object serves each transfer of this side, over all rounds.
                    return curlGets(kPlainFetches, url, kPlainPageBytes,
                        [&](const std::string& u, std::string& body) { return curl.get(u, body); });
                } },
            { kBareMs, [&] { return bareGets(kPlainFetches, false, server.port(), kPlainPageBytes); } } },
        "a fetch of the plain page failed", kPlainRounds);
}

// A private copy of the system's CA bundle with the test CA added, for libcurl.
const std::string& bundleWithTestCa()
{
    // Static and declared before the path, since the initialiser writes into it; the folder and
    // its file then last until the program ends.
    static QTemporaryDir folder;
    static const std::string path = [] {
        const QString file = folder.filePath(QStringLiteral("ca-bundle.crt"));
        QFile system(QString::fromLatin1(kSystemBundle));
        QFile test(testing::testCertificatesDir() + QStringLiteral("/ca.pem"));
        QFile out(file);
        if (!system.open(QIODevice::ReadOnly) || !test.open(QIODevice::ReadOnly)
            || !out.open(QIODevice::WriteOnly))
            return std::string();
        // The newline keeps the test certificate's BEGIN line on a line of its own if the system
        // bundle does not end with one.
        out.write(system.readAll() + '\n' + test.readAll());
        return file.toStdString();
    }();
    return path;
}

// A private copy of the system's hashed CA folder (its links) with the test CA added.
const std::string& folderWithTestCa()
{
    static QTemporaryDir folder;
    static const std::string path = [] {
        const QString testCa = testing::testCertificatesDir() + QStringLiteral("/ca.pem");
        QProcess openssl;
        // OpenSSL finds a CA in a folder by a file name made of its subject hash and a number, so
        // the hash is asked of the openssl tool. An empty path is returned if that fails.
        openssl.start(QStringLiteral("openssl"),
            { QStringLiteral("x509"), QStringLiteral("-subject_hash"), QStringLiteral("-noout"),
                QStringLiteral("-in"), testCa });
        if (!openssl.waitForFinished() || openssl.exitCode() != 0)
            return std::string();
        const QString hash = QString::fromLatin1(openssl.readAllStandardOutput().trimmed());
        const QDir system(QString::fromLatin1(kSystemFolder));
        // Keeps names such as 0a1b2c3d.0 and passes over others such as ca-certificates.crt.
        const QRegularExpression hashed(QStringLiteral("^[0-9a-f]{8}\\.\\d+$"));
        for (const QString& name : system.entryList(QDir::Files | QDir::System)) {
            if (hashed.match(name).hasMatch())
                QFile::link(system.filePath(name), folder.filePath(name));
        }
        // Certificates with equal subject hashes are told apart by the number: if hash.0 and
        // hash.1 are taken, the test CA becomes hash.2. The system's links are made first so that
        // this search sees them.
        int suffix = 0;
        while (QFile::exists(folder.filePath(QStringLiteral("%1.%2").arg(hash).arg(suffix))))
            ++suffix;
        if (!QFile::link(testCa, folder.filePath(QStringLiteral("%1.%2").arg(hash).arg(suffix))))
            return std::string();
        return folder.path().toStdString();
    }();
    return path;
}

void httpsFetches(benchmark::State& state)
{
    // A static initialiser, so the test CA is added once however often the benchmark function is
    // entered.
    static const bool trusted = [] {
        testing::trustTestCa();
        return true;
    }();
    Q_UNUSED(trusted)
    const ServerProcess& server = tlsServer();
    const std::string& bundle = bundleWithTestCa();
    const std::string& caFolder = folderWithTestCa();
    // An empty path means that the copy could not be prepared, and the benchmark is skipped before
    // any side runs.
    if (!server.isListening() || !curlReady() || bundle.empty() || caFolder.empty()) {
        state.SkipWithError("the TLS server, libcurl or the CA copies are missing");
        return;
    }
    CurlClient curl(caFolder.c_str());
    const std::string url = urlOf("https", server.port());
    const QString host = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
    // Four sides make the same ten fetches. The two libcurl sides differ in both client and CA
    // source: one keeps a CurlClient using the hashed folder, the other calls curlGet with the
    // bundle file each time.
    runPaired(state,
        { { kSubjectMs, [&] { return fetches(kHttpsFetchCount, host, kHttpsPageBytes); } },
            { kBareMs, [&] { return bareGets(kHttpsFetchCount, true, server.port(), kHttpsPageBytes); } },
            { kCurlMs,
                [&] {
                    return curlGets(kHttpsFetchCount, url, kHttpsPageBytes,
                        [&](const std::string& u, std::string& body) { return curl.get(u, body); });
                } },
            { kCurlDefaultMs,
                [&] {
                    return curlGets(
                        kHttpsFetchCount, url, kHttpsPageBytes, [&](const std::string& u, std::string& body) {
                            // The bundle's path is a static string, so the pointer stays valid for
                            // the whole run.
                            return curlGet(u, body, bundle.c_str());
                        });
                } } },
        "an https fetch failed");
}

} // namespace

// The plain and https comparisons are registered apart, each under its own name.
void registerFetchBenchmarks()
{
    registerPaired(kPlainFetchPairs, plainFetches);
    registerPaired(kHttpsPairs, httpsFetches);
}

} // namespace marovia::bench
