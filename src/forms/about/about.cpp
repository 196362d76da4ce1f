#include "about/about.h"

namespace marovia::forms {

TfrmAbout* frmAbout = nullptr;

TfrmAbout::TfrmAbout(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    ui.setupUi(clientArea());
    setWindowTitle(QStringLiteral(" 关于软件"));
    setClientSize(238, 150);

    bsSkinStdLabel1 = ui.bsSkinStdLabel1;
    bsSkinStdLabel2 = ui.bsSkinStdLabel2;
    bsSkinStdLabel3 = ui.bsSkinStdLabel3;
    bsSkinStdLabel4 = ui.bsSkinStdLabel4;
    bsSkinLinkLabel1 = ui.bsSkinLinkLabel1;

    bsSkinLinkLabel1->setText(context_.settings.makerHost);
    growLabelsToText(clientArea());
    growClientToControls(8);
}

} // namespace marovia::forms
