/*
 * Checks the conversions between bytes and QString: the code page, the Unicode forms, and the
 * choice made from a Content-Type header. Round trips show that encoding and decoding undo each
 * other, while fixed byte strings pin the actual tables, which a round trip alone cannot do.
 * Broken input is expected to yield replacement characters when decoding and question marks when
 * encoding, with the valid characters around it kept. Inputs are mostly written as hex and turned
 * into bytes by one helper, and the tests share no changing state.
 */
#include "text/encoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

using namespace marovia::text;
using namespace std::literals;

// Readable failure output for texts.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so an input may be spaced out for
// reading, as in "3d d8 0a".
QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

TEST(CodePage, ChineseTextRoundTrips)
{
    const QString text = QStringLiteral("找到相关网页约1,230篇，搜狗评级：85/100 <b>當前</b>\r\n");
    const QByteArray encoded = encodeCodePage(text);
    EXPECT_EQ(decodeCodePage(encoded), text);
}

// Fixed bytes catch an encoder and a decoder that are wrong in the same way, which would still
// pass a round trip.
TEST(CodePage, UsesTheGbkTable)
{
    EXPECT_EQ(encodeCodePage(QStringLiteral("中文")), bytes("d6d0cec4"));
    EXPECT_EQ(decodeCodePage(bytes("d6d0cec4")), QStringLiteral("中文"));
    EXPECT_EQ(encodeCodePage(QStringLiteral("，：")), bytes("a3aca3ba"));
}

TEST(CodePage, LongTextDecodesWhole)
{
    QString text;
    // The line number grows from one digit to five, so the two-byte characters keep shifting and
    // fall across different block boundaries.
    for (int i = 0; i < 50'000; ++i)
        text += QStringLiteral("第%1行：中文与ASCII混排\r\n").arg(i);
    EXPECT_EQ(decodeCodePage(encodeCodePage(text)), text);
}

TEST(CodePage, EmptyInput)
{
    // Default-constructed views have a null data pointer as well as a length of zero.
    EXPECT_TRUE(decodeCodePage(QByteArrayView()).isEmpty());
    EXPECT_TRUE(encodeCodePage(QStringView()).isEmpty());
}

// The expected text for one byte sequence. The hex form lets the input contain NUL bytes.
struct DecodeCase {
    const char* name;
    const char* bytes; // hex
    // A view carries its length, so a NUL can be part of the expected text. The rows with a NUL
    // need the sv suffix for this: made from a plain pointer, the view of "a\0b" would end after
    // the a.
    std::u16string_view text;
};

std::ostream& operator<<(std::ostream& out, const DecodeCase& c)
{
    return out << c.name;
}

// Invalid bytes never raise: they become replacement characters exactly where
// Windows' own table (and ICU's copy of it) puts them.
const DecodeCase kCodePageCases[] = {
    { "LeadByteAtTheEnd", "61d6", u"a\uFFFD" },
    { "LeadByteAloneAtTheEnd", "d6", u"\uFFFD" },
    { "LeadByteAfterLongText", "6161616161616161d6d0d6", u"aaaaaaaa\u4E2D\uFFFD" },
    { "ByteThatCannotTrailIsKept", "d6207a", u"\uFFFD z" },
    { "ControlByteThatCannotTrailIsKept", "d60a", u"\uFFFD\n" },
    { "LeadByteBeforeDelete", "a17f", u"\uFFFD\u007F" },
    { "EuroSign", "80", u"\u20AC" },
    { "LastByteAsWindowsMapsIt", "ff", u"\uF8F5" },
    { "AsciiTrailByteStaysWithItsLead", "3c8140623e", u"<\u4E02b>" },
    { "AsciiAfterATwoByteCharacter", "d6d04078", u"\u4E2D@x" },
    { "GbkHasNoFourByteSequences", "8130813062", u"\uFFFD0\uFFFD0b" },
    { "NulInside", "610062", u"a\0b"sv },
    { "NulAtTheEnd", "6100", u"a\0"sv },
    { "Utf8ByteOrderMarkIsJustBytes", "efbbbf41", u"\u9518\u7DFC" },
};

class CodePageDecoding : public ::testing::TestWithParam<DecodeCase> { };

TEST_P(CodePageDecoding, MatchesWindowsTable)
{
    // The size is passed explicitly, since fromUtf16 would otherwise stop at the first NUL.
    EXPECT_EQ(decodeCodePage(bytes(GetParam().bytes)),
        QString::fromUtf16(GetParam().text.data(), static_cast<qsizetype>(GetParam().text.size())));
}

INSTANTIATE_TEST_SUITE_P(Bytes, CodePageDecoding, ::testing::ValuesIn(kCodePageCases),
    [](const auto& row) { return std::string(row.param.name); });

// Tries 126 lead bytes with 191 trail bytes, 24,066 pairs, and requires each pair that decodes to
// one real character to encode back to the same two bytes. Two pairs sharing one character would
// therefore fail.
TEST(CodePage, EveryTwoByteCharacterRoundTrips)
{
    int characters = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const QByteArray pair = QByteArray(1, char(lead)) + char(trail);
            const QString text = decodeCodePage(pair);
            // Skips pairs that are no character. For example, a1 7f decodes to a replacement
            // character followed by U+007F, which makes two units.
            if (text.size() != 1 || text[0] == QChar::ReplacementCharacter)
                continue;
            ++characters;
            // ASSERT stops at the first bad pair, so a broken table does not print thousands of
            // failures.
            ASSERT_EQ(encodeCodePage(text), pair) << pair.toHex().constData();
        }
    }
    // GBK as Windows has it, with its user-defined areas.
    EXPECT_GT(characters, 23'000);
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks)
{
    // U+0E01 is a Thai letter, which GBK does not contain.
    EXPECT_EQ(encodeCodePage(QStringLiteral("a\u0E01b")), QByteArray("a?b"));
    // A character outside the BMP is one "?", not one per surrogate.
    EXPECT_EQ(encodeCodePage(QString::fromUtf8("x\U0001F600y")), QByteArray("x?y"));
    // A lone surrogate is no character at all, wherever it stands.
    EXPECT_EQ(encodeCodePage(QString(QChar(0xD800)) + u'z'), QByteArray("?z"));
    // A high surrogate at the very end has no following unit to show that it is unpaired, so the
    // encoder must still give out its question mark when the input ends.
    EXPECT_EQ(encodeCodePage(QString(u'a') + QChar(0xD800)), QByteArray("a?"));
    EXPECT_EQ(encodeCodePage(QString(u'a') + QChar(0xDC00)), QByteArray("a?"));
    // NUL is an ordinary character here and is encoded as a zero byte. Both sides give a length of
    // 2, because otherwise the text would end before it.
    EXPECT_EQ(encodeCodePage(QStringView(u"a\0", 2)), QByteArray("a\0", 2));
}

