/*
 * Takes a frameless window from construction to its place on the screen. The constructor makes
 * only the frame; setVisible() then has the controls built, the skin applied and the window
 * placed, in that order, since each step needs the size the one before it leaves. The show event
 * that follows fits the window to its screen. Size changes go through applyFixedSize(), which
 * derives the outer size from the client area, the rolled-up state and the scroll area, if there
 * is one.
 */
#include "common/skinwindow.h"

#include "common/placement.h"
#include "common/skin.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace marovia::forms {

// face_ is initialised first because the caption and the client area take it as their parent; the
// header must keep declaring the three in this order.
SkinWindow::SkinWindow(CaptionBar::Elements elements, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , face_(new QWidget(this))
    , caption_(new CaptionBar(elements, face_))
    , client_(new QWidget(face_))
{
    face_->setObjectName(QStringLiteral("windowFace"));
    face_->setAttribute(Qt::WA_StyledBackground);
    client_->setObjectName(QStringLiteral("clientArea"));

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(face_);
    // applyFixedSize() decides the window's size, so neither layout may impose a minimum of its
    // own.
    whole->setSizeConstraint(QLayout::SetNoConstraint);

    auto* column = new QVBoxLayout(face_);
    column->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    column->setSpacing(0);
    column->addWidget(caption_);
    column->addWidget(client_);
    column->setSizeConstraint(QLayout::SetNoConstraint);

    connect(this, &QWidget::windowTitleChanged, caption_, &CaptionBar::setTitle);
    connect(this, &QWidget::windowIconChanged, caption_, &CaptionBar::setIcon);
    // An icon already in force sends no change signal, so the caption is given it by hand.
    caption_->setIcon(windowIcon());
    connect(caption_, &CaptionBar::minimizeClicked, this, &QWidget::showMinimized);
    connect(caption_, &CaptionBar::rollUpClicked, this, &SkinWindow::toggleRollUp);
    connect(caption_, &CaptionBar::closeClicked, this, &QWidget::close);
}

void SkinWindow::ensureBuilt()
{
    if (built_)
        return;
    // Set before buildForm() runs: a form reached through LazyForm calls ensureBuilt() again,
    // which would otherwise recurse without end.
    built_ = true;
    buildForm();
}

void SkinWindow::ensureSkinned()
{
    if (skinned_)
        return;
    ensureBuilt();
    skinned_ = true;
    face_->setStyleSheet(skinStyleSheet());
    skinApplied();
}

void SkinWindow::setPlacement(Anchor anchor, PlaceWhen when)
{
    anchor_ = std::move(anchor);
    placeWhen_ = when;
}

void SkinWindow::place()
{
    // Without an anchor the window stays where it is; calling an empty std::function would throw.
    if (anchor_)
        move(anchor_(frameGeometry().size()));
}

// Placed by its size once skinned, as it shows.
void SkinWindow::setVisible(bool visible)
{
    // Read before the base class changes the visibility. Showing a window that is already visible
    // does not place it again.
    const bool showing = visible && !isVisible();
    if (visible)
        ensureSkinned();
    if (showing) {
        const bool first = !std::exchange(shownOnce_, true);
        // A move() before the first showing sets WA_Moved, and that position is kept, except under
        // EveryShowing, which places the window regardless.
        if (placeWhen_ == PlaceWhen::EveryShowing || (first && !testAttribute(Qt::WA_Moved)))
            place();
    }
    QWidget::setVisible(visible);
}

void SkinWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // The window system tells of the lost focus only later.
    const bool hadFocus = QGuiApplication::focusWindow() && QGuiApplication::focusWindow() == windowHandle();
    if (owner && owner->isVisible() && hadFocus)
        owner->activateWindow();
}

void SkinWindow::setClientSize(int w, int h)
{
    client_->setFixedSize(w, h);
    applyFixedSize();
}

