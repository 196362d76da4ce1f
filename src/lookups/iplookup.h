#pragma once
// The maker's IP service: the user's own public address, and where an address or a
// domain is located.

#include "settings/settings.h"

#include <QString>

namespace marovia::lookups {

// The service's sentence about the caller's own address, from "您的IP是：" to its
// "</div>" (or the whole page when the sentence is missing), its field gaps turned
// into line breaks. Never raises: a failure gives an empty text.
// The fetch takes at most kOwnAddressDeadlineMs in all, name lookup included.
QString OwnAddressAnswer(const Settings& settings);
inline constexpr int kOwnAddressDeadlineMs = 5000;

// The service's sentence about the address or domain in text (every "http://" removed),
// cleaned for display; "查询失败 !" when the service cannot place it. Never raises: a
// failure gives "网络超时,请稍后重试...".
QString IpLookup(const Settings& settings, const QString& text);

} // namespace marovia::lookups
