#pragma once
// What the site boxes' drop-down lists do beyond a plain combo box's.

class QComboBox;

namespace marovia::forms {

// The drop-down list is as wide as its longest entry (never narrower than the box, never
// wider than the screen the box is on), and stays so as the list is emptied and refilled.
void fitDropDownToEntries(QComboBox* box);

} // namespace marovia::forms
