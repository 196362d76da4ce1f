// Start-up: the application object, the skin, then the seven windows in their fixed order.
// Only the main window is shown; the others are shown from it later.

#include "common/accessibility.h"
#include "common/appcontext.h"
#include "common/pictures.h"
#include "common/skin.h"
#include "mainFrm/mainFrm.h"
#include "platform/platform.h"
#include "programwindows.h"

#include <QApplication>

using namespace marovia;
using namespace marovia::forms;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marovia"));
    QApplication::setOrganizationName(QStringLiteral("Marovia"));
    QApplication::setWindowIcon(programIcon());
    // Ties the windows to the installed desktop entry (marovia.desktop): its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("marovia"));
    // Closing the main window hides it; the program ends through the tray menu.
    QApplication::setQuitOnLastWindowClosed(false);
    applySkin(app);
    installAccessibility();

    const AppContext context { Settings {}, data::DataFolder(platform::dataFolderBase()) };

    // The side windows belong to the main window, which owns them and outlives them.
    TfrmMain mainWindow(context);
    frmMain = &mainWindow;
    createSideWindows(context, frmMain);

    frmMain->show();
    frmMain->activateWindow();
    return app.exec();
}
