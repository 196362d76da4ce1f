#include "text/encoding.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstring>

namespace marovia::text {
namespace {

constexpr QStringConverter::Flags kKeepByteOrderMark = QStringConverter::Flag::ConvertInitialBom;

// Qt's UTF-16 decoders pass unpaired surrogates through, and an odd last byte comes out
// one way or another; like any other bad bytes, each becomes one replacement character
// (an odd byte after a high surrogate is the unfinished rest of that one).
QString decodeUtf16(QByteArrayView bytes, QStringDecoder&& decoder)
{
    const bool oddLastByte = bytes.size() % 2 != 0;
    QString text = decoder.decode(oddLastByte ? bytes.chopped(1) : bytes);
    const bool endsInHighSurrogate = !text.isEmpty() && text.back().isHighSurrogate();
    if (!QStringView(text).isValidUtf16()) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                text[i] = QChar::ReplacementCharacter;
        }
    }
    if (oddLastByte && !endsInHighSurrogate)
        text.append(QChar::ReplacementCharacter);
    return text;
}

// The first byte from `from` on that is 0x80 or above, or end; eight bytes at a time.
const char* firstHighByte(const char* from, const char* end)
{
    constexpr quint64 kHighBits = 0x8080808080808080;
    for (quint64 word = 0; end - from >= qsizetype(sizeof word); from += sizeof word) {
        std::memcpy(&word, from, sizeof word);
        if (word & kHighBits)
            break;
    }
    while (from != end && static_cast<uchar>(*from) < 0x80)
        ++from;
    return from;
}

} // namespace

QString decode(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, kKeepByteOrderMark | QStringConverter::Flag::Stateless);
    if (encoding == QStringConverter::Utf16 || encoding == QStringConverter::Utf16LE
        || encoding == QStringConverter::Utf16BE)
        return decodeUtf16(bytes, std::move(decoder));
    return decoder.decode(bytes);
}

QByteArray encode(QStringView text, QStringConverter::Encoding encoding)
{
    return QStringEncoder(encoding, QStringConverter::Flag::Stateless).encode(text);
}

QString decodeCodePage(QByteArrayView bytes)
{
    // Below 0x80 the code page is ASCII, and such a byte always ends a character (alone, or
    // as the trail of a two-byte one): a run of them that starts where a character starts is
    // copied as it is, and only the rest goes to the converter, up to and with the first
    // byte below 0x80 after it. 0x80 is the converter's: a lead byte, or the euro sign.
    const char* const end = bytes.end();
    const char* at = firstHighByte(bytes.begin(), end);
    if (at == end)
        return QString::fromLatin1(bytes);
    QString text;
    text.reserve(bytes.size());
    text.append(QLatin1String(bytes.begin(), at));
    while (at != end) {
        const char* rest = std::find_if(at, end, [](char c) { return static_cast<uchar>(c) < 0x80; });
        if (rest != end)
            ++rest;
        text.append(platform::decodeAnsiCodePage(QByteArrayView(at, rest)));
        at = firstHighByte(rest, end);
        text.append(QLatin1String(rest, at));
    }
    return text;
}

QByteArray encodeCodePage(QStringView text)
{
    return platform::encodeAnsiCodePage(text);
}

bool declaresUtf8(QByteArrayView contentType)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    const auto strip = [](QByteArrayView view, auto&& unwanted) {
        while (!view.isEmpty() && unwanted(view.front()))
            view = view.sliced(1);
        while (!view.isEmpty() && unwanted(view.back()))
            view.chop(1);
        return view;
    };

    // The first item is the media type; parameters follow, each after a ";".
    qsizetype start = contentType.indexOf(';');
    while (start >= 0) {
        const qsizetype end = contentType.indexOf(';', start + 1);
        const QByteArrayView parameter
            = contentType.sliced(start + 1, (end < 0 ? contentType.size() : end) - start - 1);
        start = end;
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArrayView name = strip(parameter.first(equals), isBlank);
        if (name.compare("charset", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArrayView value
            = strip(parameter.sliced(equals + 1), [&](char c) { return isBlank(c) || c == '"'; });
        return value.compare("UTF-8", Qt::CaseInsensitive) == 0
            || value.compare("UTF8", Qt::CaseInsensitive) == 0;
    }
    return false;
}

QString decodeDeclared(QByteArrayView body, QByteArrayView contentType)
{
    if (declaresUtf8(contentType))
        return decode(body, QStringConverter::Utf8);
    return QString::fromLatin1(body);
}

} // namespace marovia::text
