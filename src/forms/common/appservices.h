#pragma once
// What the windows ask of the system outside them: the message pump, the browser, the
// message and question boxes, the save-file dialog and where the chart module lies. The
// defaults are the real ones; a test puts its own in their place.

#include "common/browserstart.h"
#include "common/errorbox.h"
#include "common/filedialog.h"
#include "platform/platform.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class QWidget;

namespace marovia::forms {

struct AppServices {
    std::function<void()> processMessages = platform::processMessages;
    // False when no browser started.
    std::function<bool(const QString& address, quintptr ownerWindow)> startBrowser = platform::startBrowser;
    std::function<void(QWidget* owner, const QString& address)> reportBrowserFailure = showBrowserFailureBox;
    // Error and notice boxes, given the text as the box shows it.
    std::function<void(MessageKind kind, const QString& text)> showMessage = showMessageBox;
    std::function<Answer(const QString& question)> askQuestion = showQuestionBox;
    // The path picked, empty when cancelled.
    std::function<QString(QWidget* parent, const SaveFileRequest& request)> askSaveFileName
        = showSaveFileDialog;
    // Where the chart module lies; empty: the program's own place for it.
    QString chartModulePath;
};

} // namespace marovia::forms
