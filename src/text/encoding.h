#pragma once
// Text encodings: the Unicode forms through Qt's converters, the legacy code page through
// the platform layer. Decoding never fails: invalid bytes become replacement characters.
// Encoding writes "?" for unmappable characters.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QStringView>

namespace marovia::text {

// One of the Unicode forms (UTF-8, UTF-16LE, UTF-16BE), through Qt's own converters.
// A byte-order mark is decoded and encoded as the character it is, never dropped.
QString decode(QByteArrayView bytes, QStringConverter::Encoding encoding);
QByteArray encode(QStringView text, QStringConverter::Encoding encoding);

// The system's legacy ANSI code page (code page 936 outside Windows).
QString decodeCodePage(QByteArrayView bytes);
QByteArray encodeCodePage(QStringView text);

// True when a Content-Type value has a charset parameter naming UTF-8
// ("UTF-8" or "UTF8", any letter case, quotes and blanks around it ignored).
bool declaresUtf8(QByteArrayView contentType);

// UTF-8 when the Content-Type declares it, otherwise one character per byte (Latin-1).
QString decodeDeclared(QByteArrayView body, QByteArrayView contentType);

} // namespace marovia::text
