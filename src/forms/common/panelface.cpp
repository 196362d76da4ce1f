/*
 * Fills a control's background with its parent panel's window brush when the control lies wholly
 * on the panel's inner face. The test uses the present geometry, so a control that moves needs a
 * new call.
 */
#include "common/panelface.h"

#include <QPalette>
#include <QWidget>

namespace marovia::forms {
namespace {

// How far the skin's panel border with its rounded corners reaches in (skin.qss).
constexpr int kPanelFaceInset = 3;

} // namespace

void fillWithPanelFace(QWidget* control)
{
    const QWidget* panel = control->parentWidget();
    const bool onFace = panel && panel->property("skinRole").toString() == QLatin1String("panel")
        && panel->rect()
               .adjusted(kPanelFaceInset, kPanelFaceInset, -kPanelFaceInset, -kPanelFaceInset)
               .contains(control->geometry());
    if (onFace) {
        const QBrush& face = panel->palette().brush(QPalette::Window);
        if (control->palette().brush(control->backgroundRole()) != face) {
            QPalette palette = control->palette();
            palette.setBrush(control->backgroundRole(), face);
            control->setPalette(palette);
        }
    }
    // Elsewhere the fill is off. In a panel 200 wide the face begins at x = 3, so a control at x =
    // 2 is not filled.
    control->setAutoFillBackground(onFace);
}

} // namespace marovia::forms
