// A user's source file on top of the described set: any bytes give either a set or
// messages that each name the file and a line within it, and a file with messages leaves
// the set as it was.

#include "fuzzcheck.h"
#include "lookups/sources/builtinsources.h"
#include "lookups/sources/jsonpositions.h"
#include "lookups/sources/sourcereader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace marovia;

namespace {

// The walk that places the keys sees every key the parser read, in every object and list.
void checkPositions(const QJsonValue& value, const QString& path, const lookups::JsonPositions& positions)
{
    FUZZ_CHECK(positions.lines.contains(path) || path.isEmpty());
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        const QStringList order = positions.keyOrder.value(path);
        const QStringList keys = object.keys();
        FUZZ_CHECK(QSet<QString>(order.begin(), order.end()) == QSet<QString>(keys.begin(), keys.end()));
        for (auto it = object.begin(); it != object.end(); ++it)
            checkPositions(it.value(), lookups::childPath(path, it.key()), positions);
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            checkPositions(array.at(i), lookups::elementPath(path, i), positions);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView text = fuzz::bytesOf(data, size);
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray());
    if (document.isObject())
        checkPositions(document.object(), {}, lookups::scanJsonPositions(text));
    const lookups::SourceSet& base = *lookups::describedSources();
    const lookups::SourceReading reading
        = lookups::overrideSources(base, text, QStringLiteral("sources.json"));
    const int lines = 1 + int(text.count('\n'));
    for (const QString& message : reading.errors) {
        FUZZ_CHECK(message.startsWith(QStringLiteral("sources.json 第 ")));
        const qsizetype end = message.indexOf(QStringLiteral(" 行："));
        FUZZ_CHECK(end > 0);
        bool ok = false;
        const int line = message.mid(15, end - 15).toInt(&ok);
        FUZZ_CHECK(ok && line >= 1 && line <= lines);
    }
    if (!reading.ok()) {
        FUZZ_CHECK(reading.set.lookups.size() == base.lookups.size());
        FUZZ_CHECK(reading.set.find(QStringLiteral("BaiduSiteCount"))->request
            == base.find(QStringLiteral("BaiduSiteCount"))->request);
        return 0;
    }
    // What a file that reads leaves must stand as a whole set.
    for (const auto& [id, definition] : reading.set.lookups) {
        FUZZ_CHECK(definition.request.target.contains(QStringLiteral("{site}")));
        FUZZ_CHECK(!definition.scrape.opening.isEmpty() && !definition.scrape.closing.isEmpty());
        FUZZ_CHECK(!definition.request.host.isEmpty());
        for (const auto& header : definition.request.headers)
            FUZZ_CHECK(
                !header.second.contains(QLatin1Char('\n')) && !header.second.contains(QLatin1Char('\r')));
    }
    return 0;
}
