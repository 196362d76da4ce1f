/*
 * Turns the bytes of a JSON source file into a SourceSet and gathers a message for each problem
 * instead of stopping at the first. Both entry points go through read(): the text is parsed, then
 * scanned a second time for line positions and repeated keys, and a Walker descends from the root.
 * Each step down extends a key path, which serves both to look up the line and to name the place
 * in a message. Values are written straight into the set as they are accepted, so a set that comes
 * with errors may be partly filled, and ok() has to be checked before it is used.
 */
#include "lookups/sources/sourcereader.h"

#include "lookups/sources/hostsetting.h"
#include "lookups/sources/jsonpositions.h"
#include "lookups/sourcetable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace marovia::lookups {
namespace {

// The bounds are written out again as digits in the readTimeoutMs message in readRequest, so a
// change here needs the same change there.
constexpr int kMinReadTimeoutMs = 100;
constexpr int kMaxReadTimeoutMs = 120'000;

// Several parser errors share one phrase where the reader of the file would mend them the same
// way. Errors not listed fall to the general phrase, so the result is never empty.
QString parseErrorText(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("对象没有用 } 结束");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("键后缺少冒号");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("列表没有用 ] 结束");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("缺少逗号");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("值无效");
    case QJsonParseError::TerminationByNumber:
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("数字无效");
    case QJsonParseError::IllegalEscapeSequence:
    case QJsonParseError::IllegalUTF8String:
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("文本无效或没有结束");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("结尾有多余的内容");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("嵌套太深");
    default:
        return QStringLiteral("格式有误");
    }
}

// The characters HTTP allows in a header name. The ranges are spelled out because QChar's own
// letter and digit tests would also accept characters outside ASCII.
bool isTokenCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
        || QStringView(u"!#$%&'*+-.^_`|~").contains(c);
}

// The headers the fetch sends itself, or that would change how the answer is read.
bool isReservedHeader(const QString& name)
{
    static const QStringList kReserved { QStringLiteral("Host"), QStringLiteral("User-Agent"),
        QStringLiteral("Accept"), QStringLiteral("Accept-Encoding"), QStringLiteral("Connection"),
        QStringLiteral("Content-Length"), QStringLiteral("Transfer-Encoding"),
        QStringLiteral("Proxy-Authorization"), QStringLiteral("TE"), QStringLiteral("Upgrade") };
    // HTTP header names are not case-sensitive, so "host" has to be refused just as "Host" is.
    return kReserved.contains(name, Qt::CaseInsensitive);
}

// A line break would end the header line and turn the rest of the text into a header of its own,
// so CR and LF are refused, and NUL with them.
bool fitsInHeader(const QString& text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QChar(u'\0'));
}

// Tells whether the source table has a row with this id. The comparison is exact, so an id in
// other case counts as unknown.
bool isLookupId(const QString& id)
{
    for (const SourceRow& row : sourceTable()) {
        if (row.id == id)
            return true;
    }
    return false;
}

// Ties a word as written in the file to its enum value. Walker::word searches such a table and
// onlyWords lists it, so a new entry is both accepted and named in the message.
template <typename T> struct Word {
    const char* word;
    T value;
};

const Word<net::Decoding> kDecodings[] = { { "codepage", net::Decoding::CodePage },
    { "declared", net::Decoding::Declared }, { "utf-8", net::Decoding::Utf8 } };
const Word<RedirectRule> kRedirectRules[] = { { "none", RedirectRule::None },
    { "follow", RedirectRule::Follow }, { "sameHost", RedirectRule::SameHost } };
const Word<NumberReading> kNumberReadings[] = { { "text", NumberReading::Text },
    { "int32", NumberReading::Int32 }, { "trimmedNonNegativeInt32", NumberReading::TrimmedNonNegativeInt32 },
    { "count", NumberReading::Count } };

// `只能是 "a"、"b" 或 "c"`
template <typename T, std::size_t N> QString onlyWords(const Word<T> (&words)[N])
{
    QString text = QStringLiteral("只能是 ");
    for (std::size_t i = 0; i < N; ++i) {
        // The last gap gets 或 and the ones before it 、. With three words, i = 1 adds 、 and i = 2
        // adds 或, since 2 + 1 == N.
        if (i > 0)
            text += i + 1 == N ? QStringLiteral(" 或 ") : QStringLiteral("、");
        text += QLatin1Char('"') + QLatin1String(words[i].word) + QLatin1Char('"');
    }
    return text;
}

