// Where the alert's webhook comes from: the keyring (an in-memory store here), the
// environment on the command line, the plain settings file that never holds a secret,
// and the batch's one call that sends its moves.

#include "alerts/alertsettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace marovia::alerts;

namespace {

// Follows an alert from its stored settings to the message that goes out. The settings file gives
// kind and rule, and the keyring or the environment adds address and secret; together they become
// an AlertTarget holding a webhook, a problem or neither. alertBatchMoves turns that target and
// the moves into an outcome, or into nothing when there is nothing to send. The stores live in
// memory or in a temporary folder, and where a message is sent, a function takes the network's
// place.
const QString kAddress = QStringLiteral("https://oapi.dingtalk.com/robot/send?access_token=kept-token-0123");
const QString kSecret = QStringLiteral("SECkept-secret");

// One site with one move: what is measured, then the value before and after. The values are text,
// so the comma in 1,200 reaches the message unchanged.
const QList<SiteMove> kMoves { { QStringLiteral("ab.test"),
    { { QStringLiteral("百度收录"), QStringLiteral("1,200"), QStringLiteral("800") } } } };

TEST(AlertSettings, TheKindAndRuleAreKeptAndReadBack)
{
    QTemporaryDir folder;
    AlertSettingsStore store(folder.filePath(QStringLiteral("alerts.ini")));
    // The file does not exist yet, so these are the defaults that a first start sees.
    EXPECT_EQ(store.load().kind, WebhookKind::GenericJson);
    EXPECT_EQ(store.load().rule, MoveRule::All);
    store.save({ WebhookKind::Feishu, MoveRule::Worse });
    EXPECT_EQ(store.load().kind, WebhookKind::Feishu);
    EXPECT_EQ(store.load().rule, MoveRule::Worse);
}

TEST(AlertSettings, NoSecretEndsUpInAnyFile)
{
    // The keyring lives in memory, so whatever lands in this folder was written by the settings
    // store.
    QTemporaryDir folder;
    MemorySecretStore keyring;
    keyring.write(kAddressSecret, kAddress);
    keyring.write(kSigningSecret, kSecret);
    AlertSettingsStore store(folder.filePath(QStringLiteral("alerts.ini")));
    store.save({ WebhookKind::DingTalk, MoveRule::Counts });
    // The secrets are also read for use before the folder is searched, so the search covers the
    // whole way from saving to a ready target.
    const AlertTarget target = keyringTarget(store.load(), keyring);
    ASSERT_TRUE(target.webhook.has_value());
    // Looks into subfolders too, so a backup or a second file beside the settings would be found.
    QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    int seen = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains("kept-token-0123")) << file.fileName().toStdString();
        EXPECT_FALSE(bytes.contains("SECkept-secret")) << file.fileName().toStdString();
        ++seen;
    }
    // Exactly one file: the settings were really written and searched, and nothing else was left
    // behind. Without this count an empty folder would pass.
    EXPECT_EQ(seen, 1);
}

TEST(AlertTargets, TheWindowReadsTheKeyring)
{
    MemorySecretStore keyring;
    keyring.write(kAddressSecret, kAddress);
    keyring.write(kSigningSecret, kSecret);
    const AlertTarget target = keyringTarget({ WebhookKind::DingTalk, MoveRule::Worse }, keyring);
    // A fatal check, because the lines after it reach into the optional webhook.
    ASSERT_TRUE(target.webhook.has_value());
    EXPECT_EQ(target.webhook->address, kAddress);
    EXPECT_EQ(target.webhook->secret, kSecret);
    EXPECT_EQ(target.rule, MoveRule::Worse);
    // A kind that does not sign takes no secret along.
    EXPECT_TRUE(keyringTarget({ WebhookKind::WeCom, MoveRule::All }, keyring).webhook->secret.isEmpty());
}

// An empty keyring means alerts are not set up. With neither webhook nor problem, alertBatchMoves
// returns no outcome even though kMoves holds a move, so the user is told nothing.
TEST(AlertTargets, NoAddressKeptMeansNoAlertAndNoProblem)
{
    MemorySecretStore keyring;
    const AlertTarget target = keyringTarget({}, keyring);
    EXPECT_FALSE(target.webhook.has_value());
    EXPECT_TRUE(target.problem.isEmpty());
    EXPECT_FALSE(alertBatchMoves(target, kMoves).has_value());
}

