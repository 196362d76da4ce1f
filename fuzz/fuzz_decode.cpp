// Decoding through a code page or UTF-8, where runs of ASCII skip ICU: the text must
// be exactly what ICU makes of the same bytes in one call. The first byte picks the
// converter.

#include "fuzzcheck.h"
#include "text/encoding.h"

#include <unicode/ucnv.h>

#include <memory>

using namespace marovia;

namespace {

constexpr const char* kConverters[] = { "windows-936", "UTF-8", "GB18030", "windows-932", "windows-1252" };

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

QString decodedInOneCall(QByteArrayView bytes, const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(name, &status));
    FUZZ_CHECK(converter && !U_FAILURE(status));
    static const UChar questionMark[] = { u'?' };
    status = U_ZERO_ERROR;
    ucnv_setSubstString(converter.get(), questionMark, 1, &status);
    QString text(bytes.size() * 2 + 16, Qt::Uninitialized);
    auto* target = reinterpret_cast<UChar*>(text.data());
    const char* source = bytes.data();
    status = U_ZERO_ERROR;
    ucnv_toUnicode(converter.get(), &target, target + text.size(), &source, source + bytes.size(), nullptr, true, &status);
    FUZZ_CHECK(!U_FAILURE(status));
    text.truncate(target - reinterpret_cast<UChar*>(text.data()));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* name = kConverters[data[0] % std::size(kConverters)];
    const QByteArrayView bytes = fuzz::bytesOf(data + 1, size - 1);
    FUZZ_CHECK(text::decode(bytes, name) == decodedInOneCall(bytes, name));
    return 0;
}
