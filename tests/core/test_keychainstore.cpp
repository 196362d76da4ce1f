// The keyring store on a machine without a keyring (no session bus): every call raises
// SecretStoreError within its wait, and nothing is written to a plain file instead.

#include "alerts/keychainstore.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace marovia::alerts;

namespace {

TEST(KeychainStore, WithoutAKeyringEveryCallFailsAndNoFileIsWritten)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath(QStringLiteral("no-bus")).toUtf8());

    KeychainSecretStore store(QStringLiteral("MaroviaTest"), 5000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(store.write(kAddressSecret, QStringLiteral("https://h.example/hook?key=kept-in-no-file")),
        SecretStoreError);
    EXPECT_THROW(store.read(kAddressSecret), SecretStoreError);
    EXPECT_LT(clock.elapsed(), 12000);

    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        ADD_FAILURE() << "written: " << files.next().toStdString();
}

} // namespace
