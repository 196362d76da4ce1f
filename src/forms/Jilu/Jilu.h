#pragma once
// The query history window: the listed sites and the newest twenty runs of the chosen one.

#include "common/appcontext.h"
#include "common/skinwindow.h"
#include "common/stringgrid.h"

#include "ui_Jilu.h"

class QListWidget;
class QScrollBar;

namespace marovia::forms {

class TfrmJilu : public SkinWindow {
    Q_OBJECT
public:
    explicit TfrmJilu(const AppContext& context, QWidget* parent = nullptr);

    // The history grid's column widths, header row and row numbers.
    void chushihua();

    QListWidget* urlList;
    StringGrid* sgLishi;
    QScrollBar* Sbar;

private:
    const AppContext& context_;
    Ui::TfrmJilu ui;
};

extern TfrmJilu* frmJilu;

} // namespace marovia::forms
