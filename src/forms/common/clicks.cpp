/*
 * Turns left-button releases and, on request, Enter and Space presses on a plain widget into calls
 * of one handler, through an event filter that onClick() installs. The two keys are swallowed once
 * handled; mouse events still go on to the control.
 */
#include "common/clicks.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace marovia::forms {
namespace {

class ClickWatcher : public QObject {
public:
    ClickWatcher(QWidget* control, std::function<void()> onClick, KeyboardActivation keyboard)
        : QObject(control)
        , control_(control)
        , onClick_(std::move(onClick))
        , keyboard_(keyboard)
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != control_)
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Qt sends the release to the widget that was pressed, even when the pointer has left
            // it, so a press dragged off the control runs nothing.
            if (mouse->button() == Qt::LeftButton && control_->rect().contains(mouse->position().toPoint()))
                onClick_();
        } else if (event->type() == QEvent::KeyPress && keyboard_ == KeyboardActivation::EnterOrSpace) {
            const int key = static_cast<const QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                onClick_();
                return true;
            }
        }
        return false;
    }

private:
    QWidget* control_;
    std::function<void()> onClick_;
    KeyboardActivation keyboard_;
};

} // namespace

void onClick(QWidget* control, std::function<void()> handler, KeyboardActivation keyboard)
{
    // No pointer is kept: the watcher is the control's QObject child and is deleted with it.
    new ClickWatcher(control, std::move(handler), keyboard);
}

} // namespace marovia::forms