TEST(AlertTargets, AKeyringThatCannotBeAskedIsAFailedSend)
{
    MemorySecretStore keyring;
    // Unlike an empty keyring, one that cannot be asked fills in the problem. The user may have
    // set up an alert, so silence would hide that it did not go out.
    keyring.setUnavailable(true);
    const AlertTarget target = keyringTarget({}, keyring);
    EXPECT_FALSE(target.webhook.has_value());
    EXPECT_FALSE(target.problem.isEmpty());
    const auto outcome = alertBatchMoves(target, kMoves);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->sent);
    // The problem text is handed on unchanged as the reason of the failed send.
    EXPECT_EQ(outcome->failure, target.problem);
}

TEST(AlertTargets, TheCommandLineReadsTheEnvironmentWithoutAKeyring)
{
    // Filled by hand, so variables set on the machine running the tests play no part.
    QProcessEnvironment environment;
    environment.insert(QLatin1String(kAddressVariable), kAddress);
    environment.insert(QLatin1String(kSecretVariable), kSecret);
    // The keyring may be null, as on a machine without one, as long as the environment names the
    // address.
    const AlertTarget target
        = commandLineTarget({ WebhookKind::DingTalk, MoveRule::All }, nullptr, environment);
    ASSERT_TRUE(target.webhook.has_value());
    EXPECT_EQ(target.webhook->address, kAddress);
    EXPECT_EQ(target.webhook->secret, kSecret);
    EXPECT_EQ(target.webhook->kind, WebhookKind::DingTalk);
}

TEST(AlertTargets, TheEnvironmentComesBeforeTheKeyringAndMayNameTheKind)
{
    MemorySecretStore keyring;
    // Differs from the address in the environment, so the result shows which source was used.
    keyring.write(kAddressSecret, QStringLiteral("https://kept.example/hook"));
    QProcessEnvironment environment;
    environment.insert(QLatin1String(kAddressVariable), kAddress);
    environment.insert(QLatin1String(kKindVariable), QStringLiteral("wecom"));
    const AlertTarget target
        = commandLineTarget({ WebhookKind::DingTalk, MoveRule::All }, &keyring, environment);
    ASSERT_TRUE(target.webhook.has_value());
    EXPECT_EQ(target.webhook->address, kAddress);
    // The kind from the environment wins over the DingTalk of the settings passed in.
    EXPECT_EQ(target.webhook->kind, WebhookKind::WeCom);

    // Replaces the earlier value. A kind that is not known is reported as a problem instead of
    // falling back to the kind in the settings.
    environment.insert(QLatin1String(kKindVariable), QStringLiteral("pager"));
    EXPECT_FALSE(commandLineTarget({}, &keyring, environment).problem.isEmpty());

    // Without the variable the keyring's address is taken.
    const AlertTarget kept = commandLineTarget({}, &keyring, QProcessEnvironment());
    ASSERT_TRUE(kept.webhook.has_value());
    EXPECT_EQ(kept.webhook->address, QStringLiteral("https://kept.example/hook"));
}

TEST(AlertTargets, TheBatchSendsItsMovesInOneCall)
{
    const AlertTarget target {
        Webhook { WebhookKind::WeCom, QStringLiteral("https://h.example/send?key=k"), {} }, MoveRule::All, {}
    };
    QList<QByteArray> bodies;
    SendOptions options;
    // Collects each body in place of sending it. The answer carries errcode 0, so no retry follows
    // and the number of bodies equals the number of messages.
    options.post = [&bodies](const QUrl&, const QByteArray&, const QByteArray& body,
                       const marovia::net::FetchOptions&) {
        bodies << body;
        return marovia::net::PostedAnswer { "{\"errcode\":0}", "application/json" };
    };
    const auto outcome = alertBatchMoves(target, kMoves, options);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->sent);
    ASSERT_EQ(bodies.size(), 1);
    // The text is found as plain UTF-8 bytes, so the JSON must not write these characters as
    // escapes.
    EXPECT_TRUE(bodies[0].contains("ab.test：百度收录 1,200 → 800"));
    // No move the rule sends: no message at all.
    const AlertTarget worseOnly { target.webhook, MoveRule::Counts, {} };
    // Under MoveRule::Counts a PageRank going from 3 to 4 is not sent. With no move left the
    // result is no outcome, which differs from a failed one.
    EXPECT_FALSE(alertBatchMoves(worseOnly,
        { { QStringLiteral("x.test"),
            { { QStringLiteral("PageRank"), QStringLiteral("3"), QStringLiteral("4") } } } },
        options)
                     .has_value());
    // Still the one body from before: the same options were passed, so a second post would have
    // been added here.
    EXPECT_EQ(bodies.size(), 1);
}

} // namespace
