#pragma once
// The whois record of a domain, cut out of the whois web page as plain text.

#include "settings/settings.h"

#include <QString>

namespace marovia::lookups {

// The record between the page's start marker and its closing notice (or the whole page
// when they are missing), with every LF turned into CR LF. Never raises: a failure or an
// empty record gives "\r\n网络超时，请稍后重试...".
QString WhoisLookup(const Settings& settings, const QString& siteText);

} // namespace marovia::lookups
