#pragma once

#include <QPoint>
#include <QSize>

namespace marovia::forms {

// The top-left corner that leaves `margin` pixels between the window's bottom-right
// corner and the screen's.
inline QPoint bottomRightPlacement(QSize screen, QSize frame, QSize margin)
{
    return { screen.width() - frame.width() - margin.width(), screen.height() - frame.height() - margin.height() };
}

}  // namespace marovia::forms
