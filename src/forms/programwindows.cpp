#include "programwindows.h"

#include "IP/IP.h"
#include "Jilu/Jilu.h"
#include "ManiSite/ManiSite.h"
#include "about/about.h"
#include "common/accessibility.h"
#include "common/pictures.h"
#include "common/skin.h"
#include "mainFrm/mainFrm.h"
#include "sources/sources.h"
#include "updata/updata.h"
#include "whois/whois.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace marovia::forms {

void installQtTranslation(QApplication& app)
{
    // Dialog buttons, the file dialog and an edit's context menu speak Chinese like the
    // program; without the translation installed they stay English.
    auto* translation = new QTranslator(&app);
    if (translation->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translation);
    else
        delete translation;
}

void prepareApplication(QApplication& app)
{
    installQtTranslation(app);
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
    if (context.sources)
        frmSources = new TfrmSources(context.services, *context.sources, owner);
}

} // namespace marovia::forms
