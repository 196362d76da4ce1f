// Start-up: the application object (the font configuration and the chosen built-in
// source set are read meanwhile), the skin, then the seven windows in their fixed order.
// Only the main window is shown; the others are shown from it later.

#include "alerts/keychainstore.h"
#include "app/singleinstance.h"
#include "app/sourcespreload.h"
#include "cli/commandline.h"
#include "common/appcontext.h"
#include "common/errorbox.h"
#include "lookups/sources/sourcechoice.h"
#include "mainFrm/mainFrm.h"
#include "platform/fontpreload.h"
#include "platform/platform.h"
#include "programwindows.h"
#include "sources/sources.h"

#include <QApplication>
#include <QTimer>

#include <memory>

using namespace marovia;
using namespace marovia::forms;

int main(int argc, char** argv)
{
    // With arguments, the command line: no window, no display, no one-copy lock.
    if (argc > 1)
        return marovia::cli::runCommandLine(argc, argv);
    platform::FontConfigurationPreload fonts;
    marovia::app::SourceSetPreload builtInSources(lookups::SourceChoiceStore::defaultPath());
    QApplication app(argc, argv);
    // A second start brings the running copy's main window to the front and ends.
    marovia::app::SingleInstance instance(platform::runtimeFolder());
    const bool first = instance.claim();
    if (!first && !instance.unreachable())
        return 0;
    fonts.finish();
    prepareApplication(app);
    // A running copy that cannot be reached is named instead of ending without a word.
    if (!first) {
        showErrorBox(AppServices {}, instance.unreachableMessage());
        return 1;
    }

    AppContext context { Settings {}, data::DataFolder(platform::dataFolderBase()) };
    context.alerts
        = { std::make_shared<alerts::KeychainSecretStore>(), alerts::AlertSettingsStore::defaultPath() };
    // The chosen sources are in the settings before any window can ask a lookup.
    lookups::SourcesInUse sources(context.settings, context.dataFolder,
        lookups::SourceChoiceStore(lookups::SourceChoiceStore::defaultPath()));
    context.sources = &sources;
    builtInSources.finish();
    const lookups::LoadedSources loaded = sources.load();

    // The side windows belong to the main window, which owns them and outlives them.
    TfrmMain mainWindow(context);
    frmMain = &mainWindow;
    createSideWindows(context, frmMain);
    // A quit chosen while the start waited for the IP window's fetch comes before the loop.
    if (frmMain->isQuitting())
        return 0;
    QObject::connect(
        &instance, &marovia::app::SingleInstance::activationRequested, frmMain, &TfrmMain::bringBack);
    QObject::connect(frmMain, &TfrmMain::quitting, &instance, &marovia::app::SingleInstance::release);

    frmMain->show();
    frmMain->activateWindow();
    // A sources.json with errors is told once the main window shows.
    QTimer::singleShot(0, frmMain, [&] { tellSourcesAtStart(loaded, context.services); });
    return app.exec();
}
