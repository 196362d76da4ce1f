/*
 * Shows the failure reason of the focused grid cell or display in a label while the focus counts
 * as the keyboard's. Event filters on the watched widgets keep byKeyboard_ up to date. Changes of
 * focus, current cell, grid data or a display's tooltip lead to refresh(), which compares
 * focusedReason() with the shown text and touches the label only when they differ.
 */
#include "common/focusreason.h"

#include "common/stringgrid.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>

#include <algorithm>

namespace marovia::forms {

FocusReasonLine::FocusReasonLine(QLabel* line, std::function<void(bool)> placed, QObject* parent)
    : QObject(parent)
    , line_(line)
    , placed_(std::move(placed))
{
    // A hidden line counts as an empty reason, so placed_ is first called when there is a reason
    // to show.
    line_->hide();
    connect(qApp, &QApplication::focusChanged, this, &FocusReasonLine::refresh);
}

void FocusReasonLine::watchGrid(StringGrid* grid)
{
    grid_ = grid;
    grid->installEventFilter(this);
    // Mouse presses on the cells reach the viewport, while keys and focus go to the grid itself,
    // so both are filtered.
    grid->viewport()->installEventFilter(this);
    connect(grid, &StringGrid::currentCellChanged, this, &FocusReasonLine::refresh);
    connect(grid->model(), &QAbstractItemModel::dataChanged, this, &FocusReasonLine::refresh);
}

void FocusReasonLine::watchDisplay(QWidget* display)
{
    displays_.push_back(display);
    display->installEventFilter(this);
}

QString FocusReasonLine::shownReason() const
{
    // isHidden() reads the line's own flag; isVisible() would also be false while its window is
    // not shown.
    return line_->isHidden() ? QString() : line_->text();
}

bool FocusReasonLine::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Activating the window or closing a popup hands the focus back without the user moving
        // it, so the earlier answer stands.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            byKeyboard_ = reason != Qt::MouseFocusReason;
        break;
    }
    case QEvent::KeyPress:
        byKeyboard_ = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        byKeyboard_ = false;
        // Queued so that the refresh runs after the click has been handled; the filter sees the
        // press before the grid does.
        QMetaObject::invokeMethod(this, &FocusReasonLine::refresh, Qt::QueuedConnection);
        break;
    case QEvent::ToolTipChange: {
        // A display is marked or unmarked: only a failed one is worth a stop of the Tab key.
        auto* display = static_cast<QWidget*>(watched);
        if (std::find(displays_.begin(), displays_.end(), display) != displays_.end()) {
            display->setFocusPolicy(display->toolTip().isEmpty() ? Qt::NoFocus : Qt::TabFocus);
            refresh();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

QString FocusReasonLine::focusedReason() const
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !byKeyboard_)
        return {};
    if (grid_ && focused == grid_.data())
        return grid_->cellFailure(grid_->currentColumn(), grid_->currentRow());
    if (std::find(displays_.begin(), displays_.end(), focused) != displays_.end())
        return focused->toolTip();
    return {};
}

void FocusReasonLine::refresh()
{
    const QString reason = focusedReason();
    if (reason == shownReason())
        return;
    const bool wasShown = !line_->isHidden();
    line_->setText(reason);
    line_->setVisible(!reason.isEmpty());
    // One reason replacing another leaves the line in place, so placed_ runs only when the line
    // appears or goes.
    if (wasShown != !reason.isEmpty())
        placed_(!reason.isEmpty());
    QAccessibleEvent changed(line_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

} // namespace marovia::forms
