#pragma once
// What every window is given at creation: the fixed settings, the data folder
// and the clock. It lives as long as the program.

#include "data/datafolder.h"
#include "settings/settings.h"

#include <QDateTime>

#include <functional>

namespace marovia::forms {

struct AppContext {
    Settings settings;
    data::DataFolder dataFolder;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

}  // namespace marovia::forms