// Walks one document, filling a set. Complete: every key must be there (a built-in set);
// otherwise the keys present replace what the set holds (a user's file).
class Walker {
public:
    Walker(const QString& fileName, const JsonPositions& positions, bool complete)
        : fileName_(fileName)
        , positions_(positions)
        , complete_(complete)
    {
    }

    void readSet(const QJsonObject& root, SourceSet& set);
    // Moves the list out, so it is called once, after the walk has ended.
    QStringList takeErrors() { return std::move(errors_); }

private:
    using Reader = std::function<void(const QJsonValue&, const QString&)>;

    void error(const QString& path, const QString& text);
    // Reports keys outside known; true when value is an object.
    bool object(const QJsonValue& value, const QString& path, std::initializer_list<const char*> known);
    // Reports a value that is no list; true when it is one.
    bool isList(const QJsonValue& value, const QString& path);
    // Reads key when present; complete sets must have it.
    void field(const QJsonObject& object, const QString& path, const char* key, const Reader& read,
        bool required = true);

    void text(const QJsonValue& value, const QString& path, QString& into, bool nonEmpty);
    void boolean(const QJsonValue& value, const QString& path, bool& into);
    std::optional<int> integer(
        const QJsonValue& value, const QString& path, int low, int high, const QString& range);
    template <typename T, std::size_t N>
    void word(const QJsonValue& value, const QString& path, const Word<T> (&words)[N], T& into);
    void texts(const QJsonValue& value, const QString& path, QStringList& into);
    void cleanSteps(const QJsonValue& value, const QString& path, QList<CleanStep>& into);

    void readLookup(const QJsonValue& value, const QString& path, SourceDefinition& into);
    void readRequest(const QJsonValue& value, const QString& path, RequestDefinition& into);
    void readTarget(const QJsonValue& value, const QString& path, QString& into);
    void readHeaders(const QJsonValue& value, const QString& path, QList<QPair<QString, QString>>& into);
    void readScrape(const QJsonValue& value, const QString& path, ScrapeDefinition& into);
    void readAlternatives(const QJsonValue& value, const QString& path, QList<ScrapeAlternative>& into);
    void readVerdicts(const QJsonValue& value, const QString& path, Verdicts& into);
    void readBlocked(const QJsonValue& value, const QString& path, Verdicts& into);

    // References, not copies: the file name and the positions must outlive the walker.
    const QString& fileName_;
    const JsonPositions& positions_;
    // Decides whether field() reports an absent key, whether every table row must have its lookup,
    // and whether a host must be the name of a setting.
    const bool complete_;
    QStringList errors_;
};

// The line is looked up by path, so path must be built with childPath and elementPath exactly as
// the position scan builds it.
void Walker::error(const QString& path, const QString& text)
{
    // Path and text are filled in by one arg call, so a percent sign with a digit inside a key is
    // not taken for the place of the text.
    errors_.append(
        QStringLiteral("%1 第 %2 行：%3：%4").arg(fileName_).arg(positions_.lineOf(path)).arg(path, text));
}

// An unknown key is reported but the result is still true, so the known keys beside it are read
// and their problems show up in the same run.
bool Walker::object(const QJsonValue& value, const QString& path, std::initializer_list<const char*> known)
{
    if (!value.isObject()) {
        error(path, QStringLiteral("应为对象（{…}）"));
        return false;
    }
    // In the order written, so the messages follow the file.
    for (const QString& key : positions_.keyOrder.value(path)) {
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == QLatin1String(k); }))
            error(childPath(path, key), QStringLiteral("未知的键"));
    }
    return true;
}

bool Walker::isList(const QJsonValue& value, const QString& path)
{
    if (value.isArray())
        return true;
    error(path, QStringLiteral("应为列表（[…]）"));
    return false;
}

