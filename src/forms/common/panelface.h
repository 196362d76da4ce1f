#pragma once
// Controls that sit on the flat face of a skinned panel (skinRole "panel"), as the main
// window's rank displays do.

class QWidget;

namespace marovia::forms {

// While the control lies wholly on its panel's flat face, clear of the border and the
// rounded corners, its background is filled with the face's colour: the control then
// counts as opaque, and repainting it no longer paints the window, the panel and the
// panel's caption beneath it. Elsewhere it stays transparent. Either way it looks the
// same. Call it again after the control has moved or changed its size.
void fillWithPanelFace(QWidget* control);

} // namespace marovia::forms
