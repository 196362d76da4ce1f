#pragma once
// The main window: site box, query button, result grid, the four rank displays and the
// toolbar that opens the side windows.

#include "common/appcontext.h"
#include "common/skinwindow.h"

#include "data/recordline.h"
#include "lookups/outcome.h"
#include "net/cancellation.h"
#include "run/queryrun.h"

#include <QStringList>

#include <memory>

class QLabel;

namespace Ui {
class TfrmMain;
}

namespace marovia::forms {

class FocusReasonLine;
class ProgramTray;
class SiteWatch;

using QueryRunEnd = run::QueryRunEnd;
using RunAnswers = run::RunAnswers;

// Paints each answer of its query run the moment it arrives.
class TfrmMain : public SkinWindow, public run::QueryRunSink {
    Q_OBJECT
public:
    explicit TfrmMain(const AppContext& context, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The result grid's first column width and its fixed texts.
    void layoutGrid();

    // Creation and activation.
    void FormCreate();
    void FormActivate();
    void FormCloseQuery(bool& CanClose);

    // The query run and its record line. During a run the query button stops it.
    void btnQureClick();
    // The whole query run of the site box's text, as the button starts it.
    QueryRunEnd runQuery();
    // Puts the site into the site box as if typed, then runs the query.
    QueryRunEnd querySite(const QString& site);
    // Abandons the waiting fetch of the running query; nothing when no run is going.
    void stopQuery();
    void SaveToFile(const QString& pageRank);
    bool isQueryRunning() const { return running_; }
    const RunAnswers& runAnswers() const { return answers_; }
    // The site box's list: the sites list as last loaded.
    QStringList siteBoxList() const;
    // During a run, and between the sites of a batch, the site box is disabled and the
    // query button reads "停   止".
    void setRunLocked(bool locked);
    // True once 退出程序 was chosen (or a close without a tray): nothing fetches any more.
    bool isQuitting() const { return everyFetch_.isCancelled(); }
    // True from a close request until its update check has ended.
    bool isCheckingForUpdate() const { return updateChecks_ > 0; }

    // Toolbar, grid and tray.
    void btnSiteClick();
    void bsSkinSpeedButton1Click();
    void bsSkinSpeedButton2Click();
    void bsSkinSpeedButton3Click();
    void bsSkinSpeedButton4Click();
    void bsSkinSpeedButton5Click();
    void StringGDDblClick();
    void N6Click();
    void N7Click();
    void N8Click();
    void N9Click();
    void N10Click();
    void N11Click();
    void N12Click();
    void bsTrayIconDblClick();

    // What other classes ask of the window, each the handler of the same action.
    // Brings the window back in its normal state, as "打开工具" does.
    void bringBack() { N6Click(); }
    // Loads the site box's list afresh, as each activation does.
    void reloadSiteList() { FormActivate(); }
    // "查询全部站点".
    void queryAllSites() { N11Click(); }
    // Shows the history window at the site (none selected for an empty one).
    void showHistoryAt(const QString& site);

    // Where no system tray exists a close request ends the program; tests may say otherwise.
    void setTrayAvailable(bool available) { trayAvailable_ = available; }
    bool hasTray() const { return trayAvailable_; }
    // The batch of every listed site and its daily schedule.
    SiteWatch* siteWatch() const { return siteWatch_; }

signals:
    // The program is ending: the one-copy guard may let a new start in.
    void quitting();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void connectHandlers();
    void createTray();
    void placeNearScreenCorner();
    void prepareDataFolder();
    void clearResults();
    bool clearShownAnswers();
    void showRejectedSite();
    void showDefaultSite();
    void runStarted(const QString& site) override;
    void countAnswered(int index, const lookups::Outcome<QString>& answer) override;
    void pageRankAnswered(const lookups::Outcome<qint32>& answer) override;
    void sogouRatingAnswered(const lookups::Outcome<qint32>& answer) override;
    void alexaRankAnswered(const lookups::Outcome<QString>& answer) override;
    void chinaRankAnswered(const lookups::Outcome<QString>& answer) override;
    void runEnded(QueryRunEnd end) override;
    void showRankText(QLabel* label, const lookups::Outcome<QString>& answer);
    void showRunNote(const QString& note);
    void makeRoomForFocusReason(bool shown);
    QString sitePageAddress(const QString& site) const;
    void startBrowser(const QString& address);
    void checkForUpdate();
    void showWindow(QWidget* window);

    const AppContext& context_;
    std::unique_ptr<Ui::TfrmMain> ui_;
    bool running_ = false;
    run::QueryRun* ownRun_ = nullptr; // started by the button
    bool clearedBeforeRun_ = false; // the answers cleared before the site was checked are yet to be painted
    // Quitting raises it: every fetch of the program ends at once.
    net::EveryFetchCancellation everyFetch_;
    RunAnswers answers_;
    ProgramTray* tray_ = nullptr;
    bool trayAvailable_ = false;
    int updateChecks_ = 0;
    SiteWatch* siteWatch_ = nullptr;
    FocusReasonLine* focusReason_ = nullptr;
};

extern TfrmMain* frmMain;

} // namespace marovia::forms
