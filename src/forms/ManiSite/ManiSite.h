#pragma once
// The site list editor: one site per line, saved to the sites list.

#include "common/appcontext.h"
#include "common/skinwindow.h"

#include "ui_ManiSite.h"

class QPlainTextEdit;
class QPushButton;

namespace marovia::forms {

class TfrmManiSite : public SkinWindow {
    Q_OBJECT
public:
    explicit TfrmManiSite(const AppContext& context, QWidget* parent = nullptr);

    QPlainTextEdit* MoUrl;
    QPushButton* brnSave;
    QPushButton* brnCanc;

private:
    const AppContext& context_;
    Ui::TfrmManiSite ui;
};

extern TfrmManiSite* frmManiSite;

} // namespace marovia::forms
