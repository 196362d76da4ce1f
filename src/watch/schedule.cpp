/*
 * Keeps the daily time and the last run in an INI file, and starts the batch from a timer once the
 * latest scheduled moment lies after the last run. Due-ness is worked out afresh from the file and
 * the clock at each look, so a changed schedule needs no restart of the timer. The last run is
 * what stops one slot from starting two batches.
 */
#include "watch/schedule.h"

#include <QFile>
#include <QSettings>

#include <algorithm>

namespace marovia::watch {
namespace {

const QString kTimeKey = QStringLiteral("schedule/dailyAt");
const QString kLastRunKey = QStringLiteral("schedule/lastRun");
const QString kTimeFormat = QStringLiteral("HH:mm");

// With its offset from UTC, so a move across time zones or a changed zone keeps the moment.
QString momentText(const QDateTime& moment)
{
    return moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

ScheduleStore::ScheduleStore(QString path)
    : path_(std::move(path))
{
}

QString ScheduleStore::defaultPath()
{
    return QSettings(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Marovia"), QStringLiteral("schedule"))
        .fileName();
}

DailySchedule ScheduleStore::schedule() const
{
    if (!QFile::exists(path_))
        return {};
    const QSettings file(path_, QSettings::IniFormat);
    // A missing or malformed time parses to an invalid QTime, which means off.
    return { QTime::fromString(file.value(kTimeKey).toString(), kTimeFormat) };
}

QDateTime ScheduleStore::lastRun() const
{
    if (!QFile::exists(path_))
        return {};
    const QSettings file(path_, QSettings::IniFormat);
    return QDateTime::fromString(file.value(kLastRunKey).toString(), Qt::ISODate);
}

void ScheduleStore::setSchedule(const DailySchedule& schedule, const QDateTime& now)
{
    if (!schedule.isOn()) {
        // This forgets the last run too.
        QFile::remove(path_);
        return;
    }
    QSettings file(path_, QSettings::IniFormat);
    file.setValue(kTimeKey, schedule.at.toString(kTimeFormat));
    // Setting 09:00 at 10:00 puts the last run after today's slot, so nothing is due until 09:00
    // tomorrow.
    file.setValue(kLastRunKey, momentText(now));
}

void ScheduleStore::setLastRun(const QDateTime& moment)
{
    // Writing while the schedule is off would bring back the file that turning it off removed.
    if (!schedule().isOn())
        return;
    QSettings file(path_, QSettings::IniFormat);
    file.setValue(kLastRunKey, momentText(moment));
}

QDateTime latestSlot(const DailySchedule& schedule, const QDateTime& now)
{
    if (!schedule.isOn())
        return {};
    QDateTime slot(now.date(), schedule.at, now.timeSpec());
    // With 09:00 set, 08:00 gives yesterday's slot and 09:00 sharp already gives today's.
    if (slot > now)
        slot = QDateTime(now.date().addDays(-1), schedule.at, now.timeSpec());
    return slot;
}

bool isDue(const DailySchedule& schedule, const QDateTime& lastRun, const QDateTime& now)
{
    if (!schedule.isOn())
        return false;
    // Last run Monday 09:00, now Thursday 10:00: Thursday's slot is later, so one batch is due,
    // and the missed days add none.
    return !lastRun.isValid() || std::min(lastRun, now) < latestSlot(schedule, now);
}

DailyScheduler::DailyScheduler(ScheduleStore& store, std::function<QDateTime()> now,
    std::function<bool()> busy, std::function<void()> runBatch, Intervals intervals, QObject* parent)
    : QObject(parent)
    , store_(store)
    , now_(std::move(now))
    , busy_(std::move(busy))
    , runBatch_(std::move(runBatch))
    , intervals_(intervals)
{
    connect(&timer_, &QTimer::timeout, this, [this] {
        // The first tick came after firstCheckMs; from here on the timer repeats at checkMs.
        timer_.setInterval(intervals_.checkMs);
        check();
    });
}

void DailyScheduler::start()
{
    timer_.start(intervals_.firstCheckMs);
}

void DailyScheduler::check()
{
    const QDateTime now = now_();
    // A last run later than now (a clock put right) counts as now, so the next slot comes.
    if (store_.lastRun() > now)
        store_.setLastRun(now);
    if (!isDue(store_.schedule(), store_.lastRun(), now) || busy_())
        return;
    // Stored before the batch starts, so one that fails midway is not repeated until the next
    // slot.
    store_.setLastRun(now);
    runBatch_();
}

} // namespace marovia::watch
