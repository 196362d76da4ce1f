#include "sitewatch/batchsummary.h"

#include "common/accessibility.h"
#include "common/errorbox.h"
#include "common/placement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace marovia::forms {

TfrmBatchSummary::TfrmBatchSummary(std::function<void()> openHistory, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , openHistory_(std::move(openHistory))
{
    ui.setupUi(clientArea());
    closeOnEscape(this);
    setWindowTitle(QStringLiteral(" 查询全部站点"));
    setClientSize(260, 130);

    lblSummary = ui.lblSummary;
    btnHistory = ui.btnHistory;
    btnClose = ui.btnClose;

    connect(btnHistory, &QPushButton::clicked, this, [this] {
        close();
        guarded(openHistory_);
    });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmBatchSummary::showSummary(const QString& text)
{
    lblSummary->setText(text);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(centredPlacement(screen->availableGeometry(), frameGeometry().size()));
    show();
    raise();
    activateWindow();
}

} // namespace marovia::forms
