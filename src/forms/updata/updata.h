#pragma once
// The update notice: a newer release exists, with a link to the maker's site.

#include "common/appcontext.h"
#include "common/skinwindow.h"

#include "ui_updata.h"

class QLabel;

namespace marovia::forms {

class TfrmUpdate : public SkinWindow {
    Q_OBJECT
public:
    explicit TfrmUpdate(const AppContext& context, QWidget* parent = nullptr);

    QLabel* bsSkinStdLabel1;
    QLabel* bsSkinStdLabel2;
    QLabel* bsSkinLinkLabel1;

private:
    const AppContext& context_;
    Ui::TfrmUpdate ui;
};

extern TfrmUpdate* frmUpdate;

} // namespace marovia::forms
