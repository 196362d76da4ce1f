#pragma once
// The alert's plain settings (the webhook's kind and which moves are sent) in a file
// of their own in the user's configuration folder, and the webhook put together from
// them and the secrets: from the keyring in the window, from the environment first
// on the command line.

#include "alerts/alertsender.h"
#include "alerts/movemessage.h"
#include "alerts/secretstore.h"
#include "alerts/webhook.h"

#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <optional>

namespace marovia::alerts {

inline constexpr char kAddressVariable[] = "MAROVIA_WEBHOOK_URL";
inline constexpr char kSecretVariable[] = "MAROVIA_WEBHOOK_SECRET";
inline constexpr char kKindVariable[] = "MAROVIA_WEBHOOK_KIND"; // "wecom", "dingtalk", ...

struct AlertSettings {
    WebhookKind kind = WebhookKind::GenericJson;
    MoveRule rule = MoveRule::All;
};

class AlertSettingsStore {
public:
    // An empty path keeps nothing: the defaults are read, a save is dropped.
    explicit AlertSettingsStore(QString path);
    static QString defaultPath();

    // The defaults when the file is missing or names an unknown kind or rule.
    AlertSettings load() const;
    void save(const AlertSettings& settings);
    // The alerts were set up ("提醒…" was confirmed once): before that no keyring is asked.
    bool isKept() const;

private:
    QString path_;
};

// The webhook an alert goes to, with the rule of what is sent.
struct AlertTarget {
    std::optional<Webhook> webhook; // none: no address kept, or none to be had
    MoveRule rule = MoveRule::All;
    QString problem; // why there is none although one may be meant (no keyring), in Chinese
};

// What the window's alerts use. By default a keyring in memory that holds nothing and
// no settings file, so nothing is sent; the program gives the desktop's keyring.
struct AlertServices {
    std::shared_ptr<SecretStore> keyring = std::make_shared<MemorySecretStore>();
    QString settingsPath;
    SendOptions sending {};
};

// The window's: the address and secret from the keyring.
AlertTarget keyringTarget(const AlertSettings& settings, SecretStore& keyring);

// The command line's: MAROVIA_WEBHOOK_URL (and _SECRET, _KIND) when set, else the
// keyring when there is one.
AlertTarget commandLineTarget(
    const AlertSettings& settings, SecretStore* keyring, const QProcessEnvironment& environment);

// After a batch: the alert of its moves, when the rule sends some. Nothing when
// nothing was to be sent or no address is kept; a failed outcome when the keyring
// could not be asked.
std::optional<SendOutcome> alertBatchMoves(
    const AlertTarget& target, const QList<SiteMove>& moves, const SendOptions& options = {});

} // namespace marovia::alerts
