#include "ManiSite/ManiSite.h"

namespace marovia::forms {

TfrmManiSite* frmManiSite = nullptr;

TfrmManiSite::TfrmManiSite(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    ui.setupUi(clientArea());
    setWindowTitle(QStringLiteral("管理站点"));
    setClientSize(191, 300);

    MoUrl = ui.MoUrl;
    brnSave = ui.brnSave;
    brnCanc = ui.brnCanc;
}

} // namespace marovia::forms
