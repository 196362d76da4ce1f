// The text-file reader: the byte-order mark picks the decoding, then the text is
// split into lines.

#include "fuzzcheck.h"
#include "text/textfile.h"

#include <QStringList>

using namespace marovia;
using marovia::fuzz::bytesOf;

namespace {

// CR LF, a lone CR and a lone LF are one break each; a final break adds no line.
QStringList expectedLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString breaks = text;
    breaks.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    breaks.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (breaks.endsWith(QLatin1Char('\n')))
        breaks.chop(1);
    return breaks.split(QLatin1Char('\n'));
}

QString utf16Units(QByteArrayView bytes, bool bigEndian)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto first = uchar(bytes[2 * i]);
        const auto second = uchar(bytes[2 * i + 1]);
        text[i] = QChar(bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first));
    }
    return text;
}

void checkDecoding(QByteArrayView bytes, const QString& text)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        const QByteArrayView rest = bytes.sliced(3);
        if (fuzz::isWellFormedUtf8(rest))
            FUZZ_CHECK(text == QString::fromUtf8(rest));
        return;
    }
    const bool littleEndian = bytes.startsWith("\xFF\xFE");
    if (littleEndian || bytes.startsWith("\xFE\xFF")) {
        const QByteArrayView rest = bytes.sliced(2);
        const QString units = utf16Units(rest, !littleEndian);
        if (rest.size() % 2 == 0 && QStringView(units).isValidUtf16())
            FUZZ_CHECK(text == units);
        return;
    }
    // The code page keeps ASCII as it is.
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && uchar(c) < 0x80;
    if (ascii)
        FUZZ_CHECK(text == QString::fromLatin1(bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes = bytesOf(data, size);
    const QString text = text::decodeTextFile(bytes);
    // Bad bytes become replacement characters, never unpaired surrogates.
    FUZZ_CHECK(QStringView(text).isValidUtf16());
    FUZZ_CHECK(text.size() <= bytes.size());
    checkDecoding(bytes, text);

    const QStringList lines = text::splitLines(text);
    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));
    FUZZ_CHECK(lines == expectedLines(text));
    return 0;
}
