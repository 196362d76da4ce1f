#pragma once
// The two sets built into the program: the lookups as the program has always asked them
// (the default), and a set written for the engines' pages of today.

#include "lookups/sources/sourcedefinition.h"

#include <QString>

#include <memory>

namespace marovia::lookups {

inline constexpr char kDescribedSetFile[] = ":/sources/described.json";
inline constexpr char kTodaySetFile[] = ":/sources/today.json";

// Read once; a built-in set that does not read is a defect of the build and stops the program.
const std::shared_ptr<const SourceSet>& describedSources();
const std::shared_ptr<const SourceSet>& todaySources();

// The set a lookup runs with: the one given, or the described one when none is.
const SourceSet& sourcesOr(const std::shared_ptr<const SourceSet>& chosen);

} // namespace marovia::lookups
