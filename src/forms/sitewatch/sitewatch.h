#pragma once
// Watching the listed sites from the main window: "查询全部站点" runs the query run for
// each of them, the daily schedule starts it on its own, and a summary tells which
// sites moved.

#include "alerts/alertsender.h"
#include "alerts/alertsettings.h"
#include "common/appcontext.h"
#include "run/queryrun.h"
#include "watch/batchrun.h"
#include "watch/schedule.h"

#include <QObject>

class QSystemTrayIcon;

namespace marovia::forms {

class TfrmAlerts;
class TfrmBatchSummary;
class TfrmMain;
class TfrmSchedule;

class SiteWatch : public QObject {
    Q_OBJECT
public:
    SiteWatch(const AppContext& context, TfrmMain* window, QSystemTrayIcon* tray);
    ~SiteWatch() override;

    // Shows the main window and queries every listed site in turn; nothing when a run goes on.
    void queryAllSites();
    bool isBatchRunning() const { return batch_.isRunning(); }
    // Ends the batch and the run of the site being queried.
    void stopBatch();
    // The program is ending: a batch stops without its summary, and none starts.
    void quit();
    // A batch, its alert or a single query run goes on.
    bool isBusy() const;

    void showScheduleDialog();
    // "提醒…": where the alert of a batch's moves goes.
    void showAlertsDialog();
    watch::ScheduleStore& scheduleStore() { return store_; }
    watch::DailyScheduler& scheduler() { return scheduler_; }

    const watch::BatchSummary& lastSummary() const { return summary_; }
    // The last batch's alert: none when none was due.
    const std::optional<alerts::SendOutcome>& lastAlert() const { return alert_; }
    // The last batch's summary in its own window, wherever the tray message went.
    void showLastSummary();
    // Opens the history window at the first site that moved in the last batch.
    void openHistoryAtFirstMove();

    // Each made the first time it is needed.
    TfrmSchedule* scheduleDialog();
    TfrmBatchSummary* summaryWindow();
    TfrmAlerts* alertsDialog();

private:
    watch::SiteRun querySite(const QString& site);
    void showProgress(int place, int total, const QString& site);
    void showBatchLock(bool locked);
    void showSummary();
    // The summary with the alert's line.
    QString summaryText() const;
    void sendAlert();

    const AppContext& context_;
    TfrmMain* window_;
    QSystemTrayIcon* tray_;
    watch::ScheduleStore store_;
    watch::DailyScheduler scheduler_;
    watch::BatchRun batch_;
    watch::BatchSummary summary_;
    std::optional<alerts::SendOutcome> alert_;
    alerts::AlertSettingsStore alertSettings_;
    bool batchRan_ = false;
    TfrmSchedule* scheduleDialog_ = nullptr;
    TfrmBatchSummary* summaryWindow_ = nullptr;
    TfrmAlerts* alertsDialog_ = nullptr;
    bool quitting_ = false;
    bool sendingAlert_ = false;
    run::QueryRun* siteRun_ = nullptr; // the batch's, while it runs
};

} // namespace marovia::forms
