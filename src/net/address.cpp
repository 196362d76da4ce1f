/*
 * Turns a host setting or a redirect's Location into an Address that is ready to connect to. A
 * start address is looked up in a small per-thread cache; on a miss the cheap plain reader tries
 * first, and QUrl takes what it declines. A redirect goes through QUrl directly. Both QUrl paths
 * end in checkedAddress, which holds the rules for scheme, host, user info and port. The plain
 * reader must agree with QUrl on whatever it accepts, because callers cannot tell which of the two
 * answered.
 */
#include "net/address.h"

#include "net/pagefetch.h"

#include <QHash>

namespace marovia::net::detail {

namespace {

constexpr qsizetype kKnownHostsKept = 64;

// shown: the address as the user or the server wrote it, for the reason.
Address checkedAddress(const QUrl& url, const QByteArray& target, FetchFailure failure, const QString& shown)
{
    const bool tls = url.scheme() == QLatin1String("https");
    // QUrl gives port -1 when none is written, so 0 here means an explicit ":0". User info is
    // refused, not dropped.
    if (!url.isValid() || !(tls || url.scheme() == QLatin1String("http")) || url.host().isEmpty()
        || !url.userInfo().isEmpty() || url.port() == 0)
        throw FetchError(failure, shown);
    Address address;
    address.tls = tls;
    address.host = url.host(QUrl::FullyEncoded).toLatin1();
    const int defaultPort = tls ? 443 : 80;
    address.port = quint16(url.port(defaultPort));
    // An IPv6 host contains colons and needs its brackets back, or the port could not be told from
    // the address.
    address.authority = address.host.contains(':') ? '[' + address.host + ']' : address.host;
    // The default port stays out of the authority: https with 443 gives the bare host, https with
    // 8443 gives "host:8443".
    if (address.port != defaultPort)
        address.authority += ':' + QByteArray::number(address.port);
    address.target = target;
    return address;
}

bool isAsciiLetterOrDigit(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

// A decimal number without leading zeros, at most `max`; -1 otherwise.
int plainNumber(QStringView text, int max)
{
    // Five digits are enough for 65535 and keep the sum below far from int overflow.
    if (text.isEmpty() || text.size() > 5 || (text.size() > 1 && text.front() == u'0'))
        return -1;
    int value = 0;
    for (const QChar c : text) {
        if (!isDigit(c.unicode()))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value <= max ? value : -1;
}

// A name of letters, digits and inner hyphens, its labels between dots, none of them an
// encoded international one, or four decimal numbers: what QUrl would read the same way.
bool isPlainName(QStringView name)
{
    if (name.isEmpty() || name.size() > 253)
        return false;
    qsizetype labels = 0;
    bool numeric = true;
    QStringView last;
    for (const QStringView label : name.tokenize(u'.')) {
        ++labels;
        last = label;
        if (label.isEmpty() || label.size() > 63 || !isAsciiLetterOrDigit(label.front().unicode())
            || !isAsciiLetterOrDigit(label.back().unicode())
            || label.startsWith(u"xn--", Qt::CaseInsensitive))
            return false;
        for (const QChar c : label) {
            if (!isAsciiLetterOrDigit(c.unicode()) && c != u'-')
                return false;
        }
        numeric = numeric && plainNumber(label, 255) >= 0;
    }
    // QUrl reads a name that ends in a number as an address in one of its forms.
    return !isDigit(last.front().unicode()) || (numeric && labels == 4);
}

} // namespace

std::optional<Address> plainHostAddress(QStringView host)
{
    const qsizetype colon = host.indexOf(u':');
    const QStringView name = colon < 0 ? host : host.first(colon);
    int port = 80;
    // Catches port 0 as well as -1. A setting with a scheme also leaves here, since "//" after the
    // first colon is no number, and so does a bare IPv6 address.
    if (colon >= 0 && (port = plainNumber(host.sliced(colon + 1), 65535)) <= 0)
        return std::nullopt;
    if (!isPlainName(name))
        return std::nullopt;
    Address address;
    // Lower case is what QUrl would give for the host.
    address.host = name.toLatin1().toLower();
    address.port = quint16(port);
    address.authority = address.host;
    if (address.port != 80)
        address.authority += ':' + QByteArray::number(address.port);
    return address;
}

Address urlHostAddress(const QString& host)
{
    QUrl url;
    QString authority = host;
    url.setScheme(QStringLiteral("http"));
    for (const QString& scheme : { QStringLiteral("https"), QStringLiteral("http") }) {
        if (host.startsWith(scheme + QStringLiteral("://"), Qt::CaseInsensitive)) {
            url.setScheme(scheme);
            authority = host.mid(scheme.size() + 3);
            break;
        }
    }
    // A text that strict mode refuses leaves the URL invalid, and checkedAddress then throws with
    // the setting as it was written.
    url.setAuthority(authority, QUrl::StrictMode);
    return checkedAddress(url, QByteArray(), FetchFailure::BadAddress, host);
}

Address startAddress(const QString& host, const QString& target)
{
    // A run asks the same few hosts again and again: each is read once per thread.
    thread_local QHash<QString, Address> known;
    auto found = known.constFind(host);
    if (found == known.cend()) {
        // The cache is emptied as a whole when full, which bounds it without tracking use.
        if (known.size() >= kKnownHostsKept)
            known.clear();
        const std::optional<Address> plain = plainHostAddress(host);
        // A setting that makes urlHostAddress throw is never stored, so it is read again and fails
        // again next time.
        found = known.insert(host, plain ? *plain : urlHostAddress(host));
    }
    // The target goes into a copy; the cached entry serves other targets of the same host.
    Address address = *found;
    address.target = encodeRequestTarget(target);
    return address;
}

QUrl resolvedLocation(const Address& from, const QByteArray& location)
{
    // The base includes the target of the answered request, so "b.html" after "/a/x.html" becomes
    // "/a/b.html".
    return from.url().resolved(QUrl(QString::fromUtf8(location)));
}

Address redirectAddress(const Address& from, const QByteArray& location)
{
    const QUrl next = resolvedLocation(from, location);
    // Has to be tested here, because checkedAddress accepts plain http. A step up from http to
    // https passes.
    if (from.tls && next.scheme() == QLatin1String("http"))
        throw FetchError(FetchFailure::RedirectDowngrade, next.toDisplayString());
    // Only path and query are sent on; a fragment in the Location is dropped.
    QByteArray target = next.path(QUrl::FullyEncoded).toUtf8();
    if (next.hasQuery())
        target += '?' + next.query(QUrl::FullyEncoded).toUtf8();
    return checkedAddress(next, encodeRequestTarget(QString::fromUtf8(target)), FetchFailure::BadRedirect,
        QString::fromUtf8(location));
}

} // namespace marovia::net::detail
