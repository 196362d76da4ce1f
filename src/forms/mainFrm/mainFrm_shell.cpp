// The frame around the site report: placement, the data folder at start-up, the
// site box's reload on activation, the toolbar, the tray icon and its menu.

#include "mainFrm/mainFrm.h"

#include "IP/IP.h"
#include "Jilu/Jilu.h"
#include "ManiSite/ManiSite.h"
#include "about/about.h"
#include "common/browserstart.h"
#include "common/errorbox.h"
#include "common/placement.h"
#include "data/folderpreparation.h"
#include "lookups/updatecheck.h"
#include "mainFrm/trayicon.h"
#include "net/pagefetch.h"
#include "platform/platform.h"
#include "sitewatch/sitewatch.h"
#include "sources/sources.h"
#include "text/textfile.h"
#include "ui_mainFrm.h"
#include "updata/updata.h"
#include "whois/whois.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QScopeGuard>
#include <QScreen>

namespace marovia::forms {

void TfrmMain::FormCreate()
{
    placeNearScreenCorner();
    layoutGrid();
    prepareDataFolder();
}

void TfrmMain::placeNearScreenCorner()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        move(bottomRightPlacement(screen->geometry().size(), frameGeometry().size(), QSize(50, 50)));
}

// A sites list that cannot be read or made goes to the standard error box, and the start goes on.
void TfrmMain::prepareDataFolder()
{
    const QStringList sites = data::prepareDataFolder(context_.dataFolder, context_.now());
    ui_->txtUrl->addItems(sites);
    ui_->txtUrl->setEditText(QString());
}

// Only the list is replaced; the text in the box stays as typed.
void TfrmMain::FormActivate()
{
    const QString typed = ui_->txtUrl->currentText();
    ui_->txtUrl->clear();
    ui_->txtUrl->setEditText(typed);
    ui_->txtUrl->addItems(text::readLines(context_.dataFolder.sitesListPath()));
    ui_->txtUrl->setEditText(typed);
}

QString TfrmMain::sitePageAddress(const QString& site) const
{
    return context_.settings.makerAddress() + QStringLiteral("/?domain=") + net::encodeQueryValue(site);
}

void TfrmMain::startBrowser(const QString& address)
{
    openInBrowser(context_.services, this, address);
}

void TfrmMain::btnSiteClick()
{
    showWindow(frmManiSite);
}
void TfrmMain::bsSkinSpeedButton1Click()
{
    showWindow(frmJilu);
}
void TfrmMain::bsSkinSpeedButton2Click()
{
    showWindow(frmWhois);
}
void TfrmMain::bsSkinSpeedButton3Click()
{
    showWindow(frmIP);
}
void TfrmMain::bsSkinSpeedButton5Click()
{
    showWindow(frmAbout);
}

void TfrmMain::bsSkinSpeedButton4Click()
{
    const QString site = ui_->txtUrl->currentText();
    startBrowser(site.isEmpty() ? context_.settings.makerAddress() : sitePageAddress(site));
}

void TfrmMain::StringGDDblClick()
{
    const QString site = ui_->txtUrl->currentText();
    if (!site.isEmpty())
        startBrowser(sitePageAddress(site));
}

void TfrmMain::showWindow(QWidget* window)
{
    if (window)
        bringToFront(window);
}

void TfrmMain::showHistoryAt(const QString& site)
{
    if (frmJilu)
        frmJilu->showAtSite(site);
}

void TfrmMain::createTray()
{
    tray_ = new ProgramTray(this);
    connect(tray_, &ProgramTray::openToolChosen, this, handler(context_.services, this, &TfrmMain::N6Click));
    connect(tray_, &ProgramTray::queryAllSitesChosen, this,
        handler(context_.services, this, &TfrmMain::N11Click));
    connect(tray_, &ProgramTray::scheduleChosen, this, handler(context_.services, this, &TfrmMain::N12Click));
    connect(tray_, &ProgramTray::lastSummaryChosen, this,
        [this] { runReportingErrors(context_.services, [this] { siteWatch_->showLastSummary(); }); });
    connect(tray_, &ProgramTray::alertsChosen, this,
        [this] { runReportingErrors(context_.services, [this] { siteWatch_->showAlertsDialog(); }); });
    connect(tray_, &ProgramTray::sourcesChosen, this, [this] { showWindow(frmSources); });
    connect(tray_, &ProgramTray::visitSiteChosen, this, handler(context_.services, this, &TfrmMain::N7Click));
    connect(tray_, &ProgramTray::aboutChosen, this, handler(context_.services, this, &TfrmMain::N8Click));
    connect(tray_, &ProgramTray::updateChosen, this, handler(context_.services, this, &TfrmMain::N9Click));
    connect(tray_, &ProgramTray::quitChosen, this, handler(context_.services, this, &TfrmMain::N10Click));
    connect(tray_, &ProgramTray::doubleClicked, this,
        handler(context_.services, this, &TfrmMain::bsTrayIconDblClick));
    trayAvailable_ = tray_->showIfAvailable();
    siteWatch_ = new SiteWatch(context_, this, tray_->icon());
}

void TfrmMain::N6Click()
{
    setWindowOpacity(1.0);
    setWindowState(windowState() & ~Qt::WindowMinimized);
    bringToFront(this);
}

void TfrmMain::N11Click()
{
    siteWatch_->queryAllSites();
}
void TfrmMain::N12Click()
{
    siteWatch_->showScheduleDialog();
}

void TfrmMain::N7Click()
{
    startBrowser(context_.settings.makerAddress());
}
void TfrmMain::N9Click()
{
    startBrowser(context_.settings.makerAddress());
}

// A further About window, owned by the main window, becomes the current one.
void TfrmMain::N8Click()
{
    frmAbout = new TfrmAbout(context_, this);
    showWindow(frmAbout);
}

// Ends the message loop directly: no close request, so no update check. Nothing waits
// for the network any more: a waiting query run or batch ends at once, records nothing
// for the site it was at and sends no further request.
void TfrmMain::N10Click()
{
    everyFetch_.cancel();
    siteWatch_->quit();
    emit quitting();
    QCoreApplication::exit(0);
}

void TfrmMain::bsTrayIconDblClick()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    bringToFront(this);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    bool CanClose = true;
    runReportingErrors(context_.services, [&] { FormCloseQuery(CanClose); });
    if (CanClose)
        event->accept();
    else
        event->ignore();
}

// Closing never ends the program: the window hides and the maker's version page
// is asked for a newer release. Without a system tray the tray menu's exit
// cannot be reached, so there a close request ends the program instead.
// The check runs once the close has returned: Qt drops a close request that comes
// while another is still in progress, so a check waiting inside the close would
// swallow the next close of the window brought back from the tray.
void TfrmMain::FormCloseQuery(bool& CanClose)
{
    CanClose = false;
    if (!trayAvailable_) {
        N10Click();
        return;
    }
    hide();
    ++updateChecks_;
    QMetaObject::invokeMethod(
        this, [this] { runReportingErrors(context_.services, [this] { checkForUpdate(); }); },
        Qt::QueuedConnection);
}

void TfrmMain::checkForUpdate()
{
    const auto ended = qScopeGuard([this] { --updateChecks_; });
    if (lookups::updateAvailable(context_.settings, QLocale::system()))
        showWindow(frmUpdate);
}

} // namespace marovia::forms
