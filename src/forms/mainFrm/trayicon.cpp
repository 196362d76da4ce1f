/*
 * Builds the tray icon with its popup menu and turns menu choices and a double click on the icon
 * into signals. The constructor fills the menu through addItem and hangs it on the icon, which
 * stays hidden until showIfAvailable is called.
 */
#include "mainFrm/trayicon.h"

#include "common/pictures.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace marovia::forms {

ProgramTray::ProgramTray(QWidget* window)
    : QObject(window)
    , menu_(new QMenu(window))
    , icon_(new QSystemTrayIcon(programIcon(), this))
{
    menu_->setObjectName(QStringLiteral("bsPmenu"));
    addItem("N6", QStringLiteral("打开工具"), 0, &ProgramTray::openToolChosen);
    addItem("N11", QStringLiteral("查询全部站点"), -1, &ProgramTray::queryAllSitesChosen);
    addItem("N12", QStringLiteral("定时查询…"), -1, &ProgramTray::scheduleChosen);
    addItem("N13", QStringLiteral("最近一次批量查询…"), -1, &ProgramTray::lastSummaryChosen);
    addItem("N14", QStringLiteral("提醒…"), -1, &ProgramTray::alertsChosen);
    addItem("NSources", QStringLiteral("数据源…"), -1, &ProgramTray::sourcesChosen);
    addItem("N7", QStringLiteral("访问官网"), 1, &ProgramTray::visitSiteChosen);
    addItem("N8", QStringLiteral("关于软件"), 2, &ProgramTray::aboutChosen);
    addItem("N9", QStringLiteral("在线升级"), 3, &ProgramTray::updateChosen);
    addItem("N10", QStringLiteral("退出程序"), 4, &ProgramTray::quitChosen);

    icon_->setObjectName(QStringLiteral("bsTrayIcon"));
    icon_->setToolTip(QStringLiteral("Marovia"));
    // The icon does not take ownership of its context menu; the window, as the menu's parent,
    // deletes it.
    icon_->setContextMenu(menu_);
    // Other activation reasons, such as a single click, are ignored here.
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit doubleClicked();
    });
}

// An item without picture has none of the menu's own.
void ProgramTray::addItem(
    const char* name, const QString& caption, int picture, void (ProgramTray::*chosen)())
{
    // Picture numbers start at 0, so N6 gets menuIcon(0), while -1 gives an empty icon.
    QAction* action = menu_->addAction(picture < 0 ? QIcon() : menuIcon(picture), caption);
    action->setObjectName(QLatin1String(name));
    // Signal to signal: the action's checked flag is dropped, as the chosen signals take no
    // argument.
    connect(action, &QAction::triggered, this, chosen);
}

bool ProgramTray::showIfAvailable()
{
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    if (available)
        icon_->show();
    return available;
}

} // namespace marovia::forms
