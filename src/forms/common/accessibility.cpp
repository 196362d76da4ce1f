/*
 * Adds keyboard and screen reader behaviour on top of plain Qt widgets. installAccessibility
 * registers a factory that gives each ValueLabel an accessible object joining its caption and
 * value. The label itself reserves room for a failure mark and paints it when its "failed"
 * property is set. closeOnEscape and pressOnEnter attach helper objects that the window owns, so
 * callers have nothing to release.
 */
#include "common/accessibility.h"

#include "common/failuremark.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QDynamicPropertyChangeEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QShortcut>

namespace marovia::forms {
namespace {

class ValueLabelAccessible : public QAccessibleWidget {
public:
    explicit ValueLabelAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const QString value = static_cast<const QLabel*>(widget())->text();
        switch (t) {
        case QAccessible::Name: {
            const QString caption = widget()->accessibleName();
            // With caption "Rank" and value "12" the name is "Rank 12"; if either is empty, the
            // other stands alone without a stray space.
            if (value.isEmpty())
                return caption;
            return caption.isEmpty() ? value : caption + QLatin1Char(' ') + value;
        }
        case QAccessible::Value:
            return value;
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* valueLabelFactory(const QString& className, QObject* object)
{
    // The meta object's class name includes the namespace. Null tells Qt to go on looking for
    // another factory.
    if (className != QLatin1String(ValueLabel::staticMetaObject.className()))
        return nullptr;
    return new ValueLabelAccessible(static_cast<ValueLabel*>(object));
}

// Escape reaches the window only when no control used it: an open drop-down list or menu
// is a window of its own and takes its Escape first (a shortcut would see it before them).
class EscapeCloses : public QObject {
public:
    explicit EscapeCloses(QWidget* window)
        : QObject(window)
        , window_(window)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a bare Escape counts; with Shift or Ctrl held, the key passes on.
        if (watched == window_ && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            window_->close();
            return true;
        }
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

bool ValueLabel::event(QEvent* event)
{
    // The margin follows the property both ways: setting the mark makes room on the right,
    // clearing it gives the room back.
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "failed")
        setContentsMargins(0, 0, hasFailureMark(this) ? kFailureMarkSize + 3 : 0, 0);
    return QLabel::event(event);
}

void ValueLabel::paintEvent(QPaintEvent* event)
{
    // The base class paints first and ends its own painter, since a widget takes one active
    // painter at a time; the mark then lies on top.
    QLabel::paintEvent(event);
    if (!hasFailureMark(this))
        return;
    QPainter painter(this);
    paintFailureMark(painter, rect());
}

void closeOnEscape(QWidget* window)
{
    window->installEventFilter(new EscapeCloses(window));
}

void pressOnEnter(QWidget* window, QAbstractButton* button, std::function<bool()> pressable)
{
    // Return and the keypad's Enter are different keys to Qt, so each needs its own shortcut. The
    // condition is asked at every press, not once here.
    for (const int key : { Qt::Key_Return, Qt::Key_Enter }) {
        auto* enter = new QShortcut(QKeySequence(key), window);
        QObject::connect(enter, &QShortcut::activated, button, [button, pressable] {
            if (!pressable || pressable())
                button->click();
        });
    }
}

void installAccessibility()
{
    // The static's initialiser runs once, so a repeated call does not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(valueLabelFactory);
        return true;
    }();
    (void)installed;
}

} // namespace marovia::forms
