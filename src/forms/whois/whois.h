#pragma once
// The whois window: a domain in, the registration record shown as text.

#include "common/appcontext.h"
#include "common/skinwindow.h"

#include "ui_whois.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace marovia::forms {

class TfrmWhois : public SkinWindow {
    Q_OBJECT
public:
    explicit TfrmWhois(const AppContext& context, QWidget* parent = nullptr);

    QComboBox* txtUrl;
    QPushButton* btnCX;
    QPlainTextEdit* MoWhois;

private:
    const AppContext& context_;
    Ui::TfrmWhois ui;
};

extern TfrmWhois* frmWhois;

} // namespace marovia::forms
