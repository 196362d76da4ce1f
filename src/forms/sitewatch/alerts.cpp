/*
 * Lets the user choose where move alerts are sent and which moves count, and try the choice out.
 * Each showing loads the kind and rule from the settings store and the address and secret from the
 * keyring into keptAddress_ and keptSecret_, while the edits start empty. An empty edit therefore
 * means "use what is kept": webhook() fills the gap for a test, and btnOkClick leaves that keyring
 * entry alone.
 */
#include "sitewatch/alerts.h"

#include "common/accessibility.h"
#include "common/errorbox.h"

#include "ui_alerts.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace marovia::forms {

TfrmAlerts::TfrmAlerts(const AppServices& services, alerts::SecretStore& keyring,
    alerts::AlertSettingsStore& settings, Send send, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , services_(services)
    , keyring_(keyring)
    , settings_(settings)
    , send_(std::move(send))
    , ui(std::make_unique<Ui::TfrmAlerts>())
{
    ui->setupUi(clientArea());
    closeOnEscape(this);
    setWindowTitle(QStringLiteral(" 提醒"));
    setClientSize(340, 206);
    // Each item carries its key as data, so choices are loaded and saved by key, independent of
    // label and position.
    for (const alerts::WebhookKind kind : alerts::kWebhookKinds)
        ui->cbKind->addItem(alerts::kindLabel(kind), alerts::kindKey(kind));
    for (const alerts::MoveRule rule : alerts::kMoveRules)
        ui->cbRule->addItem(alerts::ruleLabel(rule), alerts::ruleKey(rule));

    // Connected after the lists are filled, because adding the first item already changes the
    // current index; showEvent calls kindChanged itself.
    connect(ui->cbKind, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    connect(ui->btnTest, &QPushButton::clicked, this, handler(services_, this, &TfrmAlerts::btnTestClick));
    connect(ui->btnClear, &QPushButton::clicked, this, handler(services_, this, &TfrmAlerts::btnClearClick));
    connect(ui->btnOk, &QPushButton::clicked, this, handler(services_, this, &TfrmAlerts::btnOkClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

TfrmAlerts::~TfrmAlerts() = default;

TfrmAlerts::Send TfrmAlerts::defaultSend()
{
    return [](const alerts::Webhook& webhook, const alerts::AlertContent& content) {
        return alerts::sendAlert(webhook, content);
    };
}

QString TfrmAlerts::statusText() const
{
    return ui->lblStatus->text();
}

void TfrmAlerts::setStatus(const QString& text)
{
    ui->lblStatus->setText(text);
}

alerts::WebhookKind TfrmAlerts::chosenKind() const
{
    // A key that is not recognised falls back to GenericJson.
    return alerts::kindFromKey(ui->cbKind->currentData().toString())
        .value_or(alerts::WebhookKind::GenericJson);
}

alerts::Webhook TfrmAlerts::webhook() const
{
    // The address is trimmed, the secret is taken exactly as typed.
    const QString typedAddress = ui->edAddress->text().trimmed();
    const QString typedSecret = ui->edSecret->text();
    // A kind that takes no secret gets an empty one, even when keptSecret_ is filled.
    return { chosenKind(), typedAddress.isEmpty() ? keptAddress_ : typedAddress,
        alerts::kindTakesSecret(chosenKind()) ? (typedSecret.isEmpty() ? keptSecret_ : typedSecret)
                                              : QString() };
}

void TfrmAlerts::kindChanged()
{
    // Text already in the disabled secret edit stays there but is ignored, since webhook() and
    // btnOkClick ask kindTakesSecret again.
    const bool signs = alerts::kindTakesSecret(chosenKind());
    ui->edSecret->setEnabled(signs);
    ui->lblSecret->setEnabled(signs);
    ui->edAddress->setToolTip(chosenKind() == alerts::WebhookKind::Telegram
            ? QStringLiteral("https://api.telegram.org/bot<令牌>/sendMessage?chat_id=<会话>")
            : QString());
}

void TfrmAlerts::showKept()
{
    ui->edAddress->clear();
    ui->edSecret->clear();
    ui->edAddress->setPlaceholderText(keptAddress_.isEmpty()
            ? QStringLiteral("https://…")
            : QStringLiteral("已保存：") + alerts::maskedAddress(keptAddress_));
    ui->edSecret->setPlaceholderText(keptSecret_.isEmpty() ? QString() : QStringLiteral("已保存"));
}

void TfrmAlerts::showEvent(QShowEvent* event)
{
    SkinWindow::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; reloading then would wipe what the user has typed.
    if (event->spontaneous())
        return;
    const alerts::AlertSettings kept = settings_.load();
    ui->cbKind->setCurrentIndex(ui->cbKind->findData(alerts::kindKey(kept.kind)));
    ui->cbRule->setCurrentIndex(ui->cbRule->findData(alerts::ruleKey(kept.rule)));
    // Needed even after setCurrentIndex, which emits nothing when the index stays the same.
    kindChanged();
    // Cleared before the keyring is read, so that a failure message set below remains visible.
    setStatus({});
    try {
        keptAddress_ = keyring_.read(alerts::kAddressSecret).value_or(QString());
        keptSecret_ = keyring_.read(alerts::kSigningSecret).value_or(QString());
    } catch (const alerts::SecretStoreError&) {
        // The first read may have succeeded before the second threw, so both are emptied.
        keptAddress_.clear();
        keptSecret_.clear();
        setStatus(QStringLiteral("无法读取系统钥匙环"));
    }
    showKept();
}

void TfrmAlerts::btnTestClick()
{
    // The check below covers a kept address as well as a typed one. Nothing is saved by a test.
    const alerts::Webhook target = webhook();
    if (const QString problem = alerts::addressProblem(target.address); !problem.isEmpty()) {
        setStatus(problem);
        return;
    }
    // Disabled while send_ runs, so a click handled in the meantime starts no second test.
    ui->btnTest->setEnabled(false);
    setStatus(QStringLiteral("正在发送测试消息…"));
    const alerts::SendOutcome outcome = send_(target, alerts::testAlert());
    ui->btnTest->setEnabled(true);
    setStatus(
        outcome.sent ? QStringLiteral("测试消息已发送") : QStringLiteral("发送失败：") + outcome.failure);
}

void TfrmAlerts::btnClearClick()
{
    try {
        keyring_.remove(alerts::kAddressSecret);
        keyring_.remove(alerts::kSigningSecret);
    } catch (const alerts::SecretStoreError&) {
        setStatus(QStringLiteral("无法写入系统钥匙环"));
        return;
    }
    // Reached only when both removals went through; the kind and rule in the settings store are
    // untouched.
    keptAddress_.clear();
    keptSecret_.clear();
    showKept();
    setStatus(QStringLiteral("已清除保存的地址和密钥"));
}

void TfrmAlerts::btnOkClick()
{
    const QString typedAddress = ui->edAddress->text().trimmed();
    // An empty address is no error here: it skips the check and the write, and the stored one
    // stays. Only btnClearClick removes it.
    if (!typedAddress.isEmpty()) {
        if (const QString problem = alerts::addressProblem(typedAddress); !problem.isEmpty()) {
            setStatus(problem);
            return;
        }
    }
    try {
        if (!typedAddress.isEmpty())
            keyring_.write(alerts::kAddressSecret, typedAddress);
        if (!ui->edSecret->text().isEmpty() && alerts::kindTakesSecret(chosenKind()))
            keyring_.write(alerts::kSigningSecret, ui->edSecret->text());
    } catch (const alerts::SecretStoreError&) {
        setStatus(QStringLiteral("无法写入系统钥匙环，地址没有保存"));
        return;
    }
    // Saved after the keyring writes, so a refused address or a keyring failure leaves the stored
    // kind and rule as they were.
    settings_.save({ chosenKind(),
        alerts::ruleFromKey(ui->cbRule->currentData().toString()).value_or(alerts::MoveRule::All) });
    close();
}

} // namespace marovia::forms
