#pragma once
// The whois window: a domain in, the registration record shown as text.

#include "common/appcontext.h"
#include "common/skinwindow.h"

#include <limits>
#include <memory>

namespace Ui {
class TfrmWhois;
}

namespace marovia::forms {

class TfrmWhois : public SkinWindow {
    Q_OBJECT
public:
    explicit TfrmWhois(const AppContext& context, QWidget* parent = nullptr);
    ~TfrmWhois() override;

    // Each showing: the site box's list reloaded from the sites list.
    void FormShow();
    // One lookup of the site box's text; nests when clicked again while it waits.
    void btnCXClick();

    // Lines as the memo displays them: wrapped lines count, an empty last line does not.
    // The count may stop once it is past stopAbove.
    int memoLineCount(int stopAbove = std::numeric_limits<int>::max()) const;
    // Whole lines the memo shows at its font and with its text; more switch its vertical
    // scroll bar on.
    int visibleLineCount() const;

protected:
    void buildForm() override;
    void showEvent(QShowEvent* event) override;

private:
    void setMemoText(const QString& text);

    const AppContext& context_;
    LazyForm<Ui::TfrmWhois> ui { this };
};

extern TfrmWhois* frmWhois;

} // namespace marovia::forms
