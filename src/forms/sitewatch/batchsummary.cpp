#include "sitewatch/batchsummary.h"

#include "common/accessibility.h"
#include "common/errorbox.h"
#include "common/placement.h"

#include "ui_batchsummary.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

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

    connect(ui->btnHistory, &QPushButton::clicked, this, [this] {
        close();
        guarded(openHistory_);
    });
    connect(ui->btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmBatchSummary::~TfrmBatchSummary() = default;

void TfrmBatchSummary::showSummary(const QString& text)
{
    ui->lblSummary->setText(text);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(centredPlacement(screen->availableGeometry(), frameGeometry().size()));
    show();
    raise();
    activateWindow();
}

} // namespace marovia::forms
