// The code page decoder copies runs of bytes below 0x80 itself and gives the converter only
// the rest: on every input it must read exactly what the converter alone reads.

#include "platform/platform.h"
#include "text/encoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

namespace {

// One row of the table: the name identifies the test and the hex text is turned into raw bytes by
// QByteArray::fromHex.
struct RunsCase {
    // GoogleTest appends this to the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    const char* bytes; // hex
};

// GoogleTest prints a failing parameter through this; without it the struct would appear as a dump
// of its bytes.
std::ostream& operator<<(std::ostream& out, const RunsCase& c)
{
    return out << c.name;
}

std::string units(const QString& text)
{
    std::string out;
    for (const QChar c : text)
        out += QString::asprintf("%04X ", c.unicode()).toStdString();
    return out;
}

// On a mismatch the message shows the input as hex and both results as UTF-16 units, because
// control and replacement characters could not be told apart as plain text.
void expectSameAsConverter(const QByteArray& bytes)
{
    const QString converter = marovia::platform::decodeAnsiCodePage(bytes);
    const QString decoded = marovia::text::decodeCodePage(bytes);
    EXPECT_EQ(decoded, converter) << bytes.toHex(' ').toStdString() << ": " << units(decoded) << "instead of "
                                  << units(converter);
}

// The hard cases are bytes below 0x80 that belong to a lead byte. In d6d0d6d08140623e the 40 is
// the trail of 81, so a run of ASCII may begin only at 62.
const RunsCase kRunsCases[] = {
    { "AsciiOnly", "3c623e6869" },
    { "TwoByteCharacterBetweenAscii", "3c623ed6d03c2f623e" },
    { "AsciiTrailByteAfterTwoByteCharacters", "d6d0d6d08140623e" },
    { "AsciiTrailByteThatLooksLikeATag", "b03c623e" },
    { "EveryAsciiTrailByte", "81408141815a815b8160817e" },
    { "TruncatedBeforeAByteThatCannotTrail", "3cd6203e" },
    { "TruncatedBeforeControlBytes", "d60a0d61" },
    { "TruncatedBeforeDelete", "61a17f62" },
    { "TruncatedAtTheEnd", "3c623ed6" },
    { "TwoLeadBytesThenAscii", "d6d6d641" },
    { "EuroSignAlone", "80" },
    { "EuroSignBetweenAscii", "61806262" },
    { "EuroSignBeforeAnAsciiTrailByte", "8041" },
    { "EuroSignAsATrailByte", "8180d6d0" },
    { "EuroSignsInARow", "80808041" },
    { "LastByteBeforeAscii", "ff41ff" },
    { "UserDefinedAreaBetweenAscii", "61aaa162fe5063" },
    { "UserDefinedAreaWithAsciiTrail", "61a14062" },
    { "NulAfterALeadByte", "d60062" },
    { "Utf8BytesAmongAscii", "3ce4b8ad3e" },
};

class CodePageRuns : public ::testing::TestWithParam<RunsCase> { };

TEST_P(CodePageRuns, ReadAsTheConverterAloneReadsThem)
{
    expectSameAsConverter(QByteArray::fromHex(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(Bytes, CodePageRuns, ::testing::ValuesIn(kRunsCases),
    [](const auto& row) { return std::string(row.param.name); });

// Mostly ASCII with sequences of every kind between, so that runs of all lengths start and
// end everywhere a character may.
TEST(CodePageRuns, MixedPagesReadAsTheConverterReadsThem)
{
    // A fixed seed makes the same 200 pages on each run, so a failure can be repeated.
    std::mt19937 random(936);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> asciiByte(0, 127);
    for (int page = 0; page < 200; ++page) {
        QByteArray bytes;
        // Each turn of the loop adds one byte, so a page is exactly 64 or 4096 bytes long and may
        // end on a lead byte without its trail.
        const int length = page < 100 ? 64 : 4096;
        while (bytes.size() < length) {
            // Of ten equally likely kinds, 0 to 5 give an ASCII byte, 6 to 8 a byte with the top
            // bit set, and 9 any byte at all.
            const int k = kind(random);
            if (k < 6)
                bytes += char(asciiByte(random));
            else if (k < 9)
                bytes += char(anyByte(random) | 0x80);
            else
                bytes += char(anyByte(random));
        }
        expectSameAsConverter(bytes);
    }
}

} // namespace
