#pragma once
// A display whose lookup failed still shows the fallback answer, but muted and with a
// small warning mark, so that it is told apart from a real answer without relying on
// colour; its tooltip and accessible description give the reason.

#include <QColor>
#include <QString>

class QPainter;
class QRect;
class QWidget;

namespace marovia::forms {

// The muted text of a failed answer; it keeps a contrast of about 5:1 on white.
inline const QColor kFailedTextColor(0x66, 0x70, 0x7c);
// The warning mark's side at 100 %, in pixels.
inline constexpr int kFailureMarkSize = 12;

// Marks the control as failed for the reason, or takes the mark away when the reason is
// empty. The control's skin rules see the dynamic property "failed".
void markFailure(QWidget* control, const QString& reason);
bool hasFailureMark(const QWidget* control);

// Draws the warning mark at the right end of the area, centred on its height.
void paintFailureMark(QPainter& painter, const QRect& area);

} // namespace marovia::forms
