#pragma once
// The browser start as the windows use it: when no browser starts, a message box says so
// and shows the address as text the user can select and copy.

#include <QString>

#include <functional>

class QWidget;

namespace marovia::forms {

// Starts the browser on the address, owned by the window; reports a failure to start.
void openInBrowser(QWidget* owner, const QString& address);

// The box that tells the address no browser could be opened on.
void showBrowserFailure(QWidget* owner, const QString& address);

// Seam for tests: receives the address instead of a real box; empty restores it.
void setBrowserFailureRecorder(std::function<void(const QString& address)> recorder);

} // namespace marovia::forms
