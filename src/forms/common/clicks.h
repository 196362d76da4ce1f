#pragma once
// Clicks for controls that have none of their own (labels, line edits): a left
// release over the control is a click. A link can also be opened from the keyboard.

#include <functional>

class QWidget;

namespace marovia::forms {

enum class KeyboardActivation { None, EnterOrSpace };

// Calls onClick for every click on the control (and, when asked, for Enter or Space
// while it has the focus). The watcher lives as long as the control.
void onClick(
    QWidget* control, std::function<void()> onClick, KeyboardActivation keyboard = KeyboardActivation::None);

} // namespace marovia::forms
