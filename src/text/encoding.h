#pragma once
// Text encodings through ICU converters. Decoding never fails: invalid bytes
// become replacement characters. Encoding writes "?" for unmappable characters.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace marovia::text {

QString decode(QByteArrayView bytes, const char* converterName);
QByteArray encode(QStringView text, const char* converterName);

// The system's legacy ANSI code page (code page 936 outside Windows).
QString decodeCodePage(QByteArrayView bytes);
QByteArray encodeCodePage(QStringView text);

// True when a Content-Type value has a charset parameter naming UTF-8
// ("UTF-8" or "UTF8", any letter case, quotes and blanks around it ignored).
bool declaresUtf8(QByteArrayView contentType);

// UTF-8 when the Content-Type declares it, otherwise one character per byte (Latin-1).
QString decodeDeclared(QByteArrayView body, QByteArrayView contentType);

}  // namespace marovia::text
