#pragma once
// The program's one skin: the style, font and palette of the whole program, and a style
// sheet that each window puts on its face (see SkinWindow) and each message box on itself.

class QApplication;
class QString;

namespace marovia::forms {

void applySkin(QApplication& app);

// The style sheet as stored in the program's resources, read once.
QString skinStyleSheet();

} // namespace marovia::forms
