#pragma once
// The browser start as the windows use it: when no browser starts, a message box says so
// and shows the address as text the user can select and copy.

#include <QString>

class QWidget;

namespace marovia::forms {

struct AppServices;

// Starts the services' browser on the address, owned by the window; reports a failure to start.
void openInBrowser(const AppServices& services, QWidget* owner, const QString& address);

// The box that tells the address no browser could be opened on.
void showBrowserFailureBox(QWidget* owner, const QString& address);

} // namespace marovia::forms
