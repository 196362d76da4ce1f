#include "IP/IP.h"

namespace marovia::forms {

TfrmIP* frmIP = nullptr;

TfrmIP::TfrmIP(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    ui.setupUi(clientArea());
    setWindowTitle(QStringLiteral(" IP地址查询"));
    setClientSize(282, 204);

    txtIP = ui.txtIP;
    btnCX = ui.btnCX;
    MoIP = ui.MoIP;
}

} // namespace marovia::forms
