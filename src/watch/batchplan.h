#pragma once
// Which entries of the sites list a batch queries, and the pause between two of them.

#include "settings/settings.h"

#include <QRandomGenerator>
#include <QStringList>

namespace marovia::watch {

struct BatchPlan {
    QStringList sites; // in list order, each once
    QStringList skipped; // entries that are no domain name, in list order, each once
};

// Empty entries are passed over without being named.
BatchPlan planBatch(const QStringList& sitesList);

// A fresh pause drawn between the settings' bounds, in milliseconds.
int politePauseMs(const Settings& settings, QRandomGenerator& random);

} // namespace marovia::watch
