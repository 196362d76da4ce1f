#pragma once
// `marovia batch`: the batch of every listed site without a window, as "查询全部站点"
// runs it (the polite pause, the record lines, the moves), or of one shard of the list,
// and the alert of its moves.

#include "alerts/alertsettings.h"
#include "cli/exitstatus.h"
#include "data/datafolder.h"
#include "settings/settings.h"
#include "watch/shard.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace marovia::cli {

struct BatchRequest {
    bool json = false; // one object per site on standard output, else the summary
    std::optional<watch::Shard> shard; // none: the whole list
};

// Where the batch's lines go, each the moment it is known.
struct BatchOutput {
    std::function<void(const QByteArray&)> out = [](const QByteArray&) {};
    std::function<void(const QString&)> error = [](const QString&) {}; // one line each
    // Before each site: its place from 1, the number of sites and the site.
    std::function<void(int place, int total, const QString& site)> progress = [](int, int, const QString&) {};
    // Handed, while the batch runs, what ends it after the site now running (whose run is
    // abandoned and records nothing), or at once during a pause; handed nothing after.
    std::function<void(std::function<void()> stop)> stopWith = [](std::function<void()>) {};
};

// The alert after a batch with moves. The target is asked for only then, so a batch
// without moves never asks the keyring.
struct BatchAlerts {
    std::function<alerts::AlertTarget()> target = [] { return alerts::AlertTarget {}; };
    alerts::SendOptions sending {};
};

// JSON: the object `query --json` writes of each site's run, with "moves": the values
// that moved against the newest run before the batch, [{"name", "before", "after"}].
// Without --json the batch's summary, and the alert's line when one was due. The exit
// status is that of the lookups, as for query; an entry of the list that is no domain
// name, or a record line that cannot be written, makes it 2.
ExitStatus runBatch(const Settings& settings, const data::DataFolder& folder, const BatchRequest& request,
    const std::function<QDateTime()>& now, const BatchOutput& output, const BatchAlerts& alerts = {});

// Standard error's progress for a site: "3/10 ab.test", or on a terminal a bar before it.
QString progressText(int place, int total, const QString& site, bool bar);

} // namespace marovia::cli
