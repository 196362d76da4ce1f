#pragma once
// The About window: product line, author, contact and the maker's site.

#include "common/appcontext.h"
#include "common/skinwindow.h"

#include "ui_about.h"

class QLabel;

namespace marovia::forms {

class TfrmAbout : public SkinWindow {
    Q_OBJECT
public:
    explicit TfrmAbout(const AppContext& context, QWidget* parent = nullptr);

    // Opens the maker's site in the browser.
    void bsSkinLinkLabel1Click();

    QLabel* bsSkinStdLabel1;
    QLabel* bsSkinStdLabel2;
    QLabel* bsSkinStdLabel3;
    QLabel* bsSkinStdLabel4;
    QLabel* bsSkinLinkLabel1;

protected:
    // Each showing centres the window on the main window.
    void showEvent(QShowEvent* event) override;
    // The labels size themselves to their text in the skin's fonts.
    void skinApplied() override;

private:
    const AppContext& context_;
    Ui::TfrmAbout ui;
};

extern TfrmAbout* frmAbout;

} // namespace marovia::forms
