// Text work on big and hostile inputs: a scrape of an 8 MB page against a plain
// substring search, the domain check on hostile text against a short valid name, and
// the code page 936 decode against glibc's iconv.

#include "benchpages.h"
#include "report.h"

#include "lookups/domaincheck.h"
#include "lookups/scrape.h"
#include "text/encoding.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <string>

namespace marovia::bench {
namespace {

constexpr qsizetype kPageBytes = qsizetype(8) * 1024 * 1024;
// The page builder writes these two markers and both searches look for them, so the page, the
// timed calls and the checks after the loops stay in step when a marker changes.
constexpr QStringView kOpening = u"找到相关网页";
constexpr QStringView kClosing = u"篇";

// An 8 MB result page in code page 936 whose count markers stand at its very end.
const QByteArray& bigPageBytes()
{
    // Built once, on first use, and then shared. The benchmarks fetch it before their timed loops,
    // so the building is not part of a measurement.
    static const QByteArray bytes = [] {
        const QString tail = QStringLiteral("<p class=\"nums\">") + kOpening.toString()
            + QStringLiteral("约12,345") + kClosing.toString() + QStringLiteral("</p></body></html>");
        const QString head = QStringLiteral("<html><head><title>搜索结果</title></head><body>\r\n");
        // The encoded size of head and tail is set aside here, so that the finished page cannot
        // grow past kPageBytes once the tail is appended.
        const qsizetype frame = text::encodeCodePage(head + tail).size();
        QByteArray page = text::encodeCodePage(head + resultPageFiller(kPageBytes - frame));
        page.truncate(kPageBytes - frame);
        // A cut in the middle of a two-byte character would leave a stray lead byte.
        while (static_cast<unsigned char>(page.back()) >= 0x80)
            page.chop(1);
        // The tail is added only after the cut, which keeps both markers whole and leaves a search
        // nearly the full page to cross before it finds them.
        return page + text::encodeCodePage(tail);
    }();
    return bytes;
}

const QString& bigPage()
{
    // This decode is the reference for both decoders: decodeCodePage() is held against its own
    // earlier result, while iconvCodePage() is held against a different decoder.
    static const QString page = text::decodeCodePage(bigPageBytes());
    return page;
}

void scrape(benchmark::State& state)
{
    const QString& page = bigPage();
    QString match;
    for (auto _ : state) {
        match = lookups::spanBetween(page, kOpening, kClosing);
        benchmark::DoNotOptimize(match.data());
    }
    // Checked after the loop, so the comparison costs no measured time. The expected span includes
    // both markers.
    if (match != kOpening.toString() + QStringLiteral("约12,345") + kClosing.toString())
        state.SkipWithError("the scrape missed the markers");
    // The rate counts the page's code page 936 bytes, not the UTF-16 size of the searched string,
    // so it compares directly with the decode rates.
    state.SetBytesProcessed(state.iterations() * bigPageBytes().size());
}

void substringSearch(benchmark::State& state)
{
    const QString& page = bigPage();
    qsizetype end = -1;
    for (auto _ : state) {
        const qsizetype opening = page.indexOf(kOpening);
        // The closing marker is looked for only behind the opening one. If the opening is absent,
        // end stays -1 and the check below fails, because the tail does hold a closing marker.
        end = opening < 0 ? -1 : page.indexOf(kClosing, opening + kOpening.size());
        benchmark::DoNotOptimize(end);
    }
    if (end != page.lastIndexOf(kClosing))
        state.SkipWithError("the search missed the markers");
    state.SetBytesProcessed(state.iterations() * bigPageBytes().size());
}

// Gives exactly length characters: whole pieces while the end still fits, then the end, then
// padding. The piece must not be empty, or the loop would never finish.
QString repeated(const QString& piece, qsizetype length, const QString& end = QString())
{
    QString text;
    while (text.size() + piece.size() + end.size() <= length)
        text += piece;
    text += end;
    // With "a_b-c." and "-" at 20,000, 3,333 pieces make 19,998 characters, the end makes 19,999,
    // and one 'a' is added, so the text ends in "-a".
    return text.leftJustified(length, QLatin1Char('a'), true);
}

void domainCheck(benchmark::State& state, QString text, bool expected)
{
    // Starts as the wrong answer, so only a real call of the check can satisfy the comparison
    // below.
    bool valid = !expected;
    for (auto _ : state) {
        valid = lookups::IsValidDomain(text);
        benchmark::DoNotOptimize(valid);
    }
    if (valid != expected)
        state.SkipWithError("the domain check gave the wrong answer");
}

void decodeCodePage(benchmark::State& state)
{
    const QByteArray& bytes = bigPageBytes();
    QString decoded;
    for (auto _ : state) {
        decoded = text::decodeCodePage(bytes);
        benchmark::DoNotOptimize(decoded.data());
    }
    if (decoded != bigPage())
        state.SkipWithError("the decode differs");
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The same decode by glibc: code page 936 to UTF-16 into a buffer of the same size.
void iconvCodePage(benchmark::State& state)
{
    const QByteArray& bytes = bigPageBytes();
    // Naming the byte order keeps iconv from writing a byte order mark, which would make the
    // result differ from bigPage().
    const iconv_t converter = iconv_open("UTF-16LE", "CP936");
    if (converter == iconv_t(-1)) {
        state.SkipWithError("glibc's iconv has no CP936");
        return;
    }
    QString decoded;
    for (auto _ : state) {
        // A call without buffers puts the converter back in its initial state, so one converter
        // serves every iteration.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        // One UTF-16 unit per input byte is enough, since a two-byte character also becomes a
        // single unit; the 16 are spare.
        decoded = QString(bytes.size() + 16, Qt::Uninitialized);
        char* in = const_cast<char*>(bytes.constData());
        std::size_t inLeft = std::size_t(bytes.size());
        char* out = reinterpret_cast<char*>(decoded.data());
        std::size_t outLeft = std::size_t(decoded.size()) * 2;
        iconv(converter, &in, &inLeft, &out, &outLeft);
        // outLeft is in bytes, two to a unit. For 1,000 bytes of two-byte characters the buffer
        // has 1,016 units, 500 are written, 1,032 bytes remain, and 1,016 - 516 leaves 500.
        decoded.truncate(decoded.size() - qsizetype(outLeft / 2));
        benchmark::DoNotOptimize(decoded.data());
    }
    iconv_close(converter);
    if (decoded != bigPage())
        state.SkipWithError("iconv's decode differs");
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

void registerTextBenchmarks()
{
    benchmark::RegisterBenchmark(kScrape, scrape)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(kSubstring, substringSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

    constexpr qsizetype kHostileLength = 20'000;
    const struct {
        const char* name;
        QString text;
    } hostile[] = {
        { "letters", QString(kHostileLength, QLatin1Char('a')) },
        { "trailing_dot", repeated(QStringLiteral("a."), kHostileLength) },
        { "hyphens", repeated(QStringLiteral("a-"), kHostileLength, QStringLiteral("aa")) },
        { "digit_in_top_label", repeated(QStringLiteral("ab."), kHostileLength, QStringLiteral("c1")) },
        { "underscored_labels", repeated(QStringLiteral("a_b-c."), kHostileLength, QStringLiteral("-")) },
    };
    for (const auto& [name, text] : hostile) {
        // The registration keeps its own copies of the name and the text, so the temporary string
        // and the local array may go when this function returns.
        benchmark::RegisterBenchmark((std::string(kDomainHostile) + name).c_str(), domainCheck, text, false)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark(kDomainValid, domainCheck, QStringLiteral("www.example-site.com"), true)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();

    benchmark::RegisterBenchmark(kDecode, decodeCodePage)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(kIconv, iconvCodePage)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace marovia::bench