// The same two texts in one Unicode form, used in both directions.
struct UnicodeFormCase {
    QStringConverter::Encoding encoding;
    const char* chinese; // hex of "中文"
    const char* markThenA; // hex of a byte-order mark and "a"
};

class UnicodeForms : public ::testing::TestWithParam<UnicodeFormCase> { };

// The byte order shows in the first character, U+4E2D: 2d 4e in little endian and 4e 2d in big
// endian.
TEST_P(UnicodeForms, RoundTrip)
{
    EXPECT_EQ(decode(bytes(GetParam().chinese), GetParam().encoding), QStringLiteral("中文"));
    EXPECT_EQ(encode(QStringLiteral("中文"), GetParam().encoding), bytes(GetParam().chinese));
}

// A text file's own mark is skipped before decoding; a second one is text.
TEST_P(UnicodeForms, ByteOrderMarkIsKept)
{
    // Qt's decoders drop a leading mark unless told to keep it; here it must come through as
    // U+FEFF.
    EXPECT_EQ(decode(bytes(GetParam().markThenA), GetParam().encoding), QStringLiteral("\uFEFFa"));
    EXPECT_EQ(encode(QStringLiteral("\uFEFFa"), GetParam().encoding), bytes(GetParam().markThenA));
}

// No naming function is given, so these tests are numbered from 0 in the order of the values.
INSTANTIATE_TEST_SUITE_P(Forms, UnicodeForms,
    ::testing::Values(UnicodeFormCase { QStringConverter::Utf8, "e4b8ade69687", "efbbbf61" },
        UnicodeFormCase { QStringConverter::Utf16LE, "2d4e8765", "fffe6100" },
        UnicodeFormCase { QStringConverter::Utf16BE, "4e2d6587", "feff0061" }));

