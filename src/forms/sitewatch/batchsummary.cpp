/*
 * Shows the text of a batch summary with a button leading on to the history. showSummary sets the
 * text, has fitText size the window for it, then brings the window to the front.
 */
#include "sitewatch/batchsummary.h"

#include "common/accessibility.h"

#include "ui_batchsummary.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace marovia::forms {

TfrmBatchSummary::TfrmBatchSummary(std::function<void()> openHistory, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , openHistory_(std::move(openHistory))
    , ui(std::make_unique<Ui::TfrmBatchSummary>())
{
    ui->setupUi(clientArea());
    closeOnEscape(this);
    setWindowTitle(QStringLiteral(" 查询全部站点"));
    setClientSize(260, 130);
    setPlacement(centredOnWorkArea(), PlaceWhen::EveryShowing);

    connect(ui->btnHistory, &QPushButton::clicked, this, [this] {
        // The summary closes before the callback opens the history.
        close();
        openHistory_();
    });
    connect(ui->btnClose, &QPushButton::clicked, this, &QWidget::close);
    // fitText measures growth from these starting values, not the current size, so repeated
    // showings do not add up.
    ownSize_ = clientSize();
    labelHeight_ = ui->lblSummary->height();
    buttonsTop_ = ui->btnHistory->y();
}

// A long list of sites makes the window taller, within the screen, rather than cut off.
void TfrmBatchSummary::fitText()
{
    // If labelHeight_ were 40 and the text needed 100, grow would be 60 and the client height 130
    // + 60 = 190. Shorter text gives 0.
    int grow = std::max(0, ui->lblSummary->heightForWidth(ui->lblSummary->width()) - labelHeight_);
    // With 1040 available, grow stops at 1040 - 2 * 130 = 780.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        grow = std::min(grow, std::max(0, screen->availableGeometry().height() - 2 * ownSize_.height()));
    ui->lblSummary->resize(ui->lblSummary->width(), labelHeight_ + grow);
    for (QPushButton* button : { ui->btnHistory, ui->btnClose })
        button->move(button->x(), buttonsTop_ + grow);
    setClientSize(ownSize_.width(), ownSize_.height() + grow);
}

TfrmBatchSummary::~TfrmBatchSummary() = default;

void TfrmBatchSummary::showSummary(const QString& text)
{
    ui->lblSummary->setText(text);
    fitText();
    // A summary shown already is centred again at its new height.
    if (isVisible())
        place();
    bringToFront(this);
}

} // namespace marovia::forms
