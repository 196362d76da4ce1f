/*
 * Fetches the version page, reads its whole text as one number and compares that with kOwnVersion.
 * The parser copies the text piece by piece into a plain C form, refusing what does not fit, and
 * leaves the conversion to Qt. An unreadable number and a failed fetch both end as "no update".
 */
#include "lookups/updatecheck.h"

#include "lookups/fallback.h"
#include "net/pagefetch.h"

#include <cmath>

namespace marovia::lookups {
namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Copies the digits at position into out and returns how many there were.
qsizetype takeDigits(const QString& text, qsizetype& position, QString& out)
{
    const qsizetype start = position;
    while (position < text.size() && isDigit(text.at(position)))
        out.append(text.at(position++));
    return position - start;
}

} // namespace

// With a decimal comma, " 1,45 " is trimmed to "1,45", rewritten as "1.45" and converted to 1.45.
std::optional<double> parseVersionNumber(const QString& text, const QLocale& locale)
{
    const QString separator = locale.decimalPoint();
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && text.at(i) == QLatin1Char(' '))
        ++i;
    while (end > i && text.at(end - 1) == QLatin1Char(' '))
        --end;
    const QString body = text.mid(i, end - i);

    // The number is rewritten in the C locale's form and converted there.
    QString plain;
    qsizetype at = 0;
    if (at < body.size() && (body.at(at) == QLatin1Char('+') || body.at(at) == QLatin1Char('-')))
        plain.append(body.at(at++));
    qsizetype digits = takeDigits(body, at, plain);
    // The separator is a string, so it is matched and skipped by its full length.
    if (!separator.isEmpty() && QStringView(body).mid(at).startsWith(separator)) {
        at += separator.size();
        plain.append(QLatin1Char('.'));
        digits += takeDigits(body, at, plain);
    }
    // Refuses an empty text, a lone sign or a lone separator.
    if (digits == 0)
        return std::nullopt;
    if (at < body.size() && (body.at(at) == QLatin1Char('e') || body.at(at) == QLatin1Char('E'))) {
        plain.append(QLatin1Char('e'));
        ++at;
        if (at < body.size() && (body.at(at) == QLatin1Char('+') || body.at(at) == QLatin1Char('-')))
            plain.append(body.at(at++));
        // An exponent mark needs digits after it: "1e" and "1e+" give nothing.
        if (takeDigits(body, at, plain) == 0)
            return std::nullopt;
    }
    // Whatever is left over spoils the number. Only blanks were trimmed, so a trailing line break
    // counts as left over too.
    if (at != body.size())
        return std::nullopt;

    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool updateAvailable(const Settings& settings, const QLocale& locale)
{
    try {
        net::FetchOptions options;
        options.sendUserAgent = true;
        options.readTimeoutMs = std::nullopt;
        options.followRedirects = false;
        options.decoding = net::Decoding::Declared;
        const QString body = net::fetchPage(settings.makerHost, QStringLiteral("/version.html"), options);
        const std::optional<double> newest = parseVersionNumber(body, locale);
        // The comparison is strict: a page that names 1.4 itself offers no update.
        return newest && *newest > kOwnVersion;
    } catch (...) {
        logFallback("updateAvailable", currentFailureReason());
        return false;
    }
}

} // namespace marovia::lookups
