#pragma once
// Tells a window's activations that count: its first showing, and every return of
// the focus to it from another window of the program. A switch back from another
// program does not count, nor does the closing of a message box or a menu.

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

class QWidget;

namespace marovia::forms {

// True when the window is one of the program's own (skinned) windows.
bool isProgramWindow(QWindow* window);

class ActivationWatcher : public QObject {
public:
    // isProgramWindow tells whether a window is one of the program's own windows.
    ActivationWatcher(
        QWidget* watched, std::function<bool(QWindow*)> isProgramWindow, std::function<void()> onActivate);

private:
    void focusChanged(QWindow* now);

    QWidget* watched_;
    std::function<bool(QWindow*)> isProgramWindow_;
    std::function<void()> onActivate_;
    QPointer<QWindow> lastFocused_;
    bool shownOnce_ = false;
};

} // namespace marovia::forms