TEST(Utf16, BrokenUnitsBecomeReplacementCharacters)
{
    // An odd last byte, an unpaired high and an unpaired low surrogate; a pair stays.
    EXPECT_EQ(decode(bytes("610062"), QStringConverter::Utf16LE), QStringLiteral("a\uFFFD"));
    // The bytes 00 d8 form the high surrogate D800. The a after it is no partner, so it is kept
    // and only the surrogate is replaced.
    EXPECT_EQ(decode(bytes("00d86100"), QStringConverter::Utf16LE), QStringLiteral("\uFFFDa"));
    EXPECT_EQ(decode(bytes("0061dcdf"), QStringConverter::Utf16BE), QStringLiteral("a\uFFFD"));
    // D83D and DE00 join into U+1F600, which leaves DC00 without a high surrogate before it.
    EXPECT_EQ(
        decode(bytes("d83dde00dc00"), QStringConverter::Utf16BE), QString::fromUtf8("\U0001F600\uFFFD"));
    // A high surrogate cut off by the end of the file is one character gone bad.
    EXPECT_EQ(decode(bytes("3d d8 0a"), QStringConverter::Utf16LE), QStringLiteral("\uFFFD"));
}

TEST(Utf8, InvalidBytesBecomeReplacementCharacters)
{
    // The byte ff occurs nowhere in UTF-8, so it costs one replacement character and the b after
    // it survives.
    EXPECT_EQ(decode(bytes("61ff62"), QStringConverter::Utf8), QStringLiteral("a\uFFFDb"));
    // Each byte of an unfinished sequence is one replacement character, at the end too.
    EXPECT_EQ(decode(bytes("e4b861"), QStringConverter::Utf8), QStringLiteral("\uFFFD\uFFFDa"));
    EXPECT_EQ(decode(bytes("61e4b8"), QStringConverter::Utf8), QStringLiteral("a\uFFFD\uFFFD"));
    // An encoded surrogate is no character.
    EXPECT_EQ(decode(bytes("eda080"), QStringConverter::Utf8), QStringLiteral("\uFFFD\uFFFD\uFFFD"));
}

// A Content-Type header and whether it names UTF-8.
struct CharsetCase {
    const char* name;
    const char* contentType;
    bool utf8;
};

std::ostream& operator<<(std::ostream& out, const CharsetCase& c)
{
    return out << c.name;
}

// The parameter name must match whole and in any case, so xcharset and charsets do not count.
// Blanks around the name and value, and quotes, are ignored. The value must then be exactly utf-8
// or utf8, which rules out utf-88.
const CharsetCase kCharsetCases[] = {
    { "LowerCase", "text/html; charset=utf-8", true },
    { "WithoutHyphen", "text/html; charset=UTF8", true },
    { "Quoted", "text/html; charset=\"UTF-8\"", true },
    { "BlanksAround", "text/html ;  charset = utf-8  ", true },
    { "BlanksInsideQuotes", "text/html; charset=\" utf-8 \"", true },
    { "NoBlankAfterSemicolon", "text/html;charset=Utf-8", true },
    { "NameInCapitals", "text/html; CHARSET=UTF-8", true },
    { "AfterAnotherParameter", "text/html; format=flowed; charset=utf8", true },
    { "Gbk", "text/html; charset=gbk", false },
    { "NoCharset", "text/html", false },
    { "EmptyHeader", "", false },
    { "LongerName", "text/html; charset=utf-88", false },
    { "Utf16", "text/html; charset=utf-16", false },
    { "EmptyValue", "text/html; charset=", false },
    { "EmptyQuotedValue", "text/html; charset=\"\"", false },
    { "PartOfAnotherName", "text/html; xcharset=utf-8", false },
    { "NameWithSuffix", "text/html; charsets=utf-8", false },
    { "NoEquals", "text/html; charset utf-8", false },
};

class CharsetParameter : public ::testing::TestWithParam<CharsetCase> { };

TEST_P(CharsetParameter, DecidesUtf8)
{
    EXPECT_EQ(declaresUtf8(GetParam().contentType), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(ContentType, CharsetParameter, ::testing::ValuesIn(kCharsetCases),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DeclaredDecoding, Utf8WhenDeclared)
{
    const QString text = QStringLiteral("条结果，共 5,678 条");
    EXPECT_EQ(decodeDeclared(text.toUtf8(), "text/html; charset=utf-8"), text);
}

// Without a UTF-8 declaration byte b becomes U+00b, as in Latin-1, even when the header says gbk:
// d6 gives U+00D6 and does not wait for a trail byte.
TEST(DeclaredDecoding, EveryByteIsItsOwnCharacterOtherwise)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    for (const char* contentType : { "text/html", "text/html; charset=gbk", "" }) {
        const QString text = decodeDeclared(all, contentType);
        // ASSERT, because the loop below indexes all 256 characters and would run past the end of
        // a shorter text.
        ASSERT_EQ(text.size(), 256) << contentType;
        for (int b = 0; b < 256; ++b)
            EXPECT_EQ(text[b].unicode(), b) << contentType << " byte " << b;
    }
}
