#pragma once
// The program's windows in their fixed order of creation.

#include "common/appcontext.h"

namespace marovia::forms {

class TfrmMain;

// Creates the six side windows after the main window, owned by it: site list
// editor, query history, whois, IP lookup, About, update notice. Sets their
// program-wide references. The IP window's start-up fetch runs meanwhile.
void createSideWindows(const AppContext& context, TfrmMain* owner);

}  // namespace marovia::forms
