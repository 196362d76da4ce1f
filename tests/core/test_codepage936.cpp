// The code page converters against Qt's own GBK converters (ICU's copy of Windows'
// table), which the program does not use: the two must agree on every input.

#include "text/encoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace marovia::text;

namespace {

// Flushed as the program flushed them while it used them: a NUL after the input ends
// any held sequence and is dropped again.
QString oracleDecode(QByteArrayView bytes)
{
    QStringDecoder decoder("GBK");
    QString text = decoder.decode(bytes);
    QString end = decoder.decode(QByteArrayView("", 1));
    end.chop(1);
    return text + end;
}

QByteArray oracleEncode(QStringView text)
{
    QStringEncoder encoder("GBK");
    QByteArray bytes = encoder.encode(text);
    QByteArray end = encoder.encode(QStringView(u"", 1));
    end.chop(1);
    return bytes + end;
}

std::string units(QStringView text)
{
    std::string out;
    for (const QChar c : text)
        out += QString::asprintf("%04X ", c.unicode()).toStdString();
    return out;
}

// Fails with the input of the first few disagreements, long ones cut short.
class Disagreements {
public:
    void decoding(const QByteArray& bytes)
    {
        const QString ours = decodeCodePage(bytes);
        const QString theirs = oracleDecode(bytes);
        if (ours != theirs)
            add(bytes.toHex(' ').toStdString() + ": " + units(ours) + "instead of " + units(theirs));
    }

    void encoding(const QString& text)
    {
        const QByteArray ours = encodeCodePage(text);
        const QByteArray theirs = oracleEncode(text);
        if (ours != theirs)
            add(units(text) + ": " + ours.toHex(' ').toStdString() + " instead of "
                + theirs.toHex(' ').toStdString());
    }

    ~Disagreements() { EXPECT_EQ(count_, 0) << examples_; }
    Disagreements() = default;
    Disagreements(const Disagreements&) = delete;
    Disagreements& operator=(const Disagreements&) = delete;

private:
    void add(const std::string& example)
    {
        if (++count_ <= 10)
            examples_ += example.substr(0, 400) + "\n";
    }

    int count_ = 0;
    std::string examples_;
};

QString fromCodePoint(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

} // namespace

TEST(CodePage936Agreement, EveryOneAndTwoByteInput)
{
    Disagreements disagreements;
    for (int first = 0; first < 256; ++first) {
        disagreements.decoding(QByteArray(1, char(first)));
        for (int second = 0; second < 256; ++second)
            disagreements.decoding(QByteArray(1, char(first)) + char(second));
    }
}

// Random mixes of units, half of them drawn from `interesting`; every 50th mix is long,
// so that it goes on well past a refused sequence. The same seed every run.
template <typename Unit, std::size_t count> class RandomMixes {
public:
    explicit RandomMixes(const Unit (&interesting)[count])
        : interesting_(interesting)
    {
    }

    std::vector<Unit> next()
    {
        const int length = ++round_ % 50 == 0 ? longLength_(random_) : length_(random_);
        std::vector<Unit> units;
        for (int i = 0; i < length; ++i)
            units.push_back(random_() % 2 ? Unit(anyUnit_(random_)) : interesting_[pick_(random_)]);
        return units;
    }

private:
    const Unit (&interesting_)[count];
    std::mt19937 random_ { 936 };
    int round_ = 0;
    std::uniform_int_distribution<int> length_ { 1, 40 };
    std::uniform_int_distribution<int> longLength_ { 100, 1000 };
    std::uniform_int_distribution<int> anyUnit_ { 0, std::numeric_limits<Unit>::max() };
    std::uniform_int_distribution<std::size_t> pick_ { 0, count - 1 };
};

// Bytes drawn mostly from the places where sequences begin, end and break.
TEST(CodePage936Agreement, RandomByteMixes)
{
    const uchar interesting[] = { 0x00, 0x0A, 0x30, 0x3F, 0x40, 0x41, 0x7E, 0x7F, 0x80, 0x81, 0xA0, 0xA1,
        0xA2, 0xAA, 0xD6, 0xD7, 0xF8, 0xFE, 0xFF };
    RandomMixes mixes(interesting);
    Disagreements disagreements;
    for (int round = 0; round < 20'000; ++round) {
        const std::vector<uchar> units = mixes.next();
        disagreements.decoding(
            QByteArray(reinterpret_cast<const char*>(units.data()), qsizetype(units.size())));
    }
}

// Each unit alone and between two letters, lone surrogates included.
TEST(CodePage936Agreement, EveryBmpCodePoint)
{
    Disagreements disagreements;
    for (char32_t unit = 0; unit < 0x10000; ++unit) {
        const QChar character { char16_t(unit) };
        disagreements.encoding(QString(character));
        disagreements.encoding(u'a' + QString(character) + u'b');
    }
}

// Beyond the BMP in runs: a disagreement is then looked for one code point at a time.
TEST(CodePage936Agreement, EveryCodePointBeyondTheBmp)
{
    Disagreements disagreements;
    constexpr char32_t kRun = 4096;
    for (char32_t first = 0x10000; first < 0x110000; first += kRun) {
        QString text;
        for (char32_t codePoint = first; codePoint < first + kRun; ++codePoint)
            text += fromCodePoint(codePoint) + u'x';
        if (encodeCodePage(text) == oracleEncode(text))
            continue;
        for (char32_t codePoint = first; codePoint < first + kRun; ++codePoint)
            disagreements.encoding(fromCodePoint(codePoint));
    }
}

TEST(CodePage936Agreement, SurrogatesOutOfPlace)
{
    const char16_t high = 0xD83D;
    const char16_t low = 0xDE00;
    const std::u16string cases[] = {
        { high }, { low }, { high, high }, { low, low }, { low, high }, { high, high, low },
        { high, low, low }, { high, u'a', low }, { u'\u4E2D', high }, { high, u'\u4E2D' }, { low, u'\uE000' },
        { high, char16_t(0xDB40), char16_t(0xDC01) }, // then an invisible tag character
    };
    Disagreements disagreements;
    for (const std::u16string& units : cases)
        disagreements.encoding(QString::fromStdU16String(units));
}

// Windows' user-defined areas, a few invisible characters, all mixed with Chinese text.
TEST(CodePage936Agreement, RandomTextMixes)
{
    const char16_t interesting[] = { u'a', u'\r', u'\n', u'?', u'\u00AD', u'\u200B', u'\u4E2D', u'\u6587',
        u'\u20AC', u'\uE000', u'\uE4C6', u'\uE864', u'\uE865', u'\uF8F5', u'\uFEFF', char16_t(0xD800),
        char16_t(0xDC00), u'\uFFFD' };
    RandomMixes mixes(interesting);
    Disagreements disagreements;
    for (int round = 0; round < 20'000; ++round) {
        const std::vector<char16_t> units = mixes.next();
        const QString text = QString::fromUtf16(units.data(), qsizetype(units.size()));
        disagreements.encoding(text);
        disagreements.decoding(oracleEncode(text));
    }
}
