#include "common/accessibility.h"

#include "common/failuremark.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDynamicPropertyChangeEvent>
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
    if (className != QLatin1String(ValueLabel::staticMetaObject.className()))
        return nullptr;
    return new ValueLabelAccessible(static_cast<ValueLabel*>(object));
}

} // namespace

bool ValueLabel::event(QEvent* event)
{
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "failed")
        setContentsMargins(0, 0, hasFailureMark(this) ? kFailureMarkSize + 3 : 0, 0);
    return QLabel::event(event);
}

void ValueLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFailureMark(this))
        return;
    QPainter painter(this);
    paintFailureMark(painter, rect());
}

void closeOnEscape(QWidget* window)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(valueLabelFactory);
        return true;
    }();
    (void)installed;
}

} // namespace marovia::forms
