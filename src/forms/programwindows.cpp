#include "programwindows.h"

#include "IP/IP.h"
#include "Jilu/Jilu.h"
#include "ManiSite/ManiSite.h"
#include "about/about.h"
#include "common/accessibility.h"
#include "common/pictures.h"
#include "common/skin.h"
#include "mainFrm/mainFrm.h"
#include "updata/updata.h"
#include "whois/whois.h"

#include <QApplication>

namespace marovia::forms {

void prepareApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Marovia"));
    QApplication::setOrganizationName(QStringLiteral("Marovia"));
    QApplication::setWindowIcon(programIcon());
    // Ties the windows to the installed desktop entry (marovia.desktop): its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("marovia"));
    QApplication::setQuitOnLastWindowClosed(false);
    applySkin(app);
    installAccessibility();
}

void createSideWindows(const AppContext& context, TfrmMain* owner)
{
    frmManiSite = new TfrmManiSite(context, owner);
    frmJilu = new TfrmJilu(context, owner);
    frmWhois = new TfrmWhois(context, owner);
    frmIP = new TfrmIP(context, owner);
    frmAbout = new TfrmAbout(context, owner);
    frmUpdate = new TfrmUpdate(context, owner);
}

} // namespace marovia::forms
