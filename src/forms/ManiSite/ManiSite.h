#pragma once
// The site list editor: one site per line, saved to the sites list.

#include "common/appcontext.h"
#include "common/skinwindow.h"

#include <memory>

class QMenu;

namespace Ui {
class TfrmManiSite;
}

namespace marovia::forms {

class TfrmManiSite : public SkinWindow {
    Q_OBJECT
public:
    explicit TfrmManiSite(const AppContext& context, QWidget* parent = nullptr);
    ~TfrmManiSite() override;

    void FormCreate();
    void brnSaveClick();
    void brnCancClick();
    // Queries every site of the saved list, in the main window that owns the editor.
    void btnQueryAllClick();

    // The box's text as the sites list holds it: CR LF line breaks.
    QString memoText();
    // Puts the text into the box; every line break (CR LF, CR, LF) becomes one.
    void setMemoText(const QString& text);

    // The box's context menu: the edit's own items, then "数据源…".
    std::unique_ptr<QMenu> listMenu();

    // Typing belongs in the box whenever it shows.
    void setVisible(bool visible) override;

protected:
    void buildForm() override;

private:
    // Centred on the main window the first time it is shown, inside its screen.
    QPoint overMainWindow(QSize frame) const;
    // Steps 1 and 2 of 保存: the empty lines leave the box, and the box is written.
    void saveList();
    bool hasUnsavedEdits() const;

    const AppContext& context_;
    LazyForm<Ui::TfrmManiSite> ui { this };
    // The sites list as read at the start, until the box exists.
    QString memoBeforeBuilt_;
    // The box's text as last read or saved.
    QString savedPlainText_;
    // Told once per run that the list had to be saved as UTF-8.
    bool toldOfUtf8_ = false;
};

extern TfrmManiSite* frmManiSite;

// What the first save that cannot use the code page tells the user.
extern const QString kSavedAsUtf8Notice;
// What 查询全部站点 asks when the box holds edits not saved.
extern const QString kUnsavedListQuestion;

} // namespace marovia::forms