void SkinWindow::growClientToControls(int margin)
{
    QRect reach;
    // Direct children only, as their geometry is in the client area's coordinates. With no
    // children reach stays null, its right and bottom are -1, and nothing grows.
    for (const QWidget* control : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        reach |= control->geometry();
    QSize size = client_->size();
    // right() is the last column covered, hence the + 1: in a client area 300 wide, a control at x
    // 250 of width 60 ends at 309, and a margin of 8 gives 318.
    if (reach.right() >= size.width())
        size.setWidth(reach.right() + 1 + margin);
    if (reach.bottom() >= size.height())
        size.setHeight(reach.bottom() + 1 + margin);
    if (size != client_->size())
        setClientSize(size.width(), size.height());
}

void SkinWindow::setRolledUp(bool rolledUp)
{
    if (rolledUp == rolledUp_)
        return;
    // Changed before applyFixedSize(), which reads it to leave out the client area's height.
    rolledUp_ = rolledUp;
    clientFrame()->setVisible(!rolledUp);
    caption_->setRolledUp(rolledUp);
    applyFixedSize();
}

void SkinWindow::applyFixedSize()
{
    const QSize client = scroller_ ? scroller_->maximumSize().boundedTo(client_->size()) : client_->size();
    if (scroller_)
        scroller_->setFixedSize(client);
    // A client area of 300 x 200 gives a window 302 wide and kHeight + 202 high, or kHeight + 2
    // when rolled up.
    const int height = CaptionBar::kHeight + (rolledUp_ ? 0 : client.height()) + 2 * kBorder;
    setFixedSize(client.width() + 2 * kBorder, height);
}

QWidget* SkinWindow::clientFrame() const
{
    return scroller_ ? static_cast<QWidget*>(scroller_) : client_;
}

bool SkinWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // By now setVisible() has placed the window, so the fit starts from its intended position.
    if (event->type() == QEvent::Show)
        fitToScreen();
    return handled;
}

void SkinWindow::fitToScreen()
{
    // No screen is found when the frame's centre lies outside them all; the window's own screen,
    // then the primary one, stands in.
    const QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
    if (!screen)
        screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    if (frame.width() > area.width() || frame.height() > area.height()) {
        // Negative differences become 0, so only the side that is too long shrinks: a frame of
        // 1100 x 500 on an area of 1024 x 700 gives 76 x 0.
        const QSize excess = (frame.size() - area.size()).expandedTo(QSize(0, 0));
        fitClientTo(clientFrame()->size() - excess);
    }
    const QRect fitted = fittedFrame(area, frameGeometry());
    if (fitted.topLeft() != frameGeometry().topLeft())
        move(pos() + fitted.topLeft() - frameGeometry().topLeft());
}

void SkinWindow::fitClientTo(QSize room)
{
    if (!scroller_) {
        scroller_ = new QScrollArea(face_);
        scroller_->setObjectName(QStringLiteral("clientScroller"));
        scroller_->setFrameShape(QFrame::NoFrame);
        face_->layout()->replaceWidget(client_, scroller_);
        // The scroll area becomes the parent of client_, but clientArea() still returns the same
        // widget, so the form set up in it is unaffected.
        scroller_->setWidget(client_);
    }
    // The maximum size carries the room to applyFixedSize(), which reads it back as the limit.
    scroller_->setMaximumSize(room);
    applyFixedSize();
}

namespace {
SkinWindow::Anchor centredOnArea(QRect (QScreen::*area)() const)
{
    // The screen is looked up each time the anchor runs, so a changed primary screen or resolution
    // is followed. With no screen the corner is (0, 0).
    return [area](QSize frame) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? centredPlacement((screen->*area)(), frame) : QPoint();
    };
}
} // namespace

SkinWindow::Anchor centredOnScreen()
{
    return centredOnArea(&QScreen::geometry);
}

SkinWindow::Anchor centredOnWorkArea()
{
    return centredOnArea(&QScreen::availableGeometry);
}

SkinWindow::Anchor centredOn(std::function<const QWidget*()> window)
{
    // The window is asked for at each placing, not now, so it may be created or go away in
    // between; null means centring on the screen.
    return [window = std::move(window), screen = centredOnScreen()](QSize frame) {
        const QWidget* over = window();
        return over ? centredPlacement(over->frameGeometry(), frame) : screen(frame);
    };
}

void bringToFront(QWidget* window)
{
    // Shown first, since a hidden window cannot take the focus.
    window->show();
    window->raise();
    window->activateWindow();
}

void growLabelsToText(QWidget* root)
{
    root->ensurePolished();
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        // Polishing gives the label its style sheet font, without which the size hint could be
        // measured with the wrong one.
        label->ensurePolished();
        // Grows only: a label of 80 x 16 with a hint of 95 x 14 becomes 95 x 16.
        label->resize(label->size().expandedTo(label->sizeHint()));
    }
}

} // namespace marovia::forms
