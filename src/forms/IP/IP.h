#pragma once
// The IP lookup window: where an address or a domain is located.

#include "common/appcontext.h"
#include "common/skinwindow.h"

#include "ui_IP.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace marovia::forms {

class TfrmIP : public SkinWindow {
    Q_OBJECT
public:
    explicit TfrmIP(const AppContext& context, QWidget* parent = nullptr);

    QLineEdit* txtIP;
    QPushButton* btnCX;
    QPlainTextEdit* MoIP;

private:
    const AppContext& context_;
    Ui::TfrmIP ui;
};

extern TfrmIP* frmIP;

} // namespace marovia::forms
