#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>

namespace marovia::forms {

// The top-left corner that leaves `margin` pixels between the window's bottom-right
// corner and the screen's.
inline QPoint bottomRightPlacement(QSize screen, QSize frame, QSize margin)
{
    return { screen.width() - frame.width() - margin.width(),
        screen.height() - frame.height() - margin.height() };
}

// The top-left corner that centres a frame of the given size on the area.
inline QPoint centredPlacement(QRect area, QSize frame)
{
    return { area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2 };
}

// The frame made to fit the area: no larger than the area, and moved the least that puts it
// wholly inside.
inline QRect fittedFrame(QRect area, QRect frame)
{
    frame.setSize(frame.size().boundedTo(area.size()));
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() + 1 - frame.height()));
    return frame;
}

} // namespace marovia::forms
