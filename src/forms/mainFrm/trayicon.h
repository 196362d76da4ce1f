#pragma once
// The program's tray icon "bsTrayIcon" and its popup menu "bsPmenu". It only tells what the
// user chose; the main window connects its handlers.

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace marovia::forms {

class ProgramTray : public QObject {
    Q_OBJECT
public:
    // The menu belongs to the window, so that it wears the window's skin.
    explicit ProgramTray(QWidget* window);

    // Shows the icon where a system tray exists; says whether one does.
    bool showIfAvailable();

    QSystemTrayIcon* icon() const { return icon_; }
    QMenu* menu() const { return menu_; }

signals:
    void openToolChosen(); // "打开工具"
    void queryAllSitesChosen(); // "查询全部站点"
    void scheduleChosen(); // "定时查询…"
    void lastSummaryChosen(); // "最近一次批量查询…"
    void alertsChosen(); // "提醒…"
    void sourcesChosen(); // "数据源…"
    void visitSiteChosen(); // "访问官网"
    void aboutChosen(); // "关于软件"
    void updateChosen(); // "在线升级"
    void quitChosen(); // "退出程序"
    void doubleClicked();

private:
    void addItem(const char* name, const QString& caption, int picture, void (ProgramTray::*chosen)());

    QMenu* menu_;
    QSystemTrayIcon* icon_;
};

} // namespace marovia::forms
