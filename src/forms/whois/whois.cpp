#include "whois/whois.h"

#include <QComboBox>
#include <QCompleter>

namespace marovia::forms {

TfrmWhois* frmWhois = nullptr;

TfrmWhois::TfrmWhois(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    ui.setupUi(clientArea());
    setWindowTitle(QStringLiteral("域名查询"));
    setClientSize(361, 405);

    txtUrl = ui.txtUrl;
    btnCX = ui.btnCX;
    MoWhois = ui.MoWhois;

    txtUrl->completer()->setCompletionMode(QCompleter::InlineCompletion);
}

} // namespace marovia::forms
