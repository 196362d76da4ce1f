#pragma once
// The save-file dialog, behind a seam: a test answers in its place, as a user would.

#include <QString>

#include <functional>

class QWidget;

namespace marovia::forms {

struct SaveFileRequest {
    QString caption;
    QString proposedPath; // folder and default name
    QString filter;
};

// The path the user picked, empty when the dialog was cancelled.
QString askSaveFileName(QWidget* parent, const SaveFileRequest& request);

// Seam for tests: answers in the dialog's place; empty restores the dialog.
void setSaveFileAnswerer(std::function<QString(const SaveFileRequest& request)> answerer);

} // namespace marovia::forms
