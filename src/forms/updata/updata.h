#pragma once
// The update notice: a newer release exists, with a link to the maker's site.

#include "common/appcontext.h"
#include "common/skinwindow.h"

#include <memory>

namespace Ui {
class TfrmUpdate;
}

namespace marovia::forms {

class TfrmUpdate : public SkinWindow {
    Q_OBJECT
public:
    // Margins between the notice and the bottom-right corner of the primary screen.
    static constexpr int kRightMargin = 30;
    static constexpr int kBottomMargin = 40;

    explicit TfrmUpdate(const AppContext& context, QWidget* parent = nullptr);
    ~TfrmUpdate() override;

    // Places the notice near the screen's bottom-right corner, once: a later showing
    // leaves it where it is.
    void FormCreate();
    // Opens the maker's site in the browser.
    void bsSkinLinkLabel1Click();

protected:
    void buildForm() override;
    // The labels size themselves to their text in the skin's fonts; a notice grown by
    // that keeps its bottom-right corner where it was placed.
    void skinApplied() override;

private:
    const AppContext& context_;
    LazyForm<Ui::TfrmUpdate> ui { this };
};

extern TfrmUpdate* frmUpdate;

} // namespace marovia::forms
