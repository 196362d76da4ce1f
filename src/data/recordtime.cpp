/*
 * Writes a run's moment as the locale's short date and long time, and reads such texts back,
 * trying other forms too. Reading gives a list of candidates in order of preference: the exact
 * formats of the locale, then the bare numbers of the text in several date orders, then the C
 * locale's formats. readRecordTime takes the first, while datedInFileOrder uses the order of the
 * lines to choose among them. Writing and exact reading share timeFormat, so a change there also
 * changes which stored texts still match.
 */
#include "data/recordtime.h"

#include <QStringList>

#include <array>
#include <utility>

namespace marovia::data {

namespace {

// Where the format's first unquoted run of the letter stands, as [start, end).
std::pair<qsizetype, qsizetype> patternRun(const QString& format, QChar letter)
{
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('\'')) {
            // A doubled quote, which stands for a literal one, flips the state twice and so leaves
            // it as it was.
            quoted = !quoted;
        } else if (!quoted && format[i] == letter) {
            qsizetype end = i;
            while (end < format.size() && format[end] == letter)
                ++end;
            return { i, end };
        }
    }
    return { -1, -1 };
}

bool hasPatternLetter(const QString& format, QChar letter)
{
    return patternRun(format, letter).first >= 0;
}

// Qt's long time formats name the time zone; the record line's time does not. The
// token goes with the brackets around it and the separator before or after it, so no
// "()" or trailing comma is left behind.
QString withoutZone(const QString& format)
{
    const auto [start, end] = patternRun(format, QLatin1Char('t'));
    if (start < 0)
        return format;
    QString before = format.left(start);
    QString after = format.mid(end);
    // Blanks go first so that brackets are found even when they are set off from the token. With
    // "HH:mm:ss (t)" both brackets and then the blank before them go, leaving "HH:mm:ss".
    while (before.endsWith(QLatin1Char(' ')))
        before.chop(1);
    while (after.startsWith(QLatin1Char(' ')))
        after.remove(0, 1);
    const bool bracketed = (before.endsWith(QLatin1Char('(')) && after.startsWith(QLatin1Char(')')))
        || (before.endsWith(QLatin1Char('[')) && after.startsWith(QLatin1Char(']')));
    if (bracketed) {
        before.chop(1);
        after.remove(0, 1);
    }
    const auto separator = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char(','); };
    while (!before.isEmpty() && separator(before.back()))
        before.chop(1);
    while (!after.isEmpty() && separator(after.front()))
        after.remove(0, 1);
    if (before.isEmpty() || after.isEmpty())
        return before + after;
    return before + QLatin1Char(' ') + after;
}

// "B" (a day period) is no letter of Qt's: it would stand in the text as itself.
QString withKnownDayPeriod(QString format)
{
    const auto [start, end] = patternRun(format, QLatin1Char('B'));
    if (start < 0)
        return format;
    const bool twelveHour = hasPatternLetter(format, QLatin1Char('h'));
    const bool marked
        = hasPatternLetter(format, QLatin1Char('a')) || hasPatternLetter(format, QLatin1Char('A'));
    // A 12-hour format without a mark would not tell morning from afternoon, so B becomes Qt's AP
    // there; in a 24-hour format, or beside an existing mark, it is dropped.
    return format.replace(start, end - start, twelveHour && !marked ? QStringLiteral("AP") : QString());
}

QString timeFormat(const QLocale& locale)
{
    return withKnownDayPeriod(withoutZone(locale.timeFormat(QLocale::LongFormat)));
}

bool atMidnight(const QTime& time)
{
    return time.hour() == 0 && time.minute() == 0 && time.second() == 0;
}

// Qt reads a two-digit year as one of the 1900s; this program's runs lie in this century.
QDateTime inThisCentury(QDateTime moment, const QString& format)
{
    // 24 read through "yy" arrives as 1924 and becomes 2024; a four-digit year is left alone.
    if (moment.isValid() && !format.contains(QLatin1String("yyyy")))
        moment = moment.addYears(100);
    return moment;
}

// One run of digits. Its bounds count UTF-16 units, so they can be used to cut the text, and
// digits includes leading zeros, which tells "05" from "5".
struct NumberRun {
    qsizetype start;
    qsizetype end;
    int digits;
    int value;
};

