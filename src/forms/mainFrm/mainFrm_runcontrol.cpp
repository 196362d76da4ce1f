// Starting, locking and stopping the window's own query run; the run itself is a QueryRun
// and the window only paints its answers (mainFrm_queryrun.cpp).

#include "mainFrm/mainFrm.h"

#include "sitewatch/sitewatch.h"
#include "ui_mainFrm.h"

#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>

namespace marovia::forms {
namespace {

const QString kQueryCaption = QStringLiteral("查   询");
const QString kStopCaption = QStringLiteral("停   止");

// For as long as it lives the window is locked for its run.
class RunLock {
public:
    explicit RunLock(TfrmMain* window)
        : window_(window)
    {
        window_->setRunLocked(true);
    }
    ~RunLock() { window_->setRunLocked(false); }
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

private:
    TfrmMain* window_;
};

} // namespace

QueryRunEnd TfrmMain::querySite(const QString& site)
{
    ui_->txtUrl->setEditText(site);
    return runQuery();
}

// Stops a batch of every listed site with it.
void TfrmMain::stopQuery()
{
    if (ownRun_)
        ownRun_->stop();
    siteWatch_->stopBatch();
}

void TfrmMain::setRunLocked(bool locked)
{
    ui_->txtUrl->setEnabled(!locked);
    ui_->btnQure->setText(locked ? kStopCaption : kQueryCaption);
    // The caption's spaces only widen it; a screen reader says the word.
    ui_->btnQure->setAccessibleName(QString(ui_->btnQure->text()).remove(QLatin1Char(' ')));
}

QueryRunEnd TfrmMain::runQuery()
{
    if (running_ || ownRun_)
        return QueryRunEnd::Rejected;
    showRunNote(QString());
    clearedBeforeRun_ = clearShownAnswers();
    run::QueryRun run(context_.settings, context_.dataFolder, ui_->txtUrl->currentText(), siteBoxList(),
        context_.now, context_.services.processMessages);
    if (!run.siteIsValid()) {
        showRejectedSite();
        return QueryRunEnd::Rejected;
    }
    const RunLock lock(this);
    ownRun_ = &run;
    const auto notRunning = qScopeGuard([this, &run] {
        ownRun_ = nullptr;
        running_ = false;
        answers_ = run.answers();
    });
    return run.run(*this);
}

} // namespace marovia::forms
