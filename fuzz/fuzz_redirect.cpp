// A redirect's Location becoming the next request: whatever the Location holds,
// the next address is http or https with a host, a port in range, an authority that
// names them, and a target that cannot split the request line; https never steps down.

#include "fuzzcheck.h"
#include "net/address.h"
#include "net/fetcherror.h"

using namespace marovia;
using net::detail::Address;

namespace {

bool fitsTheRequestLine(const QByteArray& target)
{
    if (!target.startsWith('/'))
        return false;
    for (const char c : target) {
        if (c <= ' ' || c == 0x7f || (c & 0x80))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const Address startPlain
        = net::detail::startAddress(QStringLiteral("www.a.test"), QStringLiteral("/d/p?q=1"));
    static const Address startTls
        = net::detail::startAddress(QStringLiteral("https://www.a.test:8443"), QStringLiteral("/d/p?q=1"));
    const Address& from = (data[0] & 1) ? startTls : startPlain;
    const QByteArray location = fuzz::bytesOf(data + 1, size - 1).toByteArray();
    try {
        const Address next = net::detail::redirectAddress(from, location);
        FUZZ_CHECK(!next.host.isEmpty());
        FUZZ_CHECK(next.port > 0);
        FUZZ_CHECK(!(from.tls && !next.tls));
        FUZZ_CHECK(fitsTheRequestLine(next.target));
        FUZZ_CHECK(next.authority.startsWith(next.host) || next.authority.startsWith('[' + next.host + ']'));
        const bool defaultPort = next.port == (next.tls ? 443 : 80);
        FUZZ_CHECK(defaultPort == !next.authority.endsWith(':' + QByteArray::number(next.port))
            || next.host.endsWith(':' + QByteArray::number(next.port)));
        for (const char c : next.authority)
            FUZZ_CHECK(c > ' ' && c != '/' && c != '?' && c != '#' && c != '@');
    } catch (const net::FetchError&) {
    }
    return 0;
}
