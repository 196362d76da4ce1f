// A plain host setting is read without QUrl: whatever the short way reads, it must read
// exactly as QUrl does, and it must take the usual settings.

#include "net/address.h"
#include "net/fetcherror.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using marovia::net::FetchError;
using marovia::net::detail::Address;
using marovia::net::detail::plainHostAddress;
using marovia::net::detail::startAddress;
using marovia::net::detail::urlHostAddress;

namespace {

// Puts a table of host settings through two readers of the same text: plainHostAddress, which
// gives an empty optional for what it does not take, and urlHostAddress, which throws FetchError.
// The first test demands that exactly the rows marked plain are taken the short way, and then
// compares the two readings field by field. The second sends the same rows through startAddress,
// which must accept or refuse each one as the QUrl reading does.
struct HostCase {
    const char* name;
    const char* host;
    bool plain; // read the short way
};

std::ostream& operator<<(std::ostream& out, const HostCase& c)
{
    return out << c.name;
}

// Turns the FetchError of a refusal into an empty optional, so that a refusal can be compared
// through has_value() like the other readings.
std::optional<Address> urlReading(const QString& host)
{
    try {
        return urlHostAddress(host);
    } catch (const FetchError&) {
        return std::nullopt;
    }
}

const HostCase kHostCases[] = {
    { "Name", "www.baidu.com", true },
    { "NameInCapitals", "WWW.Baidu.COM", true },
    { "NameWithPort", "ab.test:8080", true },
    { "NameWithTheDefaultPort", "ab.test:80", true },
    { "NameWithHyphens", "a-b.c-d.test", true },
    { "OneLabel", "localhost", true },
    { "DigitsBeforeTheTopLabel", "123.45.test", true },
    { "Address", "127.0.0.1:5000", true },
    { "AddressWithZeros", "10.0.0.0", true },
    { "HighestPort", "ab.test:65535", true },
    { "PortZero", "ab.test:0", false },
    { "PortTooHigh", "ab.test:65536", false },
    { "PortWithALeadingZero", "ab.test:080", false },
    { "PortEmpty", "ab.test:", false },
    { "PortNotANumber", "ab.test:8o", false },
    { "TwoColons", "ab.test:80:81", false },
    { "Scheme", "http://ab.test", false },
    { "SecureScheme", "https://ab.test:8443", false },
    { "Bracketed", "[::1]:8080", false },
    { "ShortAddress", "127.1", false },
    { "HexAddress", "0x7f.0.0.1", false },
    { "AddressWithALeadingZero", "127.0.0.01", false },
    { "AddressOutOfRange", "256.0.0.1", false },
    { "FiveNumbers", "1.2.3.4.5", false },
    { "NumberAsTopLabel", "ab.123", false },
    { "EncodedInternationalLabel", "xn--fiqs8s.test", false },
    { "InternationalName", "中国.test", false },
    { "Underscore", "a_b.test", false },
    { "LeadingHyphen", "-ab.test", false },
    { "TrailingHyphen", "ab-.test", false },
    { "EmptyLabel", "a..test", false },
    { "TrailingDot", "ab.test.", false },
    { "LeadingDot", ".ab.test", false },
    { "UserInfo", "user@ab.test", false },
    { "Space", "ab test", false },
    { "Empty", "", false },
    { "PortAlone", ":80", false },
};

class HostReading : public ::testing::TestWithParam<HostCase> { };

TEST_P(HostReading, ShortWayReadsAsQUrlDoes)
{
    const QString host = QString::fromUtf8(GetParam().host);
    const std::optional<Address> plain = plainHostAddress(host);
    EXPECT_EQ(plain.has_value(), GetParam().plain);
    if (!plain)
        return;
    const std::optional<Address> url = urlReading(host);
    // An ASSERT, because the lines below dereference url and must not run on an empty one.
    ASSERT_TRUE(url.has_value()) << "QUrl refuses it";
    EXPECT_EQ(plain->tls, url->tls);
    EXPECT_EQ(plain->host, url->host);
    EXPECT_EQ(plain->port, url->port);
    EXPECT_EQ(plain->authority, url->authority);
}

TEST_P(HostReading, StartAddressReadsAsQUrlDoesTwice)
{
    const QString host = QString::fromUtf8(GetParam().host);
    const std::optional<Address> url = urlReading(host);
    // The second pass repeats the same call, so an answer that differs once the host has been read
    // before would show.
    for (int time = 0; time < 2; ++time) {
        std::optional<Address> start;
        try {
            start = startAddress(host, QStringLiteral("/s?wd=x"));
        } catch (const FetchError&) {
        }
        // Refusals have to match as well, so a host that the QUrl reading throws on must not get
        // through here.
        ASSERT_EQ(start.has_value(), url.has_value());
        if (!start)
            continue;
        EXPECT_EQ(start->host, url->host);
        EXPECT_EQ(start->port, url->port);
        EXPECT_EQ(start->authority, url->authority);
        EXPECT_EQ(start->tls, url->tls);
        EXPECT_EQ(start->target, "/s?wd=x");
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostReading, ::testing::ValuesIn(kHostCases),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
