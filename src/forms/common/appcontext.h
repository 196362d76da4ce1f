#pragma once
// What every window is given at creation: the fixed settings, the data folder,
// the clock, where the daily schedule is kept and the services the windows ask of the
// system. It lives as long as the program.

#include "alerts/alertsettings.h"
#include "common/appservices.h"
#include "data/datafolder.h"
#include "settings/settings.h"
#include "watch/schedule.h"

#include <QDateTime>

#include <functional>

namespace marovia::lookups {
class SourcesInUse;
}

namespace marovia::forms {

struct AppContext {
    Settings settings;
    data::DataFolder dataFolder;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    QString schedulePath = watch::ScheduleStore::defaultPath();
    watch::DailyScheduler::Intervals scheduleIntervals {};
    AppServices services {};
    alerts::AlertServices alerts {};
    // The sources the settings hold and the "数据源…" window changes; none: the window is not made.
    lookups::SourcesInUse* sources = nullptr;
};

} // namespace marovia::forms