// Every optional or mergeable key goes through here. An absent key leaves the target as it was,
// which is what makes a user's file merge into the base; it is an error only when the set must be
// complete and the key is required.
void Walker::field(
    const QJsonObject& object, const QString& path, const char* key, const Reader& read, bool required)
{
    const QString name = QLatin1String(key);
    const QString keyPath = childPath(path, name);
    // A key holding null counts as present and reaches its reader, so null can carry a meaning of
    // its own, as it does for userAgent, readTimeoutMs and shorterThan.
    if (object.contains(name))
        read(object.value(name), keyPath);
    else if (complete_ && required)
        error(keyPath, QStringLiteral("缺少这个键"));
}

// On an error the target keeps its old value. Callers that need to know the outcome pass a fresh
// local string with nonEmpty set: if it is still empty afterwards, the problem has already been
// reported.
void Walker::text(const QJsonValue& value, const QString& path, QString& into, bool nonEmpty)
{
    if (!value.isString())
        error(path, QStringLiteral("应为文本"));
    else if (nonEmpty && value.toString().isEmpty())
        error(path, QStringLiteral("不能为空"));
    else
        into = value.toString();
}

void Walker::boolean(const QJsonValue& value, const QString& path, bool& into)
{
    if (!value.isBool())
        error(path, QStringLiteral("应为 true 或 false"));
    else
        into = value.toBool();
}

// Gives the number only when it is whole and within low and high, both included; otherwise one
// error is recorded and nothing is returned. The range message comes from the caller, which knows
// the unit.
std::optional<int> Walker::integer(
    const QJsonValue& value, const QString& path, int low, int high, const QString& range)
{
    const double number = value.toDouble();
    if (!value.isDouble() || std::floor(number) != number) {
        error(path, QStringLiteral("应为整数"));
        return std::nullopt;
    }
    // The range is checked while the value is still a double, because converting something like
    // 1e10 to int would be undefined.
    if (number < low || number > high) {
        error(path, range);
        return std::nullopt;
    }
    return int(number);
}

// Matches the whole word, case included: "Follow" is not "follow". When nothing matches, the
// target keeps its value and the message lists the words allowed.
template <typename T, std::size_t N>
void Walker::word(const QJsonValue& value, const QString& path, const Word<T> (&words)[N], T& into)
{
    if (!value.isString()) {
        error(path, QStringLiteral("应为文本"));
        return;
    }
    for (const Word<T>& w : words) {
        if (value.toString() == QLatin1String(w.word)) {
            into = w.value;
            return;
        }
    }
    error(path, onlyWords(words));
}

// Replaces the whole list rather than adding to it, so an empty list in a user's file clears what
// the set held.
void Walker::texts(const QJsonValue& value, const QString& path, QStringList& into)
{
    if (!isList(value, path))
        return;
    QStringList list;
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString item;
        // A refused item still takes its place as an empty text; its error is recorded, so the
        // reading is no longer ok.
        text(array.at(i), elementPath(path, i), item, true);
        list.append(item);
    }
    into = list;
}

// Reads steps of two shapes and keeps their order. From ["&nbsp;", {"replace": "，", "with": ","}]
// the first step has no replacement and removes its text, the second swaps one comma for the
// other. The new list replaces the old one as a whole.
void Walker::cleanSteps(const QJsonValue& value, const QString& path, QList<CleanStep>& into)
{
    if (!isList(value, path))
        return;
    QList<CleanStep> steps;
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString itemPath = elementPath(path, i);
        const QJsonValue item = array.at(i);
        CleanStep step;
        if (item.isObject()) {
            // A replacement is whole wherever it stands.
            object(item, itemPath, { "replace", "with" });
            const QJsonObject replace = item.toObject();
            const QString replacePath = childPath(itemPath, QStringLiteral("replace"));
            const QString withPath = childPath(itemPath, QStringLiteral("with"));
            // The two keys are checked by hand because field() would let them be absent in a
            // user's file, and half a replacement has no base to be completed from.
            if (!replace.contains(QLatin1String("replace")))
                error(replacePath, QStringLiteral("缺少这个键"));
            else
                text(replace.value(QLatin1String("replace")), replacePath, step.text, true);
            if (!replace.contains(QLatin1String("with"))) {
                error(withPath, QStringLiteral("缺少这个键"));
            } else {
                QString with;
                // The replacement may be empty, unlike the text to look for, which would otherwise
                // match everywhere.
                text(replace.value(QLatin1String("with")), withPath, with, false);
                step.with = with;
            }
        } else if (item.isString()) {
            text(item, itemPath, step.text, true);
        } else {
            error(itemPath, QStringLiteral("应为文本或 {\"replace\": …, \"with\": …}"));
        }
        steps.append(step);
    }
    into = steps;
}

