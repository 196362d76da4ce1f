#pragma once
// What the command line's in-process tests share: the scripted engines answering every
// lookup of a run (or failing the chosen ones), a data folder, and the reading of JSON
// lines.

#include "support/enginepages.h"
#include "support/scriptedserver.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace marovia::testing {

class ScriptedEngines : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        sendQueryRunServicesTo(settings, server.hostPort());
        failing({});
        ASSERT_TRUE(QDir().mkpath(folder.recordFolderPath()));
    }

    // Each run's lookups (0 to 17) in the set answer "HTTP 404"; the others answer.
    void failing(const QSet<int>& lookups)
    {
        server.setHandler([this, lookups](const Request&) {
            const int index = int(server.requests().size() - 1) % 18;
            return lookups.contains(index) ? Reply::status(404) : queryRunPage(index);
        });
    }

    QStringList recordLines(const QString& site) const { return recordedLines(folder, site); }

    QTemporaryDir base;
    ScriptedServer server;
    Settings settings;
    data::DataFolder folder { base.path() };
};

inline QSet<int> allLookups()
{
    QSet<int> lookups;
    for (int n = 0; n < 18; ++n)
        lookups << n;
    return lookups;
}

// One JSON object per line, every line ended.
inline QList<QJsonObject> jsonObjects(const QByteArray& output)
{
    QList<QByteArray> lines = output.split('\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "every object ends its line";
    lines.removeLast();
    QList<QJsonObject> objects;
    for (const QByteArray& line : lines) {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(document.isObject()) << line.toStdString();
        objects << document.object();
    }
    return objects;
}

} // namespace marovia::testing
