#include "sitewatch/sitewatch.h"

#include "alerts/movemessage.h"
#include "common/errorbox.h"
#include "mainFrm/mainFrm.h"
#include "sitewatch/alerts.h"
#include "sitewatch/batchsummary.h"
#include "sitewatch/schedule.h"

#include <QScopeGuard>
#include <QSystemTrayIcon>

namespace marovia::forms {
namespace {

const QString kTrayToolTip = QStringLiteral("Marovia");

} // namespace

SiteWatch::SiteWatch(const AppContext& context, TfrmMain* window, QSystemTrayIcon* tray)
    : QObject(window)
    , context_(context)
    , window_(window)
    , tray_(tray)
    , store_(context.schedulePath)
    , scheduler_(
          store_, context.now, [this] { return isBusy(); },
          [this] { runReportingErrors(context_.services, [this] { queryAllSites(); }); },
          context.scheduleIntervals)
    , batch_(
          context.settings, context.dataFolder, [this](const QString& site) { return querySite(site); },
          [this](int place, int total, const QString& site) { showProgress(place, total, site); })
    , alertSettings_(context.alerts.settingsPath)
{
    connect(tray_, &QSystemTrayIcon::messageClicked, this,
        [this] { runReportingErrors(context_.services, [this] { openHistoryAtFirstMove(); }); });
    scheduler_.start();
}

SiteWatch::~SiteWatch() = default;

TfrmSchedule* SiteWatch::scheduleDialog()
{
    if (!scheduleDialog_)
        scheduleDialog_ = new TfrmSchedule(context_, store_, window_);
    return scheduleDialog_;
}

TfrmAlerts* SiteWatch::alertsDialog()
{
    if (!alertsDialog_) {
        const alerts::SendOptions& sending = context_.alerts.sending;
        alertsDialog_ = new TfrmAlerts(
            context_.services, *context_.alerts.keyring, alertSettings_,
            [&sending](const alerts::Webhook& webhook, const alerts::AlertContent& content) {
                return alerts::sendAlert(webhook, content, sending);
            },
            window_);
    }
    return alertsDialog_;
}

TfrmBatchSummary* SiteWatch::summaryWindow()
{
    if (!summaryWindow_)
        summaryWindow_ = new TfrmBatchSummary(
            [this] { runReportingErrors(context_.services, [this] { openHistoryAtFirstMove(); }); }, window_);
    return summaryWindow_;
}

bool SiteWatch::isBusy() const
{
    return batch_.isRunning() || sendingAlert_ || window_->isQueryRunning();
}

void SiteWatch::queryAllSites()
{
    if (quitting_)
        return;
    window_->bringBack();
    if (isBusy())
        return;
    // The saving of each run looks at the site box's list, so it holds the list as saved now.
    window_->reloadSiteList();
    showBatchLock(true);
    const auto unlock = qScopeGuard([this] { showBatchLock(false); });
    summary_ = batch_.run(watch::planBatch(window_->siteBoxList()));
    batchRan_ = true;
    alert_.reset();
    if (quitting_)
        return;
    sendAlert();
    showSummary();
}

// The keyring is asked only when something moved and the alerts were set up.
void SiteWatch::sendAlert()
{
    if (summary_.moved.isEmpty() || !alertSettings_.isKept())
        return;
    // The keyring and the send wait with the windows working: no batch starts meanwhile.
    sendingAlert_ = true;
    const auto sent = qScopeGuard([this] { sendingAlert_ = false; });
    const alerts::AlertTarget target = alerts::keyringTarget(alertSettings_.load(), *context_.alerts.keyring);
    alert_ = alerts::alertBatchMoves(target, alerts::batchMoves(summary_), context_.alerts.sending);
}

QString SiteWatch::summaryText() const
{
    QString text = watch::summaryText(summary_);
    if (const QString line = alerts::outcomeLine(alert_); !line.isEmpty())
        text += QLatin1Char('\n') + line;
    return text;
}

void SiteWatch::quit()
{
    quitting_ = true;
    batch_.stop();
}

void SiteWatch::stopBatch()
{
    if (siteRun_)
        siteRun_->stop();
    batch_.stop();
}

// The run shows in the main window while that is shown. A record line that cannot be
// written is reported as for a typed run, and the batch goes on with the next site.
watch::SiteRun SiteWatch::querySite(const QString& site)
{
    run::QueryRun siteRun(context_.settings, context_.dataFolder, site, window_->siteBoxList(), context_.now,
        context_.services.processMessages);
    siteRun.setSuspensions(&batch_.suspensions());
    siteRun_ = &siteRun;
    const auto ended = qScopeGuard([this] { siteRun_ = nullptr; });
    run::QueryRunSink unseen;
    run::QueryRunEnd end = run::QueryRunEnd::AllFailed;
    try {
        end = siteRun.run(window_->isVisible() ? *window_ : unseen);
    } catch (...) {
        reportException(context_.services, std::current_exception());
    }
    // A run in which every lookup failed records nothing, so nothing can have moved.
    const bool completed = end == run::QueryRunEnd::Finished || end == run::QueryRunEnd::AllFailed;
    return { completed, siteRun.recorded(), end == run::QueryRunEnd::AllFailed };
}

void SiteWatch::showProgress(int place, int total, const QString& site)
{
    const QString progress = QStringLiteral("%1/%2 %3").arg(place).arg(total).arg(site);
    window_->captionBar()->setTitle(progress);
    // Where the icon is not shown (no system tray) nobody sees its tooltip.
    if (tray_->isVisible())
        tray_->setToolTip(kTrayToolTip + QLatin1Char('\n') + progress);
}

// Between two sites the button stops the batch, as it stops a run.
void SiteWatch::showBatchLock(bool locked)
{
    window_->setRunLocked(locked);
    if (!locked) {
        window_->captionBar()->setTitle(window_->windowTitle());
        tray_->setToolTip(kTrayToolTip);
    }
}

void SiteWatch::showSummary()
{
    const QString text = summaryText();
    if (window_->hasTray())
        tray_->showMessage(QStringLiteral("查询全部站点"), text, QSystemTrayIcon::Information);
    else
        summaryWindow()->showSummary(text);
}

void SiteWatch::showLastSummary()
{
    summaryWindow()->showSummary(batchRan_ ? summaryText() : QStringLiteral("还没有批量查询。"));
}

void SiteWatch::openHistoryAtFirstMove()
{
    window_->showHistoryAt(summary_.moved.value(0));
}

void SiteWatch::showScheduleDialog()
{
    bringToFront(scheduleDialog());
}

void SiteWatch::showAlertsDialog()
{
    bringToFront(alertsDialog());
}

} // namespace marovia::forms
