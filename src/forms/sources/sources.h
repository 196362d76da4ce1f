#pragma once
// The small window behind "数据源…": which built-in set the lookups use, whether the data
// folder's sources.json is used on top of it and what is wrong with it, the data folder
// itself, and whether answers are kept as snapshots.

#include "common/skinwindow.h"

#include <memory>

namespace Ui {
class TfrmSources;
}

namespace marovia::lookups {
struct LoadedSources;
class SourcesInUse;
} // namespace marovia::lookups

namespace marovia::forms {

struct AppServices;

class TfrmSources : public SkinWindow {
    Q_OBJECT
public:
    TfrmSources(const AppServices& services, lookups::SourcesInUse& sources, QWidget* parent = nullptr);
    ~TfrmSources() override;

    // Keeps the choices and reads sources.json again; closes unless the file has errors,
    // which then show.
    void btnApplyClick();
    void btnOpenFolderClick();

    QString fileStatusText() const;
    QString errorsText() const;

protected:
    // Each showing tells the choices and the state of the sources in use.
    void showEvent(QShowEvent* event) override;

private:
    void showLoaded(const lookups::LoadedSources& loaded);

    const AppServices& services_;
    lookups::SourcesInUse& sources_;
    std::unique_ptr<Ui::TfrmSources> ui;
};

// The program's one sources window; none until the start has made it.
extern TfrmSources* frmSources;

// What the start tells of the sources it loaded: a sources.json with errors gets one error
// box naming each problem and the built-in set the program goes on with.
void tellSourcesAtStart(const lookups::LoadedSources& loaded, const AppServices& services);

} // namespace marovia::forms
