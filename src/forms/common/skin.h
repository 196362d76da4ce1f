#pragma once
// The program's one skin: a style sheet for every window, applied application-wide.

class QApplication;
class QString;

namespace marovia::forms {

void applySkin(QApplication& app);

// The style sheet as stored in the program's resources.
QString skinStyleSheet();

} // namespace marovia::forms
