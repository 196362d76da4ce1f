#pragma once
// The daily schedule of the batch: off, or every day at a time. It lives in a file of
// its own in the user's configuration folder, written only once the user sets a
// schedule; beside the time it keeps when the batch last started on its own.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

#include <functional>

namespace marovia::watch {

struct DailySchedule {
    QTime at; // invalid: off
    bool isOn() const { return at.isValid(); }
};

class ScheduleStore {
public:
    // path: the schedule's file; defaultPath() is the one in the user's configuration folder.
    explicit ScheduleStore(QString path);
    static QString defaultPath();

    DailySchedule schedule() const;
    QDateTime lastRun() const; // invalid when it never ran; kept with its offset from UTC

    // Turning the schedule off removes the file. Setting a time counts as a run now, so
    // the first batch comes at the next occurrence of that time.
    void setSchedule(const DailySchedule& schedule, const QDateTime& now);
    void setLastRun(const QDateTime& moment);

private:
    QString path_;
};

// The latest moment at or before now at which the schedule falls due.
QDateTime latestSlot(const DailySchedule& schedule, const QDateTime& now);

// Due when a slot has passed since the last run: a batch missed for several days
// runs once. A last run later than now counts as now.
bool isDue(const DailySchedule& schedule, const QDateTime& lastRun, const QDateTime& now);

// Looks at the clock a while after start and then at regular intervals, so a time
// passed while the program was not running or the computer slept is caught up at the
// next look. A batch that cannot start while another run goes is tried at the next
// look; the run is counted as it starts, so a look during the batch starts no other.
class DailyScheduler : public QObject {
public:
    struct Intervals {
        int firstCheckMs = 60 * 1000;
        int checkMs = 30 * 1000;
    };

    DailyScheduler(ScheduleStore& store, std::function<QDateTime()> now, std::function<bool()> busy,
        std::function<void()> runBatch, Intervals intervals, QObject* parent = nullptr);

    // Starts the looks; the first after firstCheckMs.
    void start();
    // One look at the clock; starts the batch when it is due.
    void check();

private:
    ScheduleStore& store_;
    std::function<QDateTime()> now_;
    std::function<bool()> busy_;
    std::function<void()> runBatch_;
    Intervals intervals_;
    QTimer timer_;
};

} // namespace marovia::watch
