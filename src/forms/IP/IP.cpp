#include "IP/IP.h"

#include "common/accessibility.h"
#include "common/clicks.h"
#include "common/errorbox.h"
#include "common/memotext.h"
#include "common/placement.h"
#include "lookups/iplookup.h"

#include "ui_IP.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <utility>

namespace marovia::forms {

TfrmIP* frmIP = nullptr;

namespace {
const QString kPrompt = QStringLiteral("请输入IP地址或者域名");
}

// Created hidden at the start, the window makes its start-up fetch at once and builds its
// controls when first shown or used.
TfrmIP::TfrmIP(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    closeOnEscape(this);
    setWindowTitle(QStringLiteral(" IP地址查询"));
    setClientSize(282, 204);
    setPlacement(centredOnScreen(), PlaceWhen::EveryShowing);
    runReportingErrors(context_.services, [this] { FormCreate(); });
}

void TfrmIP::buildForm()
{
    ui.setUp();
    // Only a click removes the prompt, so it is seen on the edit's mouse events rather
    // than on its focus.
    onClick(ui->txtIP, [this] { runReportingErrors(context_.services, [this] { txtIPClick(); }); });
    connect(ui->btnCX, &QPushButton::clicked, this, handler(context_.services, this, &TfrmIP::btnCXClick));
    pressOnEnter(this, ui->btnCX);
    if (!memoBeforeBuilt_.isNull())
        setMemoText(std::exchange(memoBeforeBuilt_, QString()));
}

TfrmIP::~TfrmIP() = default;

void TfrmIP::FormCreate()
{
    setMemoText(lookups::OwnAddressAnswer(context_.settings));
}

void TfrmIP::txtIPClick()
{
    if (ui->txtIP->text() == kPrompt)
        ui->txtIP->clear();
}

void TfrmIP::btnCXClick()
{
    setMemoText(QStringLiteral("正在查询..."));
    const QString answer = lookups::IpLookup(context_.settings, ui->txtIP->text());
    setMemoText(answer);
}

void TfrmIP::showEvent(QShowEvent* event)
{
    SkinWindow::showEvent(event);
    if (event->spontaneous())
        return;
    // The query button comes first in the tab order: typed text never lands on the prompt.
    ui->btnCX->setFocus();
}

void TfrmIP::setMemoText(const QString& text)
{
    if (!ui) {
        memoBeforeBuilt_ = text;
        return;
    }
    ui->MoIP->setPlainText(memoDisplayText(text));
}

} // namespace marovia::forms
