// The number conversions: the signed 32-bit decimal of the rank lookups and the
// version number of the update check, each against the C library's conversion.
// The first byte picks the locale whose decimal separator the version number uses.

#include "fuzzcheck.h"
#include "lookups/scrape.h"
#include "lookups/updatecheck.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

using namespace marovia;

namespace {

std::optional<std::string> ascii(QStringView text)
{
    std::string result;
    result.reserve(std::size_t(text.size()));
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
        result += char(c.unicode());
    }
    return result;
}

// Leading spaces, an optional sign, decimal digits, nothing else, within range.
std::optional<qint32> referenceInt32(QStringView text)
{
    const std::optional<std::string> plain = ascii(text);
    if (!plain)
        return std::nullopt;
    const std::size_t start = plain->find_first_not_of(' ');
    if (start == std::string::npos)
        return std::nullopt;
    const char* first = plain->data() + start;
    const char* const last = plain->data() + plain->size();
    // from_chars takes a minus of its own but no plus.
    if (*first == '+') {
        ++first;
        if (first == last || *first < '0' || *first > '9')
            return std::nullopt;
    }
    qint32 value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

void checkInt32(QStringView text)
{
    FUZZ_CHECK(lookups::parseInt32(text) == referenceInt32(text));
}

// A locale and the shape of a number written with its decimal separator.
struct NumberLocale {
    explicit NumberLocale(QLocale locale)
        : locale(std::move(locale))
        , shape(QStringLiteral("\\A *([+-]?[0-9]+(?:%1[0-9]+)?(?:[eE][+-]?[0-9]+)?) *\\z")
                    .arg(QRegularExpression::escape(this->locale.decimalPoint())))
    {
    }
    QLocale locale;
    QRegularExpression shape;
};

const std::array<NumberLocale, 4>& numberLocales()
{
    static const std::array<NumberLocale, 4> all { NumberLocale(QLocale::c()),
        NumberLocale(QLocale(QLocale::German, QLocale::Germany)),
        NumberLocale(QLocale(QLocale::Arabic, QLocale::Egypt)),
        NumberLocale(QLocale(QLocale::Chinese, QLocale::China)) };
    return all;
}

void checkVersionNumber(const QString& text, const NumberLocale& numberLocale)
{
    const QLocale& locale = numberLocale.locale;
    const std::optional<double> value = lookups::parseVersionNumber(text, locale);
    const QRegularExpressionMatch match = numberLocale.shape.match(text);
    if (!match.hasMatch()) {
        FUZZ_CHECK(!value);
        return;
    }
    QString number = match.captured(1);
    number.replace(locale.decimalPoint(), QStringLiteral("."));
    const std::string plain = number.toStdString();
    errno = 0;
    const double expected = std::strtod(plain.c_str(), nullptr);
    if (errno != ERANGE) {
        FUZZ_CHECK(value && *value == expected);
    } else if (std::isinf(expected)) {
        FUZZ_CHECK(!value);
    } else {
        // Below the smallest normal number: either answer is fair, but never a large one.
        FUZZ_CHECK(!value || std::fabs(*value) < 1e-300);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const NumberLocale& locale = numberLocales()[data[0] % numberLocales().size()];
    const QString text = QString::fromUtf8(fuzz::bytesOf(data + 1, size - 1));
    checkInt32(text);
    checkVersionNumber(text, locale);
    return 0;
}
