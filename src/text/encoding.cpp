#include "text/encoding.h"

#include "platform/platform.h"

#include <unicode/ucnv.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace marovia::text {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Opening a converter costs far more than a short conversion, and a converter
// holds conversion state, so each thread keeps its own, one per name.
UConverter* converterFor(const char* name)
{
    struct Entry {
        std::string name;
        ConverterPtr converter;
    };
    thread_local std::vector<Entry> cache;
    for (Entry& entry : cache) {
        if (entry.name == name) {
            ucnv_reset(entry.converter.get());
            return entry.converter.get();
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(name, &status));
    // Aliases such as "windows-936" open with a warning, which is no failure.
    if (U_FAILURE(status) || !converter)
        throw std::runtime_error(std::string("cannot open the text converter ") + name);
    // Characters the code page lacks become "?", whatever the table's own substitute.
    status = U_ZERO_ERROR;
    static const UChar questionMark[] = { u'?' };
    ucnv_setSubstString(converter.get(), questionMark, 1, &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("cannot set the substitute of ") + name);
    cache.push_back({ name, std::move(converter) });
    return cache.back().converter.get();
}

const std::string& codePageName()
{
    thread_local const std::string name = platform::ansiCodePageName().toStdString();
    return name;
}

} // namespace

QString decode(QByteArrayView bytes, const char* converterName)
{
    UConverter* converter = converterFor(converterName);
    // No code page or Unicode form yields more UTF-16 units than it has bytes;
    // the loop below grows the buffer should one ever do so.
    QString result(bytes.size() + 16, Qt::Uninitialized);
    const char* source = bytes.data();
    const char* const sourceLimit = source + bytes.size();
    qsizetype written = 0;
    for (;;) {
        auto* target = reinterpret_cast<UChar*>(result.data()) + written;
        auto* const targetLimit = reinterpret_cast<UChar*>(result.data()) + result.size();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, targetLimit, &source, sourceLimit, nullptr, true, &status);
        written = target - reinterpret_cast<UChar*>(result.data());
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            result.resize(result.size() + (sourceLimit - source) + 16);
            continue;
        }
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("cannot decode text as ") + converterName);
        break;
    }
    result.truncate(written);
    return result;
}

QByteArray encode(QStringView text, const char* converterName)
{
    UConverter* converter = converterFor(converterName);
    QByteArray result(text.size() * ucnv_getMaxCharSize(converter) + 16, Qt::Uninitialized);
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const UChar* const sourceLimit = source + text.size();
    qsizetype written = 0;
    for (;;) {
        char* target = result.data() + written;
        char* const targetLimit = result.data() + result.size();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter, &target, targetLimit, &source, sourceLimit, nullptr, true, &status);
        written = target - result.data();
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            result.resize(result.size() + (sourceLimit - source) * 4 + 16);
            continue;
        }
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("cannot encode text as ") + converterName);
        break;
    }
    result.truncate(written);
    return result;
}

QString decodeCodePage(QByteArrayView bytes)
{
    return decode(bytes, codePageName().c_str());
}

QByteArray encodeCodePage(QStringView text)
{
    return encode(text, codePageName().c_str());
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
        return decode(body, "UTF-8");
    return QString::fromLatin1(body);
}

} // namespace marovia::text
