/*
 * Keeps a control's failure on the control itself: the reason in its tooltip and accessible
 * description, the flag in a dynamic property that hasFailureMark() reads.
 */
#include "common/failuremark.h"

#include "common/pictures.h"

#include <QPainter>
#include <QRect>
#include <QStyle>
#include <QWidget>

namespace marovia::forms {

void markFailure(QWidget* control, const QString& reason)
{
    const bool failed = !reason.isEmpty();
    if (control->toolTip() != reason)
        control->setToolTip(reason);
    if (control->accessibleDescription() != reason)
        control->setAccessibleDescription(reason);
    // A new reason for a control already marked changes only the texts; the repolish is for a
    // change of the flag. An unset property reads as false.
    if (control->property("failed").toBool() == failed)
        return;
    control->setProperty("failed", failed);
    // Style sheet rules that test a property are applied again only on a new polish.
    control->style()->unpolish(control);
    control->style()->polish(control);
    control->update();
}

bool hasFailureMark(const QWidget* control)
{
    return control->property("failed").toBool();
}

void paintFailureMark(QPainter& painter, const QRect& area)
{
    const int side = std::min(kFailureMarkSize, area.height());
    // QRect::right() is one less than left plus width, hence the + 1. In an area of 100 by 20 at
    // the origin, the mark is 12 by 12 at (88, 4).
    const QRect mark(area.right() + 1 - side, area.top() + (area.height() - side) / 2, side, side);
    warningIcon().paint(&painter, mark);
}

} // namespace marovia::forms
