#pragma once
// The IP lookup window: where an address or a domain is located.

#include "common/appcontext.h"
#include "common/skinwindow.h"

#include <memory>

namespace Ui {
class TfrmIP;
}

namespace marovia::forms {

class TfrmIP : public SkinWindow {
    Q_OBJECT
public:
    // Makes the start-up fetch: the memo shows the user's own address once it returns.
    explicit TfrmIP(const AppContext& context, QWidget* parent = nullptr);
    ~TfrmIP() override;

    void FormCreate();
    // A mouse click into the edit; removes the prompt.
    void txtIPClick();
    // One lookup of the edit's text; nests when clicked again while it waits.
    void btnCXClick();

protected:
    void buildForm() override;
    void showEvent(QShowEvent* event) override;

private:
    void setMemoText(const QString& text);

    const AppContext& context_;
    LazyForm<Ui::TfrmIP> ui { this };
    // The start-up fetch's answer, until the memo exists.
    QString memoBeforeBuilt_;
};

extern TfrmIP* frmIP;

} // namespace marovia::forms
