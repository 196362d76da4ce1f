/*
 * Builds a caption row from the requested elements, reports button clicks as signals and moves its
 * window when dragged. It does not minimise, fold or close anything itself: whoever owns the bar
 * connects to the signals. The title is always made, while the pointers of elements not requested
 * stay null, so code using them must check first. A drag runs from press through move to release,
 * sharing dragging_ and dragOffset_.
 */
#include "common/captionbar.h"

#include "common/pictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>

namespace marovia::forms {
namespace {
const QColor kGlyphColor(0xf4, 0xf7, 0xfb);
}

CaptionBar::CaptionBar(Elements elements, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CaptionBar"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 0, 3, 0);
    row->setSpacing(2);
    if (elements.testFlag(Icon)) {
        icon_ = new QLabel(this);
        icon_->setObjectName(QStringLiteral("captionIcon"));
        icon_->setFixedSize(16, 16);
        row->addWidget(icon_);
        row->addSpacing(3);
    }
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("captionTitle"));
    title_->setTextFormat(Qt::PlainText);
    // The title takes all spare width, which pushes the buttons added after it to the right end.
    row->addWidget(title_, 1);

    if (elements.testFlag(MinimizeButton)) {
        minimize_ = addButton(QStringLiteral("captionMinimize"), QStringLiteral("最小化"));
        minimize_->setIcon(captionIcon(CaptionGlyph::Minimize, kGlyphColor));
        connect(minimize_, &QToolButton::clicked, this, &CaptionBar::minimizeClicked);
    }
    if (elements.testFlag(RollUpButton)) {
        rollUp_ = addButton(QStringLiteral("captionRollUp"), QStringLiteral("卷起"));
        // Sets the first glyph and tooltip; it must follow the assignment of rollUp_, as it does
        // nothing while that is null.
        setRolledUp(false);
        connect(rollUp_, &QToolButton::clicked, this, &CaptionBar::rollUpClicked);
    }
    if (elements.testFlag(CloseButton)) {
        close_ = addButton(QStringLiteral("captionClose"), QStringLiteral("关闭"));
        close_->setIcon(captionIcon(CaptionGlyph::Close, kGlyphColor));
        connect(close_, &QToolButton::clicked, this, &CaptionBar::closeClicked);
    }
}

QToolButton* CaptionBar::addButton(const QString& objectName, const QString& accessibleName)
{
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setAutoRaise(true);
    // A click on the bar leaves the focus in the control the user was working in.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(20, 18);
    button->setIconSize(QSize(16, 16));
    // Needs the row layout to be installed already; buttons stand in the order of the calls.
    layout()->addWidget(button);
    return button;
}

void CaptionBar::setTitle(const QString& title)
{
    title_->setText(title);
}

QString CaptionBar::title() const
{
    return title_->text();
}

void CaptionBar::setIcon(const QIcon& icon)
{
    // The size is in logical pixels: at a ratio of 2 the pixmap may hold 32 by 32 device pixels.
    if (icon_)
        icon_->setPixmap(icon.pixmap(QSize(16, 16), devicePixelRatioF()));
}

void CaptionBar::setRolledUp(bool rolledUp)
{
    if (!rollUp_)
        return;
    rollUp_->setIcon(captionIcon(rolledUp ? CaptionGlyph::RollDown : CaptionGlyph::RollUp, kGlyphColor));
    rollUp_->setToolTip(rolledUp ? QStringLiteral("展开") : QStringLiteral("卷起"));
}

void CaptionBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The window manager moves the window where it can; otherwise the bar moves it itself.
    if (QWindow* handle = window()->windowHandle(); handle && handle->startSystemMove())
        return;
    dragging_ = true;
    // Keeps the grabbed point under the pointer: pressed at (500, 310) with the frame at (400,
    // 300), the offset is (100, 10), and a move to (520, 330) puts the frame at (420, 320).
    dragOffset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void CaptionBar::mouseMoveEvent(QMouseEvent* event)
{
    // The button is checked as well, so a move with the left button up does not drag the window
    // even if the release was missed.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        window()->move(event->globalPosition().toPoint() - dragOffset_);
    else
        QWidget::mouseMoveEvent(event);
}

void CaptionBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing any button ends the drag.
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace marovia::forms
