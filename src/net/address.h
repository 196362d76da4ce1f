#pragma once
// Where a fetch goes: the start address from a host setting and a target, and the
// next one from a redirect's Location.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace marovia::net::detail {

struct Address {
    bool tls = false;
    QByteArray host; // without brackets
    quint16 port = 80;
    QByteArray authority;
    QByteArray target;

    QUrl url() const { return QUrl::fromEncoded((tls ? "https://" : "http://") + authority + target); }
};

// A host setting is "host", "host:port", or either after "http://" or "https://".
// Raises FetchError for anything else.
Address startAddress(const QString& host, const QString& target);

// The address of a host setting as QUrl reads it, without a target.
Address urlHostAddress(const QString& host);
// The same without QUrl, for a plain "name" or "name:port" (letters, digits, hyphens,
// dots) or a dotted address; none for every other setting, which urlHostAddress reads.
std::optional<Address> plainHostAddress(QStringView host);

// The Location resolved against the address that answered.
QUrl resolvedLocation(const Address& from, const QByteArray& location);

// The next address: a relative Location is resolved against the one that answered;
// a step from https down to plain http, or to another scheme, raises FetchError.
Address redirectAddress(const Address& from, const QByteArray& location);

} // namespace marovia::net::detail
