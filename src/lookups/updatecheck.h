#pragma once
// The update check: the number on the maker's version page against the program's own.

#include "settings/settings.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace marovia::lookups {

// The program's own version as the check compares it (the About window shows 1.45).
inline constexpr double kOwnVersion = 1.4;

// The system's text-to-number rule: optional blanks (U+0020) at both ends, an optional
// sign, digits, optionally the locale's decimal separator followed by digits, an
// optional exponent (E or e, optional sign, digits), and nothing else: "2." and ".5"
// are no numbers. A number out of the double range does not convert.
std::optional<double> parseVersionNumber(const QString& text, const QLocale& locale);

// True when "/version.html" on the maker's host names a number greater than
// kOwnVersion. Never raises: every failure gives false.
bool updateAvailable(const Settings& settings, const QLocale& locale);

} // namespace marovia::lookups
