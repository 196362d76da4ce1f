#include "text/encoding.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace marovia::text;

// Readable failure output for texts.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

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

TEST(CodePage, UsesTheGbkTable)
{
    EXPECT_EQ(encodeCodePage(QStringLiteral("中文")), bytes("d6d0cec4"));
    EXPECT_EQ(decodeCodePage(bytes("d6d0cec4")), QStringLiteral("中文"));
    EXPECT_EQ(encodeCodePage(QStringLiteral("，：")), bytes("a3aca3ba"));
}

TEST(CodePage, LongTextDecodesWhole)
{
    QString text;
    for (int i = 0; i < 50'000; ++i)
        text += QStringLiteral("第%1行：中文与ASCII混排\r\n").arg(i);
    EXPECT_EQ(decodeCodePage(encodeCodePage(text)), text);
}

TEST(CodePage, EmptyInput)
{
    EXPECT_TRUE(decodeCodePage(QByteArrayView()).isEmpty());
    EXPECT_TRUE(encodeCodePage(QStringView()).isEmpty());
}

TEST(CodePage, InvalidBytesNeverRaise)
{
    // A lead byte with nothing after it.
    EXPECT_EQ(decodeCodePage(bytes("61d6")), QStringLiteral("a\uFFFD"));
    // A lead byte followed by a byte that cannot trail: the trail byte is kept.
    EXPECT_EQ(decodeCodePage(bytes("d6207a")), QStringLiteral("\uFFFD z"));
    // The single bytes Windows maps by itself.
    EXPECT_EQ(decodeCodePage(bytes("80")), QStringLiteral("\u20AC"));
    EXPECT_EQ(decodeCodePage(bytes("ff")), QStringLiteral("\uF8F5"));
}

TEST(CodePage, BytesInTheAsciiRangeThatEndASequenceStayWithIt)
{
    // 0x40 ("@") is the trail byte of 0x81 0x40, not a character of its own.
    EXPECT_EQ(decodeCodePage(bytes("3c8140623e")), QStringLiteral("<\u4E02b>"));
    EXPECT_EQ(decodeCodePage(bytes("d6d04078")), QStringLiteral("\u4E2D@x"));
    // Four-byte sequences carry ASCII digits in their second and fourth bytes.
    EXPECT_EQ(decode(bytes("618130813062"), "GB18030"), QStringLiteral("a\u0080b"));
    EXPECT_EQ(decode(bytes("8130"), "GB18030"), QStringLiteral("\uFFFD"));
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(encodeCodePage(QStringLiteral("a\u0E01b")), QByteArray("a?b"));
    // A character outside the BMP is one "?", not one per surrogate.
    EXPECT_EQ(encodeCodePage(QString::fromUtf8("x\U0001F600y")), QByteArray("x?y"));
    // A lone surrogate is no character at all.
    EXPECT_EQ(encodeCodePage(QString(QChar(0xD800)) + u'z'), QByteArray("?z"));
}

TEST(NamedConverter, Utf16AndUtf8)
{
    EXPECT_EQ(decode(bytes("2d4e8765"), "UTF-16LE"), QStringLiteral("中文"));
    EXPECT_EQ(decode(bytes("4e2d6587"), "UTF-16BE"), QStringLiteral("中文"));
    EXPECT_EQ(decode(bytes("e4b8ade69687"), "UTF-8"), QStringLiteral("中文"));
    EXPECT_EQ(encode(QStringLiteral("中文"), "UTF-16BE"), bytes("4e2d6587"));
    EXPECT_EQ(decode(bytes("61ff62"), "UTF-8"), QStringLiteral("a\uFFFDb"));
}

struct CharsetCase {
    const char* name;
    const char* contentType;
    bool utf8;
};

std::ostream& operator<<(std::ostream& out, const CharsetCase& c)
{
    return out << c.name;
}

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
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeclaredDecoding, Utf8WhenDeclared)
{
    const QString text = QStringLiteral("条结果，共 5,678 条");
    EXPECT_EQ(decodeDeclared(text.toUtf8(), "text/html; charset=utf-8"), text);
}

TEST(DeclaredDecoding, EveryByteIsItsOwnCharacterOtherwise)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    for (const char* contentType : { "text/html", "text/html; charset=gbk", "" }) {
        const QString text = decodeDeclared(all, contentType);
        ASSERT_EQ(text.size(), 256) << contentType;
        for (int b = 0; b < 256; ++b)
            EXPECT_EQ(text[b].unicode(), b) << contentType << " byte " << b;
    }
}
