/*
 * Sizes a combo box's open list and tells whether an Enter belongs to that list.
 * fitDropDownToEntries() measures the entries at once and again on model changes.
 * pickOnlyOnEnter() puts a filter on the list's view that leaves a short-lived mark on the box as
 * a dynamic property, and enterPicksFromList() reads that mark.
 */
#include "common/dropdown.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

namespace marovia::forms {
namespace {

void matchLongestEntry(QComboBox* box)
{
    QAbstractItemView* view = box->view();
    const QFontMetrics metrics = view->fontMetrics();
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(box->itemText(i)));
    // The entry's own margins, the list's frame and, for a list that scrolls, its bar.
    int width = widest + 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 8
        + 2 * view->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, view);
    // With room for 10 entries, the bar's width is added from the 11th entry on.
    if (box->count() > box->maxVisibleItems())
        width += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
    if (const QScreen* screen = box->screen())
        width = std::min(width, screen->availableGeometry().width());
    // As a minimum, this still lets the list be as wide as a box that is wider than its entries.
    view->setMinimumWidth(std::max(width, 0));
}

constexpr char kEnterPicked[] = "enterPickedFromList";

class EnterPicks : public QObject {
public:
    explicit EnterPicks(QComboBox* box)
        : QObject(box)
        , box_(box)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt sends ShortcutOverride ahead of the KeyPress for the same key. Whichever comes first
        // sets the mark, and the property test below keeps the other from starting a second timer.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
            && box_->view()->isVisible()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !box_->property(kEnterPicked).toBool()) {
                box_->setProperty(kEnterPicked, true);
                // A zero timer fires only once control is back in the event loop, after this key
                // has been handled. With the box as context, the call is dropped if the box is
                // destroyed first.
                QTimer::singleShot(0, box_, [box = box_] { box->setProperty(kEnterPicked, false); });
            }
        }
        return false;
    }

private:
    QComboBox* box_;
};

} // namespace

void pickOnlyOnEnter(QComboBox* box)
{
    box->view()->installEventFilter(new EnterPicks(box));
}

bool enterPicksFromList(const QComboBox* box)
{
    return box->view()->isVisible() || box->property(kEnterPicked).toBool();
}

void fitDropDownToEntries(QComboBox* box)
{
    // The connections belong to the model the box has now; a model set later is not followed.
    QAbstractItemModel* model = box->model();
    const auto refit = [box] { matchLongestEntry(box); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, box, refit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, box, refit);
    QObject::connect(model, &QAbstractItemModel::modelReset, box, refit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, box, refit);
    matchLongestEntry(box);
}

} // namespace marovia::forms
