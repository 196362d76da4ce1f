#pragma once
// The About window: product line, author, contact and the maker's site.

#include "common/appcontext.h"
#include "common/skinwindow.h"

#include <memory>

namespace Ui {
class TfrmAbout;
}

namespace marovia::forms {

class TfrmAbout : public SkinWindow {
    Q_OBJECT
public:
    explicit TfrmAbout(const AppContext& context, QWidget* parent = nullptr);
    ~TfrmAbout() override;

    // Opens the maker's site in the browser.
    void bsSkinLinkLabel1Click();

protected:
    void buildForm() override;
    // Each showing centres the window on the main window.
    // The labels size themselves to their text in the skin's fonts.
    void skinApplied() override;

private:
    const AppContext& context_;
    LazyForm<Ui::TfrmAbout> ui { this };
};

extern TfrmAbout* frmAbout;

} // namespace marovia::forms