void Walker::readSet(const QJsonObject& root, SourceSet& set)
{
    // The root's path is empty, so paths below it begin with the key itself, as in
    // "lookups.BaiduSiteCount".
    object(root, {}, { "format", "name", "written", "experimental", "lookups" });
    // The format number is required in a user's file too, so it does not go through field(). The
    // text "1" is refused, as only the number compares equal.
    if (!root.contains(QLatin1String("format")))
        error(QStringLiteral("format"), QStringLiteral("缺少这个键"));
    else if (root.value(QLatin1String("format")) != QJsonValue(1))
        error(QStringLiteral("format"), QStringLiteral("只能是 1"));
    field(root, {}, "name", [&](const QJsonValue& v, const QString& p) { text(v, p, set.name, false); });
    field(
        root, {}, "written", [&](const QJsonValue& v, const QString& p) { text(v, p, set.written, false); });
    field(root, {}, "experimental",
        [&](const QJsonValue& v, const QString& p) { boolean(v, p, set.experimental); });
    field(root, {}, "lookups", [&](const QJsonValue& v, const QString& p) {
        // object() is not used here because the keys are lookup ids rather than a fixed list; the
        // loop below checks them against the source table.
        if (!v.isObject()) {
            error(p, QStringLiteral("应为对象（{…}）"));
            return;
        }
        const QJsonObject lookups = v.toObject();
        for (const QString& id : positions_.keyOrder.value(p)) {
            const QString lookupPath = childPath(p, id);
            if (!isLookupId(id)) {
                error(lookupPath, QStringLiteral("未知的查询"));
                continue;
            }
            // Finds the lookup already in the set, so a user's file changes only the keys it
            // holds, or makes one with default values. The id is then set because a new entry has
            // none.
            SourceDefinition& definition = set.lookups[id];
            definition.id = id;
            readLookup(lookups.value(id), lookupPath, definition);
        }
        if (!complete_)
            return;
        // The loop above sees only the ids the file holds, so rows of the table without a
        // definition have to be looked for separately.
        for (const SourceRow& row : sourceTable()) {
            if (!lookups.contains(row.id))
                error(childPath(p, row.id.toString()), QStringLiteral("缺少这个查询"));
        }
    });
}

// The four parts are read independently: a fault in the request does not keep the scrape from
// being checked. Only verdicts may be absent from a complete set.
void Walker::readLookup(const QJsonValue& value, const QString& path, SourceDefinition& into)
{
    if (!object(value, path, { "retired", "request", "scrape", "verdicts" }))
        return;
    const QJsonObject lookup = value.toObject();
    field(
        lookup, path, "retired", [&](const QJsonValue& v, const QString& p) { boolean(v, p, into.retired); });
    field(lookup, path, "request",
        [&](const QJsonValue& v, const QString& p) { readRequest(v, p, into.request); });
    field(lookup, path, "scrape",
        [&](const QJsonValue& v, const QString& p) { readScrape(v, p, into.scrape); });
    field(
        lookup, path, "verdicts",
        [&](const QJsonValue& v, const QString& p) { readVerdicts(v, p, into.verdicts); }, false);
}

