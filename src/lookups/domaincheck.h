#pragma once

#include <QString>

namespace marovia::lookups {

// True when the text has the form of a domain name (matched whole, not trimmed).
// Any failure of the matcher gives false.
bool IsValidDomain(const QString& text);

} // namespace marovia::lookups
