#pragma once
// Query runs outside any window, as the batch and the command line run them: a data
// folder of their own with the sites listed, every host on one server.

#include "data/datafolder.h"
#include "settings/settings.h"

#include <QStringList>
#include <QTemporaryDir>

namespace marovia::bench {

class RunFolder {
public:
    RunFolder(const QString& hostPort, QStringList listed);

    // One query run of the site with nothing shown, its record line appended; false unless
    // it finished with the answers the bench pages give.
    bool runSite(const QString& site) const;

    const Settings& settings() const { return settings_; }
    const data::DataFolder& folder() const { return folder_; }
    const QStringList& listed() const { return listed_; }

private:
    QTemporaryDir base_;
    Settings settings_;
    data::DataFolder folder_;
    QStringList listed_;
};

} // namespace marovia::bench
