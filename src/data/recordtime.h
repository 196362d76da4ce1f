#pragma once
// The query time of a record line: the user's short date, then a blank and the long
// time without its time zone, unless the moment lies in the first second after midnight.
// Written here and read back here.

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace marovia::data {

// The pattern the time is written in under the locale: its short date, a blank and its
// long time without the time zone. A day-period letter Qt does not know ("B") becomes
// Qt's own morning/afternoon marker, so a twelve-hour time stays readable.
QString recordTimeFormat(const QLocale& locale);

QString recordTimeText(const QDateTime& moment, const QLocale& locale);

// Every reading of a written time, the likeliest first: the locale's own pattern, then
// numbers in the order year-month-day, then month-day-year and day-month-year (month
// first before day first where the locale puts the month first), with one- or two-digit
// day, month and hour and two- or four-digit years. Date and time are tried before the
// date alone. The locale is the user's unless the program sets another.
QList<QDateTime> recordTimeReadings(const QString& text, const QLocale& locale = QLocale());

std::optional<QDateTime> readRecordTime(const QString& text, const QLocale& locale = QLocale());

// The moments of a file's lines, oldest first: lines are appended in time, so each takes
// its first reading not earlier than the line dated before it; a line none of whose
// readings fits is undated rather than drawn backwards.
QList<std::optional<QDateTime>> datedInFileOrder(const QList<QList<QDateTime>>& readings);

} // namespace marovia::data
