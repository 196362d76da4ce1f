// The cleaning of a scraped match over the fourteen count queries. The first byte
// picks how the page was decoded (code page, UTF-8 or Latin-1), as a fetch does.

#include "fuzzcheck.h"
#include "lookups/countqueries.h"
#include "lookups/regexp.h"
#include "lookups/scrape.h"
#include "text/encoding.h"

using namespace marovia;

namespace {

QString decodedPage(uint8_t how, QByteArrayView bytes)
{
    switch (how % 3) {
    case 0:
        return text::decodeCodePage(bytes);
    case 1:
        return text::decode(bytes, QStringConverter::Utf8);
    default:
        return QString::fromLatin1(bytes);
    }
}

// The same match as RE2 finds it with the lazy pattern between the markers.
QString matchByRe2(const QString& page, QStringView opening, QStringView closing)
{
    lookups::RegExp matcher;
    matcher.setPattern(opening.toString() + QStringLiteral("((.|\\n)*?)") + closing.toString());
    const lookups::MatchCollection matches = matcher.Execute(page);
    return matches.Count() > 0 ? matches.Item(0).Value() : QString();
}

bool isSubsequence(const QString& part, const QString& whole)
{
    qsizetype at = 0;
    for (const QChar c : part) {
        at = whole.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString page = decodedPage(data[0], fuzz::bytesOf(data + 1, size - 1));
    for (const lookups::CountQueryRow& row : lookups::countQueryRows()) {
        const QString match = lookups::spanBetween(page, row.opening, row.closing);
        FUZZ_CHECK(match == matchByRe2(page, row.opening, row.closing));
        const QString cleaned = lookups::removeLiterals(match, row.removed);
        // The thousands separator goes last, so no comma survives the cleaning.
        FUZZ_CHECK(!cleaned.contains(QLatin1Char(',')));
        FUZZ_CHECK(isSubsequence(cleaned, match));
    }
    return 0;
}
