/*
 * Cuts a marked span out of a page, then cleans it by deleting or replacing literals, trimming its
 * ends or reading it as a number. The functions share no state and return new values, so callers
 * chain them in the order they need. A missing marker comes back as an empty string and an
 * unusable number as nullopt.
 */
#include "lookups/scrape.h"

#include <limits>

namespace marovia::lookups {

QString spanBetween(QStringView text, QStringView opening, QStringView closing)
{
    const qsizetype start = text.indexOf(opening);
    if (start < 0)
        return {};
    // Searching from behind the opening keeps the two literals from overlapping: "ab" and "ba"
    // find no span in "aba".
    const qsizetype end = text.indexOf(closing, start + opening.size());
    if (end < 0)
        return {};
    return text.sliced(start, end + closing.size() - start).toString();
}

QString removeLiterals(QString text, std::span<const QStringView> literals)
{
    for (QStringView literal : literals) {
        if (!literal.isEmpty())
            text.remove(literal.toString(), Qt::CaseSensitive);
    }
    return text;
}

QString replaceAll(const QString& text, QStringView from, QStringView to)
{
    // An empty literal would match without moving done forward, and the loop below would never
    // end.
    if (from.isEmpty())
        return text;
    QString result;
    result.reserve(
        text.size() + (to.size() > from.size() ? text.count(from) * (to.size() - from.size()) : 0));
    qsizetype done = 0;
    for (qsizetype at = text.indexOf(from); at >= 0; at = text.indexOf(from, done)) {
        result.append(QStringView(text).mid(done, at - done)).append(to);
        done = at + from.size();
    }
    result.append(QStringView(text).mid(done));
    return result;
}

QString trimControlAndBlank(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

std::optional<qint32> parseInt32(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    // The negative limit is one larger, so -2147483648 passes and 2147483648 does not. Checking
    // after each digit keeps value far inside 64 bits.
    const qint64 limit
        = negative ? -qint64(std::numeric_limits<qint32>::min()) : std::numeric_limits<qint32>::max();
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return qint32(negative ? -value : value);
}

} // namespace marovia::lookups
