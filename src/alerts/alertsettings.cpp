/*
 * Keeps the webhook kind and the move rule in an INI file, joins them with the address and secret
 * into an alert target, and sends a batch's alert to that target. The target is built first, from
 * the keyring or from the environment, and is then handed to alertBatchMoves with the moves. The
 * address and secret travel in the target and are not written to the settings file. A target
 * without a webhook has an empty problem when no address was found, or a text saying why none
 * could be made.
 */
#include "alerts/alertsettings.h"

#include <QFileInfo>
#include <QSettings>

namespace marovia::alerts {
namespace {

const QString kKindKey = QStringLiteral("alerts/kind");
const QString kRuleKey = QStringLiteral("alerts/moves");

} // namespace

AlertSettingsStore::AlertSettingsStore(QString path)
    : path_(std::move(path))
{
}

QString AlertSettingsStore::defaultPath()
{
    // The QSettings object serves just to work out the path; nothing is set in it, so no file is
    // written here.
    return QSettings(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Marovia"), QStringLiteral("alerts"))
        .fileName();
}

AlertSettings AlertSettingsStore::load() const
{
    AlertSettings settings;
    if (path_.isEmpty())
        return settings;
    const QSettings file(path_, QSettings::IniFormat);
    // A missing key reads as an empty string, which names no kind, so value_or keeps the default.
    // The two values fall back separately: kind "feishu" beside an unknown rule loads Feishu with
    // MoveRule::All.
    settings.kind = kindFromKey(file.value(kKindKey).toString()).value_or(settings.kind);
    settings.rule = ruleFromKey(file.value(kRuleKey).toString()).value_or(settings.rule);
    return settings;
}

void AlertSettingsStore::save(const AlertSettings& settings)
{
    if (path_.isEmpty())
        return;
    QSettings file(path_, QSettings::IniFormat);
    file.setValue(kKindKey, kindKey(settings.kind));
    file.setValue(kRuleKey, ruleKey(settings.rule));
}

bool AlertSettingsStore::isKept() const
{
    return !path_.isEmpty() && QFileInfo::exists(path_);
}

AlertTarget keyringTarget(const AlertSettings& settings, SecretStore& keyring)
{
    AlertTarget target;
    target.rule = settings.rule;
    try {
        const std::optional<QString> address = keyring.read(kAddressSecret);
        if (!address || address->isEmpty())
            return target;
        // The signing secret is asked for just when the kind signs, so WeCom needs one keyring
        // read. A missing secret becomes an empty one, which means unsigned.
        target.webhook = Webhook { settings.kind, *address,
            kindTakesSecret(settings.kind) ? keyring.read(kSigningSecret).value_or(QString()) : QString() };
    } catch (const SecretStoreError&) {
        target.problem = QStringLiteral("无法读取系统钥匙环");
    }
    return target;
}

AlertTarget commandLineTarget(
    const AlertSettings& settings, SecretStore* keyring, const QProcessEnvironment& environment)
{
    const QString address = environment.value(QLatin1String(kAddressVariable)).trimmed();
    if (address.isEmpty()) {
        if (keyring)
            return keyringTarget(settings, *keyring);
        return { std::nullopt, settings.rule, {} };
    }
    AlertTarget target;
    target.rule = settings.rule;
    const QString kindText = environment.value(QLatin1String(kKindVariable));
    // An empty variable falls back to the saved kind, but an unknown word is reported as a
    // problem, so the alert is not sent in another kind's format.
    const std::optional<WebhookKind> kind = kindText.isEmpty() ? settings.kind : kindFromKey(kindText);
    if (!kind) {
        target.problem = QStringLiteral("%1 不是已知的提醒类型").arg(QLatin1String(kKindVariable));
        return target;
    }
    target.webhook = Webhook { *kind, address,
        kindTakesSecret(*kind) ? environment.value(QLatin1String(kSecretVariable)) : QString() };
    return target;
}

std::optional<SendOutcome> alertBatchMoves(
    const AlertTarget& target, const QList<SiteMove>& moves, const SendOptions& options)
{
    // The rule is applied before the target is looked at: a batch with nothing to send returns
    // nothing even when the keyring failed.
    const std::optional<AlertContent> content = movesAlert(moves, target.rule);
    if (!content)
        return std::nullopt;
    if (!target.webhook) {
        // A keyring that cannot be asked is a failed send; no address kept is none.
        if (target.problem.isEmpty())
            return std::nullopt;
        qCWarning(lcAlerts).noquote() << "alert not sent:" << target.problem;
        return SendOutcome { false, 0, target.problem };
    }
    return sendAlert(*target.webhook, *content, options);
}

} // namespace marovia::alerts
