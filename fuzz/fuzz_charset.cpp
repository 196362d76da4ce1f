// The charset parameter of the Declared decoding. The input is a Content-Type
// value, then a line feed and the body.

#include "fuzzcheck.h"
#include "text/encoding.h"

#include <QByteArray>

using namespace marovia;

namespace {

QByteArray asciiCase(QByteArrayView bytes, bool upper)
{
    QByteArray result = bytes.toByteArray();
    for (char& c : result) {
        if (upper && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return result;
}

bool mentions(QByteArrayView bytes, const char* word)
{
    return asciiCase(bytes, false).contains(word);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input = fuzz::bytesOf(data, size);
    const qsizetype lineFeed = input.indexOf('\n');
    const QByteArrayView contentType = lineFeed < 0 ? input : input.first(lineFeed);
    const QByteArrayView body = lineFeed < 0 ? QByteArrayView() : input.sliced(lineFeed + 1);

    const bool utf8 = text::declaresUtf8(contentType);
    // Names and values count in any letter case.
    FUZZ_CHECK(text::declaresUtf8(asciiCase(contentType, true)) == utf8);
    FUZZ_CHECK(text::declaresUtf8(asciiCase(contentType, false)) == utf8);
    if (utf8)
        FUZZ_CHECK(
            mentions(contentType, "charset") && mentions(contentType, "utf") && contentType.contains(';'));

    // A charset parameter added to a value that has none decides.
    if (!mentions(contentType, "charset")) {
        FUZZ_CHECK(text::declaresUtf8(contentType.toByteArray() + "; charset=UTF-8"));
        FUZZ_CHECK(text::declaresUtf8(contentType.toByteArray() + ";Charset = \"utf8\" "));
        FUZZ_CHECK(!text::declaresUtf8(contentType.toByteArray() + "; charset=gbk"));
    }

    const QString text = text::decodeDeclared(body, contentType);
    if (!utf8) {
        FUZZ_CHECK(text == QString::fromLatin1(body));
        return 0;
    }
    FUZZ_CHECK(QStringView(text).isValidUtf16());
    if (fuzz::isWellFormedUtf8(body))
        FUZZ_CHECK(text == QString::fromUtf8(body));
    return 0;
}
