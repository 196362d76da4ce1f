// A proxy's answers to the tunnel's opening, split anywhere: the same bytes must
// give the same outcome and the same bytes sent back, and an open tunnel never
// follows a failure.

#include "fuzzcheck.h"
#include "net/proxyhandshake.h"

#include <vector>

using namespace marovia;
using net::detail::ProxyChoice;
using net::detail::ProxyHandshake;

namespace {

struct Outcome {
    bool open = false;
    QString failure;
    QByteArray sent;
    bool operator==(const Outcome&) const = default;
};

// Feeds the answers to a fresh tunnel in pieces and records how it ended. The cuts must ascend and
// stay within the answers, since each piece is sliced from the previous cut to the next: 10 bytes
// with cuts {3, 7} go in as 0-3, 3-7 and 7-10, and without cuts as one piece.
Outcome handshake(const ProxyChoice& proxy, QByteArrayView answers, const std::vector<qsizetype>& cuts)
{
    ProxyHandshake tunnel(proxy, "ab.test", 443);
    Outcome outcome;
    outcome.sent = tunnel.opening();
    qsizetype at = 0;
    // One round more than there are cuts, for the tail after the last one. Feeding stops at the
    // first failure or completion, so later bytes never reach the tunnel.
    for (std::size_t i = 0; i <= cuts.size() && !tunnel.failure() && !tunnel.done(); ++i) {
        const qsizetype end = i < cuts.size() ? cuts[i] : answers.size();
        outcome.sent += tunnel.feed(answers.sliced(at, end - at));
        at = end;
    }
    FUZZ_CHECK(!(tunnel.done() && tunnel.failure()));
    outcome.open = tunnel.done();
    if (tunnel.failure())
        outcome.failure = tunnel.failure()->detail();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    ProxyChoice proxy;
    // Bit 0 picks the proxy kind and bit 1 adds credentials, so a first byte of 3 means HTTP with
    // a user and password.
    proxy.kind = data[0] & 1 ? ProxyChoice::Kind::Http : ProxyChoice::Kind::Socks5;
    proxy.host = "proxy.test";
    proxy.port = 3128;
    if (data[0] & 2) {
        proxy.user = "user";
        proxy.password = "secret";
    }
    const QByteArrayView answers = fuzz::bytesOf(data + 2, size - 2);
    const std::vector<qsizetype> cuts = fuzz::cutPoints(data[1], answers.size(), 8);
    const Outcome whole = handshake(proxy, answers, {});
    FUZZ_CHECK(handshake(proxy, answers, cuts) == whole);
    // Checking the unsplit run is enough, because the split run has just been found equal to it.
    FUZZ_CHECK(!whole.failure.contains(QLatin1String("secret")));
    return 0;
}
