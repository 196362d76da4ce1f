#pragma once
// The data folder at the program's start: the temporaries that killed saves left go, and at
// the first start the folders and an empty sites list are made.

#include "data/datafolder.h"

#include <QDateTime>
#include <QStringList>

namespace marovia::data {

// Returns the sites list when the folder and the list are there; otherwise makes the folder,
// its record folder and an empty sites list, and returns no site. A folder that cannot be
// made goes unnoticed; a sites list that cannot be read or made raises text::FileError.
QStringList prepareDataFolder(const DataFolder& folder, const QDateTime& now);

} // namespace marovia::data
