// Code page 936 through glibc's iconv, filled in where Windows' table goes further.
//
// glibc's GBK converter agrees with Windows' code page 936 on every sequence it reads. It
// refuses what Windows still converts: the user-defined areas (Windows maps them to the
// Private Use Area), the byte 0xFF, and bad or unfinished sequences, which Windows turns
// into replacement characters. iconv stops at each such place; the rules below convert it
// and iconv goes on behind it, so a page converts in one call wherever it is sound.

#include "platform/platform.h"

#include <QtEndian>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <stdexcept>

namespace marovia::platform {
namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr char kUtf16[] = "UTF-16LE";
#else
constexpr char kUtf16[] = "UTF-16BE";
#endif
constexpr char kCodePage[] = "CP936";

// A run of two-byte codes in a user-defined area and the Private Use Area characters
// Windows gives them, one after the other.
struct UserDefinedRun {
    char16_t firstCode;
    char16_t firstCharacter;
    char16_t length;
};

constexpr UserDefinedRun kUserDefinedRuns[] = {
    { 0xA140, 0xE4C6, 63 },
    { 0xA180, 0xE505, 33 },
    { 0xA240, 0xE526, 63 },
    { 0xA280, 0xE565, 33 },
    { 0xA2AB, 0xE766, 6 },
    { 0xA2E3, 0xE76C, 2 },
    { 0xA2EF, 0xE76E, 2 },
    { 0xA2FD, 0xE770, 2 },
    { 0xA340, 0xE586, 63 },
    { 0xA380, 0xE5C5, 33 },
    { 0xA440, 0xE5E6, 63 },
    { 0xA480, 0xE625, 33 },
    { 0xA4F4, 0xE772, 11 },
    { 0xA540, 0xE646, 63 },
    { 0xA580, 0xE685, 33 },
    { 0xA5F7, 0xE77D, 8 },
    { 0xA640, 0xE6A6, 63 },
    { 0xA680, 0xE6E5, 33 },
    { 0xA6B9, 0xE785, 8 },
    { 0xA6D9, 0xE78D, 7 },
    { 0xA6EC, 0xE794, 2 },
    { 0xA6F3, 0xE796, 1 },
    { 0xA6F6, 0xE797, 9 },
    { 0xA740, 0xE706, 63 },
    { 0xA780, 0xE745, 33 },
    { 0xA7C2, 0xE7A0, 15 },
    { 0xA7F2, 0xE7AF, 13 },
    { 0xA896, 0xE7BC, 11 },
    { 0xA8BC, 0xE7C7, 1 },
    { 0xA8BF, 0xE7C8, 1 },
    { 0xA8C1, 0xE7C9, 4 },
    { 0xA8EA, 0xE7CD, 21 },
    { 0xA958, 0xE7E2, 1 },
    { 0xA95B, 0xE7E3, 1 },
    { 0xA95D, 0xE7E4, 3 },
    { 0xA989, 0xE7E7, 13 },
    { 0xA997, 0xE7F4, 13 },
    { 0xA9F0, 0xE801, 15 },
    { 0xAAA1, 0xE000, 94 },
    { 0xABA1, 0xE05E, 94 },
    { 0xACA1, 0xE0BC, 94 },
    { 0xADA1, 0xE11A, 94 },
    { 0xAEA1, 0xE178, 94 },
    { 0xAFA1, 0xE1D6, 94 },
    { 0xD7FA, 0xE810, 5 },
    { 0xF8A1, 0xE234, 94 },
    { 0xF9A1, 0xE292, 94 },
    { 0xFAA1, 0xE2F0, 94 },
    { 0xFBA1, 0xE34E, 94 },
    { 0xFCA1, 0xE3AC, 94 },
    { 0xFDA1, 0xE40A, 94 },
    { 0xFE50, 0xE815, 47 },
    { 0xFE80, 0xE844, 33 },
    { 0xFEA1, 0xE468, 94 },
};

// Windows reads the byte 0xFF alone as this Private Use Area character.
constexpr char16_t kLastByteCharacter = 0xF8F5;

// Characters that are invisible formatting (Unicode's default-ignorable code points):
// where the code page lacks them they are left out instead of written as "?", as ICU's
// converters for the same table do.
struct CodePointRange {
    char32_t first;
    char32_t last;
};

constexpr CodePointRange kInvisibleCharacters[] = {
    { 0x00AD, 0x00AD },
    { 0x034F, 0x034F },
    { 0x061C, 0x061C },
    { 0x115F, 0x1160 },
    { 0x17B4, 0x17B5 },
    { 0x180B, 0x180F },
    { 0x200B, 0x200F },
    { 0x202A, 0x202E },
    { 0x2060, 0x206F },
    { 0x3164, 0x3164 },
    { 0xFE00, 0xFE0F },
    { 0xFEFF, 0xFEFF },
    { 0xFFA0, 0xFFA0 },
    { 0xFFF0, 0xFFF8 },
    { 0x1BCA0, 0x1BCA3 },
    { 0x1D173, 0x1D17A },
    { 0xE0000, 0xE0FFF },
};

std::optional<char16_t> userDefinedCharacter(char16_t code)
{
    for (const UserDefinedRun& run : kUserDefinedRuns) {
        if (code >= run.firstCode && code - run.firstCode < run.length)
            return char16_t(run.firstCharacter + (code - run.firstCode));
    }
    return std::nullopt;
}

std::optional<char16_t> userDefinedCode(char16_t character)
{
    for (const UserDefinedRun& run : kUserDefinedRuns) {
        if (character >= run.firstCharacter && character - run.firstCharacter < run.length)
            return char16_t(run.firstCode + (character - run.firstCharacter));
    }
    return std::nullopt;
}

bool isInvisible(char32_t codePoint)
{
    return std::any_of(std::begin(kInvisibleCharacters), std::end(kInvisibleCharacters),
        [&](const CodePointRange& range) { return codePoint >= range.first && codePoint <= range.last; });
}

bool isLeadByte(uchar byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

bool isTrailByte(uchar byte)
{
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// What is left to convert and the room left for it. iconv converts ahead in blocks of
// thousands of characters, so after a refused sequence it is given a small window that
// doubles while the text is sound again: a text full of refused sequences stays linear.
struct Span {
    const char* in;
    std::size_t inLeft;
    char* out;
    std::size_t outLeft;
    std::size_t window = std::numeric_limits<std::size_t>::max();
};

constexpr std::size_t kWindowAfterRefusal = 64;

// One iconv converter per direction and thread, opened on first use: opening loads
// glibc's GBK module, which then stays for the whole process.
class Converter {
public:
    Converter(const char* to, const char* from)
        : handle_(iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (handle_ != invalid())
            iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts from span.in on until the end or the first place iconv refuses; false there.
    bool convert(Span& span)
    {
        if (handle_ == invalid())
            throw std::runtime_error("cannot open the code page's text converter");
        while (span.inLeft > 0) {
            const std::size_t chunk = std::min(span.inLeft, span.window);
            const bool lastChunk = chunk == span.inLeft;
            std::size_t chunkLeft = chunk;
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
            char* source = const_cast<char*>(span.in);
            const std::size_t result = iconv(handle_, &source, &chunkLeft, &span.out, &span.outLeft);
            span.in = source;
            span.inLeft -= chunk - chunkLeft;
            if (result != std::size_t(-1) || (errno == EINVAL && !lastChunk)) {
                // The window's end may cut a sequence in two; it goes on from there.
                span.window = std::min(span.window, std::numeric_limits<std::size_t>::max() / 2) * 2;
                continue;
            }
            // Every byte and every UTF-16 unit fits the room given: only refused input stops it.
            if (errno == E2BIG)
                throw std::logic_error("code page conversion ran out of room");
            span.window = kWindowAfterRefusal;
            return false;
        }
        return true;
    }

private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

    iconv_t handle_;
};

Converter& decoder()
{
    thread_local Converter converter(kUtf16, kCodePage);
    return converter;
}

Converter& encoder()
{
    thread_local Converter converter(kCodePage, kUtf16);
    return converter;
}

// The character for the sequence iconv refused at `at`, and how many bytes it takes: a
// bad or unfinished sequence is one replacement character for its first byte, and the
// next byte is read again on its own.
std::pair<char16_t, std::size_t> refusedSequence(const uchar* at, std::size_t left)
{
    if (at[0] == 0xFF)
        return { kLastByteCharacter, 1 };
    if (isLeadByte(at[0]) && left >= 2 && isTrailByte(at[1])) {
        if (const auto character = userDefinedCharacter(char16_t(at[0] << 8 | at[1])))
            return { *character, 2 };
    }
    return { char16_t(QChar::ReplacementCharacter), 1 };
}

// Appends the bytes for the character iconv refused at `at` and says how many UTF-16
// units it takes. A surrogate pair stands for a character beyond the code page.
std::size_t appendRefusedCharacter(const char16_t* at, std::size_t left, char*& out)
{
    const char16_t unit = at[0];
    if (QChar::isHighSurrogate(unit) && left >= 2 && QChar::isLowSurrogate(at[1])) {
        if (!isInvisible(QChar::surrogateToUcs4(unit, at[1])))
            *out++ = '?';
        return 2;
    }
    if (unit == kLastByteCharacter) {
        *out++ = char(0xFF);
    } else if (const auto code = userDefinedCode(unit)) {
        *out++ = char(*code >> 8);
        *out++ = char(*code & 0xFF);
    } else if (QChar::isSurrogate(unit) || !isInvisible(unit)) {
        *out++ = '?';
    }
    return 1;
}

} // namespace

QString decodeAnsiCodePage(QByteArrayView bytes)
{
    // No byte gives more than one UTF-16 unit.
    QString text(bytes.size(), Qt::Uninitialized);
    char* const start = reinterpret_cast<char*>(text.data());
    Span span { bytes.data(), std::size_t(bytes.size()), start, std::size_t(text.size()) * sizeof(char16_t) };
    while (!decoder().convert(span)) {
        const auto [character, used] = refusedSequence(reinterpret_cast<const uchar*>(span.in), span.inLeft);
        qToUnaligned(character, span.out);
        span.out += sizeof(char16_t);
        span.outLeft -= sizeof(char16_t);
        span.in += used;
        span.inLeft -= used;
    }
    text.truncate(qsizetype((span.out - start) / qsizetype(sizeof(char16_t))));
    return text;
}

QByteArray encodeAnsiCodePage(QStringView text)
{
    // No UTF-16 unit gives more than two bytes.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char* const start = bytes.data();
    Span span { reinterpret_cast<const char*>(text.utf16()), std::size_t(text.size()) * sizeof(char16_t),
        start, std::size_t(bytes.size()) };
    while (!encoder().convert(span)) {
        char* const before = span.out;
        const std::size_t used = appendRefusedCharacter(
            reinterpret_cast<const char16_t*>(span.in), span.inLeft / sizeof(char16_t), span.out);
        span.outLeft -= std::size_t(span.out - before);
        span.in += used * sizeof(char16_t);
        span.inLeft -= used * sizeof(char16_t);
    }
    bytes.truncate(span.out - start);
    return bytes;
}

} // namespace marovia::platform
