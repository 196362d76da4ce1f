#include "common/activation.h"

#include "common/skinwindow.h"

#include <QApplication>
#include <QWidget>

namespace marovia::forms {

bool isProgramWindow(QWindow* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return qobject_cast<SkinWindow*>(widget) != nullptr;
    }
    return false;
}

ActivationWatcher::ActivationWatcher(
    QWidget* watched, std::function<bool(QWindow*)> isProgramWindow, std::function<void()> onActivate)
    : QObject(watched)
    , watched_(watched)
    , isProgramWindow_(std::move(isProgramWindow))
    , onActivate_(std::move(onActivate))
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ActivationWatcher::focusChanged);
}

// The focus may pass through "no window" between two windows of the program (a
// hidden window gives it up before the next takes it), so the last window that
// held the focus is what tells where it came from.
void ActivationWatcher::focusChanged(QWindow* now)
{
    if (!now)
        return;
    QWindow* before = lastFocused_;
    lastFocused_ = now;
    if (now != watched_->windowHandle())
        return;
    const bool first = !shownOnce_;
    shownOnce_ = true;
    if (first || (before && before != now && isProgramWindow_(before)))
        onActivate_();
}

} // namespace marovia::forms
