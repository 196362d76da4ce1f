// The "提醒…" window: what it keeps where (the address and secret in the keyring, the
// kind and rule in the plain settings), the masked showing of a kept address, the test
// message, and the reasons it stays open.

#include "common/appservices.h"
#include "sitewatch/alerts.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace marovia;
using namespace marovia::forms;

namespace {

// Runs the real dialog against three fakes or throwaway stores: an in-memory keyring, an ini file
// in a temporary folder, and a send function that only records its calls. The dialog is built with
// the fixture, before a test seeds those stores, so seeding must come before show(), after which
// the fields and status line are checked. Tests then drive the controls by object name and compare
// what reached the keyring, the file and the recorded calls.
const QString kAddress = QStringLiteral("https://oapi.dingtalk.com/robot/send?access_token=typed-token-0123");

class AlertsDialogTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, not as listed here: folder first,
    // since settings takes its path from it, and dialog last, since it is handed services, keyring
    // and settings and its callback fills sent.
    AlertsDialogTest()
        : settings(folder.filePath(QStringLiteral("alerts.ini")))
        , dialog(services, keyring, settings,
              [this](const alerts::Webhook& webhook, const alerts::AlertContent& content) {
                  // Each send is recorded and reported as a success at once, so no test touches
                  // the network.
                  sent.push_back({ webhook, content });
                  return alerts::SendOutcome { true, 1, {} };
              })
    {
    }

    template <typename Control> Control* control(const char* name)
    {
        // findChild matches the object name and the control's class together, so a renamed control
        // or a changed class fails here with the name printed.
        auto* found = dialog.findChild<Control*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void choose(const char* combo, const QString& key)
    {
        // Entries are found by their data key rather than their visible label. An unknown key
        // gives -1, which leaves the box with nothing selected.
        auto* box = control<QComboBox>(combo);
        box->setCurrentIndex(box->findData(key));
    }

    QTemporaryDir folder;
    alerts::MemorySecretStore keyring;
    alerts::AlertSettingsStore settings;
    std::vector<std::pair<alerts::Webhook, alerts::AlertContent>> sent;
    AppServices services;
    TfrmAlerts dialog;
};

TEST_F(AlertsDialogTest, KeepsTheAddressAndSecretInTheKeyringOnly)
{
    dialog.show();
    choose("cbKind", QStringLiteral("dingtalk"));
    choose("cbRule", QStringLiteral("worse"));
    control<QLineEdit>("edAddress")->setText(kAddress);
    control<QLineEdit>("edSecret")->setText(QStringLiteral("SECtyped"));
    control<QPushButton>("btnOk")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(keyring.read(alerts::kAddressSecret), kAddress);
    EXPECT_EQ(keyring.read(alerts::kSigningSecret), QStringLiteral("SECtyped"));
    EXPECT_EQ(settings.load().kind, alerts::WebhookKind::DingTalk);
    EXPECT_EQ(settings.load().rule, alerts::MoveRule::Worse);
    QFile file(folder.filePath(QStringLiteral("alerts.ini")));
    // This has to be an ASSERT: a file that did not open would yield no bytes, and both checks for
    // leaked text would then pass without proving anything.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Only a plain-letter piece of the address is searched for, so the check still finds it if the
    // ini format escapes the punctuation around it.
    EXPECT_FALSE(bytes.contains("typed-token")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("SECtyped")) << bytes.toStdString();
}

TEST_F(AlertsDialogTest, AKeptAddressIsShownMaskedAndNeverPutBack)
{
    keyring.write(alerts::kAddressSecret, kAddress);
    dialog.show();
    auto* address = control<QLineEdit>("edAddress");
    EXPECT_TRUE(address->text().isEmpty());
    EXPECT_EQ(address->echoMode(), QLineEdit::Password);
    // The mask keeps the scheme, the host and the last four characters: typed-token-0123 shows as
    // …0123, and the path and the rest of the token are dropped.
    EXPECT_EQ(address->placeholderText(), QStringLiteral("已保存：https://oapi.dingtalk.com/…0123"));
}

TEST_F(AlertsDialogTest, TheTestMessageGoesToTheKeptAddressWhenNoneIsTyped)
{
    keyring.write(alerts::kAddressSecret, kAddress);
    keyring.write(alerts::kSigningSecret, QStringLiteral("SECkept"));
    settings.save({ alerts::WebhookKind::DingTalk, alerts::MoveRule::All });
    dialog.show();
    control<QPushButton>("btnTest")->click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first.address, kAddress);
    EXPECT_EQ(sent[0].first.secret, QStringLiteral("SECkept"));
    EXPECT_EQ(sent[0].second.text, alerts::testAlert().text);
    EXPECT_EQ(dialog.statusText(), QStringLiteral("测试消息已发送"));
}

TEST_F(AlertsDialogTest, APlainHttpAddressIsRefusedAndNothingIsKept)
{
    dialog.show();
    control<QLineEdit>("edAddress")->setText(QStringLiteral("http://oapi.example.com/robot"));
    control<QPushButton>("btnTest")->click();
    EXPECT_TRUE(sent.empty());
    control<QPushButton>("btnOk")->click();
    EXPECT_TRUE(dialog.isVisible());
    // has_value() tells a missing entry from an empty one, so even storing an empty address would
    // fail.
    EXPECT_FALSE(keyring.read(alerts::kAddressSecret).has_value());
    EXPECT_TRUE(dialog.statusText().contains(QStringLiteral("https://")));
}

TEST_F(AlertsDialogTest, TheSecretIsOnlyAskedForByKindsThatSign)
{
    dialog.show();
    // One dialog goes through all the kinds in turn, so the secret field must follow each change
    // and not just the first.
    for (const alerts::WebhookKind kind : alerts::kWebhookKinds) {
        choose("cbKind", alerts::kindKey(kind));
        EXPECT_EQ(control<QLineEdit>("edSecret")->isEnabled(), alerts::kindTakesSecret(kind))
            << alerts::kindKey(kind).toStdString();
    }
}

TEST_F(AlertsDialogTest, WithoutAKeyringItSaysSoAndKeepsNothing)
{
    keyring.setUnavailable(true);
    dialog.show();
    // The failed read is reported as soon as the window shows; the failed write below has its own
    // text and replaces it.
    EXPECT_EQ(dialog.statusText(), QStringLiteral("无法读取系统钥匙环"));
    control<QLineEdit>("edAddress")->setText(kAddress);
    control<QPushButton>("btnOk")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.statusText(), QStringLiteral("无法写入系统钥匙环，地址没有保存"));
}

TEST_F(AlertsDialogTest, ClearRemovesTheKeptAddressAndSecret)
{
    keyring.write(alerts::kAddressSecret, kAddress);
    keyring.write(alerts::kSigningSecret, QStringLiteral("SECkept"));
    dialog.show();
    control<QPushButton>("btnClear")->click();
    EXPECT_FALSE(keyring.read(alerts::kAddressSecret).has_value());
    EXPECT_FALSE(keyring.read(alerts::kSigningSecret).has_value());
    // The hint falls back to the general one in the open window, without OK being pressed.
    EXPECT_EQ(control<QLineEdit>("edAddress")->placeholderText(), QStringLiteral("https://…"));
}

} // namespace
