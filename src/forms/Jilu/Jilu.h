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

    void FormCreate();
    void FormActivate();
    void urlListListBoxClick();

    // The history grid's column widths, header row and row numbers.
    void chushihua();
    // Empties the data cells: columns 1 to 12 of rows 1 to 20.
    void clearStringGrid();

    // Centred on the desktop the first time it is shown, where it was left afterwards.
    void setVisible(bool visible) override;

    QListWidget* urlList;
    StringGrid* sgLishi;
    QScrollBar* Sbar;

private:
    void showHistory(const QString& site);

    const AppContext& context_;
    Ui::TfrmJilu ui;
    bool placed_ = false;
};

extern TfrmJilu* frmJilu;

} // namespace marovia::forms
