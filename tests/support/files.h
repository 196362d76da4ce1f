#pragma once
// Small file helpers for tests: write exact bytes, read them back.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace marovia::testing {

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The file's bytes, or "<unreadable>" when it cannot be opened.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace marovia::testing