void Walker::readRequest(const QJsonValue& value, const QString& path, RequestDefinition& into)
{
    if (!object(value, path,
            { "host", "scheme", "target", "userAgent", "headers", "decoding", "readTimeoutMs", "redirects",
                "processMessagesAfter" }))
        return;
    const QJsonObject request = value.toObject();
    // The host is read into a local first so that a name that is refused does not overwrite the
    // one in the set.
    field(request, path, "host", [&](const QJsonValue& v, const QString& p) {
        QString host;
        text(v, p, host, true);
        // Still empty means text() has already reported it; going on would add a second message
        // for the same value.
        if (host.isEmpty())
            return;
        // A built-in set asks only the hosts the settings hold.
        if (complete_ && !hostSetting(host))
            error(p, QStringLiteral("不是主机设置的名称"));
        else
            into.host = host;
    });
    field(request, path, "scheme", [&](const QJsonValue& v, const QString& p) {
        // Only the lower-case spellings are accepted, and the value is stored as written.
        if (v.isString() && (v.toString() == QLatin1String("http") || v.toString() == QLatin1String("https")))
            into.scheme = v.toString();
        else
            error(p, QStringLiteral("只能是 \"http\" 或 \"https\""));
    });
    field(request, path, "target",
        [&](const QJsonValue& v, const QString& p) { readTarget(v, p, into.target); });
    field(request, path, "userAgent", [&](const QJsonValue& v, const QString& p) {
        if (v.isNull()) {
            // Null takes the agent away even where the base set had one, whereas leaving the key
            // out keeps it. The word "default" gets no special treatment here and is stored like
            // any other text.
            into.userAgent.reset();
            return;
        }
        QString agent;
        text(v, p, agent, true);
        if (agent.isEmpty())
            return;
        if (!fitsInHeader(agent))
            error(p, QStringLiteral("不能含换行"));
        else
            into.userAgent = agent;
    });
    field(request, path, "headers",
        [&](const QJsonValue& v, const QString& p) { readHeaders(v, p, into.headers); });
    field(request, path, "decoding",
        [&](const QJsonValue& v, const QString& p) { word(v, p, kDecodings, into.decoding); });
    field(request, path, "readTimeoutMs", [&](const QJsonValue& v, const QString& p) {
        if (v.isNull()) {
            // Null drops the set's own limit, so a user's file can undo a timeout and not merely
            // change it.
            into.readTimeoutMs.reset();
            return;
        }
        if (const auto ms = integer(v, p, kMinReadTimeoutMs, kMaxReadTimeoutMs,
                QStringLiteral("应在 100 到 120000 毫秒之间，或为 null")))
            into.readTimeoutMs = *ms;
    });
    field(request, path, "redirects",
        [&](const QJsonValue& v, const QString& p) { word(v, p, kRedirectRules, into.redirects); });
    field(request, path, "processMessagesAfter",
        [&](const QJsonValue& v, const QString& p) { boolean(v, p, into.processMessagesAfter); });
}

// Accepts a target only if it contains {site} and every opening brace starts one of the two known
// variables. The stored target changes only after all checks have passed.
void Walker::readTarget(const QJsonValue& value, const QString& path, QString& into)
{
    QString target;
    text(value, path, target, true);
    if (target.isEmpty())
        return;
    if (!target.contains(QLatin1String("{site}"))) {
        error(path, QStringLiteral("必须包含 {site}"));
        return;
    }
    // Each brace is checked up to the next closing one. In "/s?q={site}&k={key}" the first name is
    // "site" and passes, the second is "key" and is refused. For "{{site}" the name read is
    // "{site", which is refused too.
    for (qsizetype open = target.indexOf(QLatin1Char('{')); open >= 0;
         open = target.indexOf(QLatin1Char('{'), open + 1)) {
        const qsizetype close = target.indexOf(QLatin1Char('}'), open);
        // A brace that is not closed gives an empty name, which matches neither variable and so
        // ends in the same error. For "{site}" at 0, close is 5 and the slice takes 5 - 0 - 1 = 4
        // characters.
        const QStringView name
            = close < 0 ? QStringView() : QStringView(target).sliced(open + 1, close - open - 1);
        if (name != u"site" && name != u"alexaAccessId") {
            error(path, QStringLiteral("只能用 {site} 和 {alexaAccessId} 两个变量"));
            return;
        }
    }
    into = target;
}

