#include "common/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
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
