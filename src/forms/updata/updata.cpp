#include "updata/updata.h"

namespace marovia::forms {

TfrmUpdate* frmUpdate = nullptr;

TfrmUpdate::TfrmUpdate(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    ui.setupUi(clientArea());
    setWindowTitle(QStringLiteral(" Marovia"));
    setClientSize(195, 127);

    bsSkinStdLabel1 = ui.bsSkinStdLabel1;
    bsSkinStdLabel2 = ui.bsSkinStdLabel2;
    bsSkinLinkLabel1 = ui.bsSkinLinkLabel1;

    bsSkinLinkLabel1->setText(context_.settings.makerHost);
    growLabelsToText(clientArea());
    growClientToControls(8);
}

} // namespace marovia::forms
