#pragma once
// The small window behind "提醒…": the webhook's kind, its address and signing secret
// (kept in the keyring, shown masked, never put back into the edits), which moves are
// sent, and a test message.

#include "alerts/alertsender.h"
#include "alerts/alertsettings.h"
#include "alerts/secretstore.h"
#include "common/skinwindow.h"

#include <functional>
#include <memory>

namespace Ui {
class TfrmAlerts;
}

namespace marovia::forms {

struct AppServices;

class TfrmAlerts : public SkinWindow {
    Q_OBJECT
public:
    using Send = std::function<alerts::SendOutcome(const alerts::Webhook&, const alerts::AlertContent&)>;

    TfrmAlerts(const AppServices& services, alerts::SecretStore& keyring,
        alerts::AlertSettingsStore& settings, Send send = defaultSend(), QWidget* parent = nullptr);
    ~TfrmAlerts() override;

    static Send defaultSend();

    // Keeps the choices and closes the window; a refused address or a keyring that cannot
    // be written keeps it open with the reason.
    void btnOkClick();
    // Sends the test message to the address typed, or else the one kept.
    void btnTestClick();
    void btnClearClick();

    QString statusText() const;

protected:
    // Each showing reads what is kept.
    void showEvent(QShowEvent* event) override;

private:
    alerts::WebhookKind chosenKind() const;
    // The address and secret typed, or else the kept ones.
    alerts::Webhook webhook() const;
    void kindChanged();
    void showKept();
    void setStatus(const QString& text);

    const AppServices& services_;
    alerts::SecretStore& keyring_;
    alerts::AlertSettingsStore& settings_;
    Send send_;
    QString keptAddress_;
    QString keptSecret_;
    std::unique_ptr<Ui::TfrmAlerts> ui;
};

} // namespace marovia::forms
