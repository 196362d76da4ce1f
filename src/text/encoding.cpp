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

struct Converter {
    UConverter* icu = nullptr;
    // Reads every byte below 0x80 outside a multi-byte sequence as that ASCII
    // character, so that runs of such bytes need not go through ICU.
    bool keepsAscii = false;
};

bool readsAsciiAsItself(UConverter* converter)
{
    switch (ucnv_getType(converter)) {
    case UCNV_SBCS:
    case UCNV_DBCS:
    case UCNV_MBCS:
    case UCNV_LATIN_1:
    case UCNV_UTF8:
    case UCNV_US_ASCII:
        break;
    default:
        return false;
    }
    char ascii[128];
    for (int i = 0; i < 128; ++i)
        ascii[i] = char(i);
    UChar read[129];
    UChar* target = read;
    const char* source = ascii;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, read + 129, &source, ascii + 128, nullptr, true, &status);
    ucnv_reset(converter);
    if (U_FAILURE(status) || target - read != 128)
        return false;
    for (int i = 0; i < 128; ++i) {
        if (read[i] != UChar(i))
            return false;
    }
    return true;
}

// Opening a converter costs far more than a short conversion, and a converter
// holds conversion state, so each thread keeps its own, one per name.
Converter converterFor(const char* name)
{
    struct Entry {
        std::string name;
        ConverterPtr converter;
        bool keepsAscii;
    };
    thread_local std::vector<Entry> cache;
    for (Entry& entry : cache) {
        if (entry.name == name) {
            ucnv_reset(entry.converter.get());
            return { entry.converter.get(), entry.keepsAscii };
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
    const bool keepsAscii = readsAsciiAsItself(converter.get());
    cache.push_back({ name, std::move(converter), keepsAscii });
    return { cache.back().converter.get(), keepsAscii };
}

// Decodes into a buffer that grows as needed; ICU keeps any unfinished sequence
// between calls until the last one flushes it.
class Decoder {
public:
    Decoder(UConverter* converter, const char* converterName, qsizetype expected)
        : converter_(converter)
        , name_(converterName)
        , result_(expected + 16, Qt::Uninitialized)
    {
    }

    void convert(const char*& source, const char* sourceLimit, bool flush)
    {
        for (;;) {
            auto* target = reinterpret_cast<UChar*>(result_.data()) + written_;
            auto* const targetLimit = reinterpret_cast<UChar*>(result_.data()) + result_.size();
            UErrorCode status = U_ZERO_ERROR;
            ucnv_toUnicode(converter_, &target, targetLimit, &source, sourceLimit, nullptr, flush, &status);
            written_ = target - reinterpret_cast<UChar*>(result_.data());
            if (status == U_BUFFER_OVERFLOW_ERROR) {
                result_.resize(result_.size() + (sourceLimit - source) + 16);
                continue;
            }
            if (U_FAILURE(status))
                throw std::runtime_error(std::string("cannot decode text as ") + name_);
            return;
        }
    }

    // Bytes below 0x80 that start no multi-byte sequence.
    void copyAscii(const char* begin, const char* end)
    {
        if (result_.size() - written_ < end - begin)
            result_.resize(written_ + (end - begin) + 16);
        char16_t* target = reinterpret_cast<char16_t*>(result_.data()) + written_;
        for (const char* c = begin; c != end; ++c)
            *target++ = char16_t(*c);
        written_ += end - begin;
    }

    bool holdsPartOfASequence() const
    {
        UErrorCode status = U_ZERO_ERROR;
        return ucnv_toUCountPending(converter_, &status) > 0;
    }

    QString take()
    {
        result_.truncate(written_);
        return std::move(result_);
    }

private:
    UConverter* converter_;
    const char* name_;
    QString result_;
    qsizetype written_ = 0;
};

bool isAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

const std::string& codePageName()
{
    thread_local const std::string name = platform::ansiCodePageName().toStdString();
    return name;
}

} // namespace

QString decode(QByteArrayView bytes, const char* converterName)
{
    const Converter converter = converterFor(converterName);
    // No code page or Unicode form yields more UTF-16 units than it has bytes; the
    // decoder grows its buffer should one ever do so.
    Decoder decoder(converter.icu, converterName, bytes.size());
    const char* source = bytes.data();
    const char* const end = source + bytes.size();
    if (!converter.keepsAscii) {
        decoder.convert(source, end, true);
        return decoder.take();
    }
    // Web pages are mostly markup: their runs of ASCII are copied, the rest goes to ICU.
    while (source != end) {
        const char* run = source;
        while (run != end && isAscii(*run))
            ++run;
        decoder.copyAscii(source, run);
        source = run;
        while (run != end && !isAscii(*run))
            ++run;
        decoder.convert(source, run, false);
        // A sequence left unfinished takes the bytes after it, ASCII or not.
        while (source != end && decoder.holdsPartOfASequence())
            decoder.convert(source, source + 1, false);
    }
    decoder.convert(source, end, true);
    return decoder.take();
}

QByteArray encode(QStringView text, const char* converterName)
{
    UConverter* converter = converterFor(converterName).icu;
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
