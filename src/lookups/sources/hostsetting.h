#pragma once
// The host settings a source definition may name: "baiduHost" stands for Settings::baiduHost.

#include "settings/settings.h"

#include <QString>

namespace marovia::lookups {

using HostSetting = QString Settings::*;

// Null when name is no host setting's name.
HostSetting hostSetting(const QString& name);

// The host text the lookup asks: the setting's text, or the definition's host itself
// when it names no setting; with "https://" before it when the scheme is https and the
// text carries no scheme of its own.
QString requestHost(const Settings& settings, const QString& host, const QString& scheme);

} // namespace marovia::lookups