// Merges headers into the list one by one, so a user's file can add a header or change its value
// but not drop one. A bad header is reported and skipped, and the rest are still read.
void Walker::readHeaders(const QJsonValue& value, const QString& path, QList<QPair<QString, QString>>& into)
{
    if (!value.isObject()) {
        error(path, QStringLiteral("应为对象（{…}）"));
        return;
    }
    const QJsonObject headers = value.toObject();
    // The order written in the file is used because new headers are appended in it and are sent in
    // list order; QJsonObject would give the names sorted.
    for (const QString& name : positions_.keyOrder.value(path)) {
        const QString headerPath = childPath(path, name);
        // The empty name is tested on its own, since all_of is true for an empty range.
        if (name.isEmpty() || !std::all_of(name.cbegin(), name.cend(), isTokenCharacter)) {
            error(headerPath, QStringLiteral("不是有效的请求头名称"));
            continue;
        }
        if (isReservedHeader(name)) {
            error(headerPath, QStringLiteral("由程序自己发送，不能在这里设置"));
            continue;
        }
        QString headerValue;
        text(headers.value(name), headerPath, headerValue, false);
        if (!fitsInHeader(headerValue)) {
            error(headerPath, QStringLiteral("不能含换行"));
            continue;
        }
        // A header the set already sends keeps its place and takes the new value.
        const auto same = std::find_if(into.begin(), into.end(),
            [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
        // Only the value changes, so the name keeps the spelling it had first. "Cookie" and
        // "cookie" in one file are different JSON keys but end as one header, with the later
        // value.
        if (same != into.end())
            same->second = headerValue;
        else
            into.append({ name, headerValue });
    }
}

// Each key replaces its own part, so a user's file may change the opening alone and keep the
// closing, cleaning and number reading of the set. Alternatives may be absent even from a complete
// set.
void Walker::readScrape(const QJsonValue& value, const QString& path, ScrapeDefinition& into)
{
    if (!object(value, path, { "opening", "closing", "clean", "number", "alternatives" }))
        return;
    const QJsonObject scrape = value.toObject();
    field(scrape, path, "opening",
        [&](const QJsonValue& v, const QString& p) { text(v, p, into.opening, true); });
    field(scrape, path, "closing",
        [&](const QJsonValue& v, const QString& p) { text(v, p, into.closing, true); });
    field(
        scrape, path, "clean", [&](const QJsonValue& v, const QString& p) { cleanSteps(v, p, into.clean); });
    field(scrape, path, "number",
        [&](const QJsonValue& v, const QString& p) { word(v, p, kNumberReadings, into.number); });
    field(
        scrape, path, "alternatives",
        [&](const QJsonValue& v, const QString& p) { readAlternatives(v, p, into.alternatives); }, false);
}

// The list is replaced as a whole, so an item has no earlier value to fall back on and must bring
// all three of its keys, even in a user's file.
void Walker::readAlternatives(const QJsonValue& value, const QString& path, QList<ScrapeAlternative>& into)
{
    if (!isList(value, path))
        return;
    QList<ScrapeAlternative> alternatives;
    const QJsonArray array = value.toArray();
    // Each alternative is whole wherever it stands.
    Walker whole(fileName_, positions_, true);
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString itemPath = elementPath(path, i);
        ScrapeAlternative alternative;
        if (whole.object(array.at(i), itemPath, { "opening", "closing", "clean" })) {
            const QJsonObject item = array.at(i).toObject();
            whole.field(item, itemPath, "opening",
                [&](const QJsonValue& v, const QString& p) { whole.text(v, p, alternative.opening, true); });
            whole.field(item, itemPath, "closing",
                [&](const QJsonValue& v, const QString& p) { whole.text(v, p, alternative.closing, true); });
            whole.field(item, itemPath, "clean",
                [&](const QJsonValue& v, const QString& p) { whole.cleanSteps(v, p, alternative.clean); });
        }
        alternatives.append(alternative);
    }
    // The inner walker keeps its own error list; without this step its messages would be lost and
    // a faulty file would pass as ok.
    errors_.append(whole.takeErrors());
    into = alternatives;
}

void Walker::readVerdicts(const QJsonValue& value, const QString& path, Verdicts& into)
{
    if (!object(value, path, { "zero", "blocked" }))
        return;
    const QJsonObject verdicts = value.toObject();
    // Both keys are optional even in a complete set, since a lookup without verdict lists simply
    // goes by its scrape.
    field(
        verdicts, path, "zero", [&](const QJsonValue& v, const QString& p) { texts(v, p, into.zeroPhrases); },
        false);
    field(
        verdicts, path, "blocked", [&](const QJsonValue& v, const QString& p) { readBlocked(v, p, into); },
        false);
}

// The nested "blocked" object has no struct of its own: its keys fill the blocked fields of the
// same Verdicts that holds the zero phrases. All four are optional, and a list that is given
// replaces the old one.
void Walker::readBlocked(const QJsonValue& value, const QString& path, Verdicts& into)
{
    if (!object(value, path, { "locations", "statuses", "phrases", "shorterThan" }))
        return;
    const QJsonObject blocked = value.toObject();
    field(
        blocked, path, "locations",
        [&](const QJsonValue& v, const QString& p) { texts(v, p, into.blockedLocations); }, false);
    field(
        blocked, path, "phrases",
        [&](const QJsonValue& v, const QString& p) { texts(v, p, into.blockedPhrases); }, false);
    field(
        blocked, path, "statuses",
        [&](const QJsonValue& v, const QString& p) {
            if (!isList(v, p))
                return;
            QList<int> statuses;
            const QJsonArray array = v.toArray();
            for (qsizetype i = 0; i < array.size(); ++i) {
                // A status that is refused is left out of the list, so what is stored holds only
                // codes from 100 to 599.
                if (const auto status = integer(
                        array.at(i), elementPath(p, i), 100, 599, QStringLiteral("应为 100 到 599 的状态码")))
                    statuses.append(*status);
            }
            into.blockedStatuses = statuses;
        },
        false);
    field(
        blocked, path, "shorterThan",
        [&](const QJsonValue& v, const QString& p) {
            if (v.isNull()) {
                // Null switches the length rule off, including one taken over from the base set.
                into.blockedShorterThan.reset();
                return;
            }
            // classify() compares this with the size of the decoded QString, so it counts UTF-16
            // units. Zero is refused because no page is shorter than that, which would leave a
            // rule that never applies.
            if (const auto bytes
                = integer(v, p, 1, std::numeric_limits<int>::max(), QStringLiteral("应为正整数")))
                into.blockedShorterThan = *bytes;
        },
        false);
}

// The document's root object, or the one message that says why there is none.
std::optional<QJsonObject> rootOf(QByteArrayView text, const QString& fileName, QStringList& errors)
{
    QJsonParseError parseError {};
    // The parser's error offset counts bytes of this same text, which lets lineAtOffset turn it
    // into a line.
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        errors.append(QStringLiteral("%1 第 %2 行：不是有效的 JSON（%3）")
                          .arg(fileName)
                          .arg(lineAtOffset(text, parseError.offset))
                          .arg(parseErrorText(parseError.error)));
        return std::nullopt;
    }
    // A list at the top level is valid JSON too, so a parse without errors does not yet mean there
    // is an object to walk.
    if (!document.isObject()) {
        errors.append(QStringLiteral("%1 第 1 行：应为对象（{…}）").arg(fileName));
        return std::nullopt;
    }
    return document.object();
}

