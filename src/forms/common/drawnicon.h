#pragma once
// Icons drawn with QPainter for every size and device pixel ratio they are shown at, so they
// stay sharp at any scale; each size in device pixels is drawn once.

#include <QIcon>
#include <QList>
#include <QSize>

#include <functional>

class QPainter;

namespace marovia::forms {

// The drawing works in units of the design size; it is also told the width in device
// pixels, for pictures that show more detail when larger.
using SizedDrawing = std::function<void(QPainter&, int devicePixels)>;

// sizes: the sizes the icon offers the window system; none offers no particular size.
QIcon drawnIcon(QSize designSize, SizedDrawing drawing, QList<QSize> sizes = {});

} // namespace marovia::forms
