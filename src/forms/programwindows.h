#pragma once
// The program's windows in their fixed order of creation.

#include "common/appcontext.h"

class QApplication;

namespace marovia::forms {

class TfrmMain;

// Names the application, gives it its icon and desktop entry, Qt's own texts in
// Chinese, dresses it with the skin and keeps it running when the main window is
// closed (it only hides).
void prepareApplication(QApplication& app);

// Qt's Chinese translation of its own texts, where it is installed.
void installQtTranslation(QApplication& app);

// Creates the six side windows after the main window, owned by it: site list
// editor, query history, whois, IP lookup, About, update notice; then the sources window
// when the context has sources. Sets their program-wide references. The IP window's
// start-up fetch runs meanwhile.
void createSideWindows(const AppContext& context, TfrmMain* owner);

} // namespace marovia::forms