// Runs of decimal digits of any script, those beyond the first plane included; none
// longer than four digits counts.
QList<NumberRun> numberRuns(const QString& text)
{
    QList<NumberRun> runs;
    bool inRun = false;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype at = i;
        char32_t c = text[i++].unicode();
        // A digit outside the first plane takes two UTF-16 units, so both are consumed and the
        // run's end lands after the pair.
        if (QChar::isHighSurrogate(c) && i < text.size() && text[i].isLowSurrogate())
            c = QChar::surrogateToUcs4(text[at], text[i++]);
        if (!QChar::isDigit(c)) {
            inRun = false;
            continue;
        }
        if (!inRun)
            runs.append({ at, at, 0, 0 });
        inRun = true;
        NumberRun& run = runs.last();
        // The value stops growing after five digits, which keeps a long run from overflowing the
        // int; digits counts on, so dateIn and timeIn can reject the run by its length.
        if (run.digits < 5)
            run.value = run.value * 10 + QChar::digitValue(c);
        ++run.digits;
        run.end = i;
    }
    return runs;
}

enum class DateOrder { YearMonthDay, MonthDayYear, DayMonthYear };

// The order the locale writes its short date in; the year never comes between.
DateOrder localeOrder(const QString& format)
{
    const qsizetype year = patternRun(format, QLatin1Char('y')).first;
    const qsizetype month = patternRun(format, QLatin1Char('M')).first;
    const qsizetype day = patternRun(format, QLatin1Char('d')).first;
    if (year >= 0 && year < month && year < day)
        return DateOrder::YearMonthDay;
    return month >= 0 && month < day ? DateOrder::MonthDayYear : DateOrder::DayMonthYear;
}

QList<DateOrder> dateOrders(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const bool monthFirst
        = patternRun(format, QLatin1Char('M')).first < patternRun(format, QLatin1Char('d')).first;
    // The locale's own order leads, then year first, then the other two by the locale's month-day
    // preference. For "M/d/yy" this gives month-day-year, year-month-day and day-month-year once
    // repeats are dropped.
    QList<DateOrder> orders { localeOrder(format), DateOrder::YearMonthDay };
    if (monthFirst)
        orders << DateOrder::MonthDayYear << DateOrder::DayMonthYear;
    else
        orders << DateOrder::DayMonthYear << DateOrder::MonthDayYear;
    QList<DateOrder> unique;
    for (const DateOrder order : orders) {
        if (!unique.contains(order))
            unique << order;
    }
    return unique;
}

QDate dateIn(const std::array<NumberRun, 3>& parts, DateOrder order)
{
    const auto [year, month, day] = [&] {
        switch (order) {
        case DateOrder::YearMonthDay:
            return std::array<NumberRun, 3> { parts[0], parts[1], parts[2] };
        case DateOrder::MonthDayYear:
            return std::array<NumberRun, 3> { parts[2], parts[0], parts[1] };
        case DateOrder::DayMonthYear:
            break;
        }
        return std::array<NumberRun, 3> { parts[2], parts[1], parts[0] };
    }();
    // The digit counts rule out orders that do not fit: in "2024/5/3" the four-digit first number
    // can only be the year, while "03/04/05" passes in all three orders.
    if ((year.digits != 2 && year.digits != 4) || month.digits > 2 || day.digits > 2)
        return {};
    return QDate(year.digits == 2 ? 2000 + year.value : year.value, month.value, day.value);
}

// Morning and afternoon as the locale, English and the East Asian locales write them.
int dayPeriodIn(const QString& text, const QLocale& locale)
{
    const QString lower = text.toLower();
    const QStringList morning { locale.amText().toLower(), QStringLiteral("am"), QStringLiteral("a.m."),
        QStringLiteral("上午"), QStringLiteral("午前"), QStringLiteral("오전") };
    const QStringList afternoon { locale.pmText().toLower(), QStringLiteral("pm"), QStringLiteral("p.m."),
        QStringLiteral("下午"), QStringLiteral("午後"), QStringLiteral("오후") };
    const auto found = [&lower](const QStringList& marks) {
        for (const QString& mark : marks) {
            // An empty mark is skipped, since every text contains the empty string and would match
            // it.
            if (!mark.isEmpty() && lower.contains(mark))
                return true;
        }
        return false;
    };
    if (found(afternoon))
        return 12;
    return found(morning) ? 0 : -1;
}

