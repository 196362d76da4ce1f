#include "data/historyrun.h"

#include "data/recordline.h"

#include <QLocale>

#include <vector>

namespace marovia::data {

const std::array<QString, kEngineCount>& engineNames()
{
    static const std::array<QString, kEngineCount> names { QStringLiteral("百度"), QStringLiteral("谷歌"),
        QStringLiteral("雅虎"), QStringLiteral("搜狗"), QStringLiteral("搜搜"), QStringLiteral("有道"),
        QStringLiteral("必应") };
    return names;
}

const std::array<QString, kRankCount>& rankNames()
{
    static const std::array<QString, kRankCount> names { QStringLiteral("PageRank"),
        QStringLiteral("SogouRank"), QStringLiteral("AlexaRank"), QStringLiteral("ChinaRank") };
    return names;
}

// The first number in the text; commas between its digits are thousands separators.
std::optional<double> readValue(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && !text[start].isDigit())
        ++start;
    if (start == text.size())
        return std::nullopt;
    QString digits;
    bool point = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool digitFollows = i + 1 < text.size() && text[i + 1].isDigit();
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
        else if (c == u',' && digitFollows && !point)
            continue;
        else if (c == u'.' && digitFollows && !point) {
            point = true;
            digits += c;
        } else
            break;
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

namespace {

struct DateForm {
    QLocale locale;
    QString dateTime;
    QString date;
};

// Long time formats name the time zone; the record line's time does not.
QString timeWithoutZone(const QLocale& locale, QLocale::FormatType type)
{
    QString format = locale.timeFormat(type);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

// The user's own forms first: where day and month could swap, theirs decides.
const std::vector<DateForm>& dateForms()
{
    static const std::vector<DateForm> forms = [] {
        std::vector<DateForm> result;
        const QList<QLocale> locales { QLocale::system(), QLocale(QLocale::Chinese, QLocale::China),
            QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
            QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::German, QLocale::Germany),
            QLocale(QLocale::French, QLocale::France), QLocale(QLocale::Japanese, QLocale::Japan),
            QLocale(QLocale::Chinese, QLocale::Taiwan), QLocale(QLocale::Russian, QLocale::Russia) };
        for (const QLocale& locale : locales) {
            const QString date = locale.dateFormat(QLocale::ShortFormat);
            for (const QLocale::FormatType type : { QLocale::LongFormat, QLocale::ShortFormat })
                result.push_back({ locale, date + QLatin1Char(' ') + timeWithoutZone(locale, type), date });
        }
        result.push_back(
            { QLocale::c(), QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd") });
        return result;
    }();
    return forms;
}

// Two-digit years read as the 1900s; this program's runs lie in this century.
QDateTime inThisCentury(QDateTime moment)
{
    if (moment.date().year() < 1970)
        moment = moment.addYears(100);
    return moment;
}

} // namespace

std::optional<QDateTime> readQueryTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const bool dateAlone = !trimmed.contains(QLatin1Char(':'));
    for (const DateForm& form : dateForms()) {
        if (dateAlone) {
            const QDate date = form.locale.toDate(trimmed, form.date);
            if (date.isValid())
                return inThisCentury(QDateTime(date, QTime(0, 0)));
        } else {
            const QDateTime moment = form.locale.toDateTime(trimmed, form.dateTime);
            if (moment.isValid())
                return inThisCentury(moment);
        }
    }
    return std::nullopt;
}

namespace {
Reading reading(const QString& text)
{
    return { text, readValue(text) };
}
} // namespace

HistoryRun readHistoryRun(const QString& line)
{
    const QStringList fields = splitRecordLine(line);
    const auto field = [&fields](int index) { return index < fields.size() ? fields[index] : QString(); };
    HistoryRun run;
    for (int engine = 0; engine < kEngineCount; ++engine) {
        const QString pair = field(engine);
        const qsizetype slash = pair.indexOf(QLatin1Char('/'));
        run.pages[static_cast<std::size_t>(engine)] = reading(slash < 0 ? pair : pair.left(slash));
        run.links[static_cast<std::size_t>(engine)] = reading(slash < 0 ? QString() : pair.mid(slash + 1));
    }
    for (int rank = 0; rank < kRankCount; ++rank)
        run.ranks[static_cast<std::size_t>(rank)] = reading(field(kEngineCount + rank));
    run.timeText = field(kRecordFieldCount - 1);
    run.time = readQueryTime(run.timeText);
    return run;
}

QList<HistoryRun> readHistoryRuns(const QStringList& lines)
{
    QList<HistoryRun> runs;
    runs.reserve(lines.size());
    for (const QString& line : lines)
        runs.append(readHistoryRun(line));
    return runs;
}

} // namespace marovia::data
