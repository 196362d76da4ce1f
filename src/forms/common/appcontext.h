#pragma once
// What every window is given at creation: the fixed settings, the data folder,
// the clock and where the daily schedule is kept. It lives as long as the program.

#include "data/datafolder.h"
#include "settings/settings.h"
#include "watch/schedule.h"

#include <QDateTime>

#include <functional>

namespace marovia::forms {

struct AppContext {
    Settings settings;
    data::DataFolder dataFolder;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    QString schedulePath = watch::ScheduleStore::defaultPath();
    watch::DailyScheduler::Intervals scheduleIntervals {};
};

} // namespace marovia::forms
