#pragma once
// What the site boxes' drop-down lists do beyond a plain combo box's.

class QComboBox;

namespace marovia::forms {

// The drop-down list is as wide as its longest entry (never narrower than the box, never
// wider than the screen the box is on), and stays so as the list is emptied and refilled.
void fitDropDownToEntries(QComboBox* box);

// Enter in the open drop-down list only picks the entry, as Escape only closes it. The
// window's own Enter handling asks enterPicksFromList first: the list is closed by the time
// the window sees that Enter, so the box remembers it until the event loop turns again.
void pickOnlyOnEnter(QComboBox* box);
bool enterPicksFromList(const QComboBox* box);

} // namespace marovia::forms