// Shared by both entry points, which differ in the starting set and in complete. When the text has
// no root object, the starting set comes back untouched with a single message.
SourceReading read(SourceSet start, QByteArrayView text, const QString& fileName, bool complete)
{
    SourceReading reading { std::move(start), {} };
    const std::optional<QJsonObject> root = rootOf(text, fileName, reading.errors);
    if (!root)
        return reading;
    // Positions are scanned only once the text is known to parse. They are a local declared before
    // the walker, which keeps a reference to them.
    const JsonPositions positions = scanJsonPositions(text);
    Walker walker(fileName, positions, complete);
    // QJsonObject holds one value per key, so a repeated key would otherwise vanish unnoticed.
    // These messages come before the walker's, whatever their lines.
    for (const auto& [path, line] : positions.duplicates)
        reading.errors.append(QStringLiteral("%1 第 %2 行：%3：重复的键").arg(fileName).arg(line).arg(path));
    walker.readSet(*root, reading.set);
    reading.errors.append(walker.takeErrors());
    return reading;
}

} // namespace

// Starts from an empty set. After errors the set is returned as far as it was filled, not emptied.
SourceReading readSourceSet(QByteArrayView text, const QString& fileName)
{
    return read({}, text, fileName, true);
}

SourceReading overrideSources(const SourceSet& base, QByteArrayView text, const QString& fileName)
{
    SourceReading reading = read(base, text, fileName, false);
    // The walker changes the copy in place, so an error found late leaves earlier keys already
    // replaced. Putting the base back makes the user's file count as a whole or not at all.
    if (!reading.ok())
        reading.set = base;
    return reading;
}

} // namespace marovia::lookups
