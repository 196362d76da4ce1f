#pragma once
// The save-file dialog; the windows ask through AppServices, where a test answers in its
// place, as a user would.

#include <QString>

class QWidget;

namespace marovia::forms {

struct AppServices;

struct SaveFileRequest {
    QString caption;
    QString proposedPath; // folder and default name
    QString filter;
};

// The real dialog: the path the user picked, empty when the dialog was cancelled.
QString showSaveFileDialog(QWidget* parent, const SaveFileRequest& request);

// The path the services' dialog gave, empty when it was cancelled.
QString askSaveFileName(const AppServices& services, QWidget* parent, const SaveFileRequest& request);

} // namespace marovia::forms
