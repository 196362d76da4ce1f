#include "IP/IP.h"

#include "common/accessibility.h"
#include "common/clicks.h"
#include "common/errorbox.h"
#include "common/memotext.h"
#include "common/placement.h"
#include "lookups/iplookup.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>

namespace marovia::forms {

TfrmIP* frmIP = nullptr;

namespace {
const QString kPrompt = QStringLiteral("请输入IP地址或者域名");
}

TfrmIP::TfrmIP(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    ui.setupUi(clientArea());
    closeOnEscape(this);
    setWindowTitle(QStringLiteral(" IP地址查询"));
    setClientSize(282, 204);

    txtIP = ui.txtIP;
    btnCX = ui.btnCX;
    MoIP = ui.MoIP;

    // Only a click removes the prompt, so it is seen on the edit's mouse events rather
    // than on its focus.
    onClick(txtIP, [this] { guarded([this] { txtIPClick(); }); });
    connect(btnCX, &QPushButton::clicked, this, handler(this, &TfrmIP::btnCXClick));
    // The query button is the window's default button: Enter presses it (the memo keeps
    // its own Enter for new lines).
    for (const int key : { Qt::Key_Return, Qt::Key_Enter }) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, btnCX, &QPushButton::click);
    }

    guarded([this] { FormCreate(); });
}

void TfrmIP::FormCreate()
{
    setMemoText(lookups::OwnAddressAnswer(context_.settings));
}

void TfrmIP::txtIPClick()
{
    if (txtIP->text() == kPrompt)
        txtIP->clear();
}

void TfrmIP::btnCXClick()
{
    setMemoText(QStringLiteral("正在查询..."));
    const QString answer = lookups::IpLookup(context_.settings, txtIP->text());
    setMemoText(answer);
}

void TfrmIP::showEvent(QShowEvent* event)
{
    SkinWindow::showEvent(event);
    if (event->spontaneous())
        return;
    // The query button comes first in the tab order: typed text never lands on the prompt.
    btnCX->setFocus();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(centredPlacement(screen->geometry(), frameGeometry().size()));
}

void TfrmIP::setMemoText(const QString& text)
{
    MoIP->setPlainText(memoDisplayText(text));
}

} // namespace marovia::forms