QTime timeIn(const QList<NumberRun>& runs, const QString& rest, const QLocale& locale)
{
    if (runs[3].digits > 2 || runs[4].digits > 2 || (runs.size() > 5 && runs[5].digits > 2))
        return {};
    int hour = runs[3].value;
    const int period = dayPeriodIn(rest, locale);
    // 12 wraps to 0 before the period is added: 12 am gives 0, 12 pm gives 12 and 3 pm gives 15.
    // An hour of 13 or more is already in 24-hour form and stays.
    if (period >= 0 && hour >= 1 && hour <= 12)
        hour = hour % 12 + period;
    return QTime(hour, runs[4].value, runs.size() > 5 ? runs[5].value : 0);
}

// The numbers of the text: three for a date alone, five or six with the time.
QList<QDateTime> numericReadings(const QString& text, const QLocale& locale)
{
    const QList<NumberRun> runs = numberRuns(text);
    // timeIn reads runs[3] and runs[4] without a check of its own, so the count must be tested
    // first. Four numbers, an hour without minutes, give no reading.
    if (runs.size() != 3 && runs.size() != 5 && runs.size() != 6)
        return {};
    QTime time(0, 0);
    if (runs.size() > 3) {
        time = timeIn(runs, text.mid(runs[2].end), locale);
        if (!time.isValid())
            return {};
    }
    QList<QDateTime> readings;
    for (const DateOrder order : dateOrders(locale)) {
        const QDate date = dateIn({ runs[0], runs[1], runs[2] }, order);
        if (date.isValid())
            readings << QDateTime(date, time);
    }
    return readings;
}

} // namespace

QString recordTimeFormat(const QLocale& locale)
{
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + timeFormat(locale);
}

QString recordTimeText(const QDateTime& moment, const QLocale& locale)
{
    QString text = locale.toString(moment.date(), QLocale::ShortFormat);
    // recordTimeReadings takes a date alone as midnight, so leaving the time out here loses no
    // more than a fraction of a second.
    if (!atMidnight(moment.time()))
        text += QLatin1Char(' ') + locale.toString(moment.time(), timeFormat(locale));
    return text;
}

QList<QDateTime> recordTimeReadings(const QString& text, const QLocale& locale)
{
    QList<QDateTime> readings;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return readings;
    const auto add = [&readings](const QDateTime& moment) {
        // Several forms can give the same moment; it keeps the first place it got, and with it its
        // rank.
        if (moment.isValid() && !readings.contains(moment))
            readings << moment;
    };
    for (const QLocale& form : { locale, QLocale::c() }) {
        const QString both = recordTimeFormat(form);
        add(inThisCentury(form.toDateTime(trimmed, both), both));
        const QString date = form.dateFormat(QLocale::ShortFormat);
        add(inThisCentury(QDateTime(form.toDate(trimmed, date), QTime(0, 0)), date));
        if (form == locale)
            for (const QDateTime& moment : numericReadings(trimmed, locale))
                add(moment);
    }
    return readings;
}

std::optional<QDateTime> readRecordTime(const QString& text, const QLocale& locale)
{
    const QList<QDateTime> readings = recordTimeReadings(text, locale);
    if (readings.isEmpty())
        return std::nullopt;
    return readings.first();
}

QList<std::optional<QDateTime>> datedInFileOrder(const QList<QList<QDateTime>>& readings)
{
    QList<std::optional<QDateTime>> moments;
    moments.reserve(readings.size());
    std::optional<QDateTime> last;
    for (const QList<QDateTime>& candidates : readings) {
        std::optional<QDateTime> chosen;
        for (const QDateTime& moment : candidates) {
            // After a line dated 1 April 2024, "03/04/2024" with the readings 4 March and 3 April
            // becomes 3 April. Equal moments are allowed, as two lines can be written within one
            // second.
            if (!last || moment >= *last) {
                chosen = moment;
                break;
            }
        }
        // An undated line leaves the last moment alone, so the next line is compared with the
        // latest one that got a date.
        if (chosen)
            last = chosen;
        moments << chosen;
    }
    return moments;
}

} // namespace marovia::data
