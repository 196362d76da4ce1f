// Decoding through the code page or UTF-8. The first byte picks which. Two properties:
// wherever glibc's iconv reads the bytes without complaint, the text is iconv's; and a
// line feed after the bytes (a byte that never continues a sequence) adds just that line
// feed, so an unfinished sequence at the end is neither lost nor doubled.

#include "fuzzcheck.h"
#include "text/encoding.h"

#include <iconv.h>

#include <optional>

using namespace marovia;

namespace {

struct Form {
    const char* iconvName;
    QString (*decode)(QByteArrayView);
};

const Form kForms[] = {
    { "CP936", [](QByteArrayView bytes) { return text::decodeCodePage(bytes); } },
    { "UTF-8", [](QByteArrayView bytes) { return text::decode(bytes, QStringConverter::Utf8); } },
};

// iconv's text, or nothing when it finds an invalid or unfinished sequence.
std::optional<QString> iconvText(QByteArrayView bytes, std::size_t form)
{
    static iconv_t converters[std::size(kForms)] = {};
    if (!converters[form]) {
        converters[form] = iconv_open("UTF-16LE", kForms[form].iconvName);
        FUZZ_CHECK(converters[form] != iconv_t(-1));
    }
    iconv(converters[form], nullptr, nullptr, nullptr, nullptr);
    QString text(bytes.size() + 1, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = std::size_t(bytes.size());
    char* out = reinterpret_cast<char*>(text.data());
    std::size_t outLeft = std::size_t(text.size()) * 2;
    if (iconv(converters[form], &in, &inLeft, &out, &outLeft) == std::size_t(-1) || inLeft != 0)
        return std::nullopt;
    text.truncate(text.size() - qsizetype(outLeft / 2));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t form = data[0] % std::size(kForms);
    const QByteArrayView bytes = fuzz::bytesOf(data + 1, size - 1);
    const QString text = kForms[form].decode(bytes);
    if (const std::optional<QString> expected = iconvText(bytes, form))
        FUZZ_CHECK(text == *expected);
    FUZZ_CHECK(kForms[form].decode(bytes.toByteArray() + '\n') == text + u'\n');
    return 0;
}
