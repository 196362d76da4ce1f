/*
 * Checks a source definition file and tries its lookups on saved pages, telling what each would
 * return and why. runCheckSourcesCommand parses the arguments and calls checkSources, which loads
 * the file over the chosen built-in set, stops at its errors, and otherwise passes each page
 * through answerPage for the outcome and its reasons and through answerLine for the wording.
 * checkSources only gathers text and a status; the command prints them. commandLineSources uses
 * the same loader to build the settings of the query and batch commands.
 */
#include "cli/checksourcescommand.h"

#include "data/datafolder.h"
#include "lookups/scrape.h"
#include "lookups/sources/lookuprunner.h"
#include "lookups/sources/snapshots.h"
#include "lookups/sources/sourcedefinition.h"
#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdio>
#include <memory>

namespace marovia::cli {
namespace {

using lookups::SourceDefinition;

const QString kUsage = QStringLiteral(
    "用法：marovia --check-sources [文件] [--page 查询=保存的网页 ...]\n"
    "检查数据源文件（不给文件时为数据文件夹中的 sources.json，叠加在所选的内置数据源之上），\n"
    "并把每个保存的网页当作服务以状态 200 送来的答复，给出这项查询会得到什么，以及原因。\n"
    "查询是数据源中的名字，例如 BaiduSiteCount；网页可以是程序保存的页面快照（.html.gz）。\n"
    "\n"
    "退出状态：0 没有问题，1 有网页没有得到值，2 文件有错误，64 用法错误\n");

QString quoted(const QString& text)
{
    return QStringLiteral("“%1”").arg(text);
}

// A saved page carries no Content-Type: one that reads as UTF-8 is taken as declared so.
QByteArray assumedContentType(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    (void)decoder.decode(bytes);
    // Bytes that do not read as UTF-8 get a type without a charset, so no encoding is claimed for
    // them.
    return decoder.hasError() ? QByteArray("text/html") : QByteArray("text/html; charset=utf-8");
}

// A long span (markers far apart on a changed page) is shown by its two ends.
QString shortened(const QString& text)
{
    constexpr qsizetype kEnd = 60;
    // Up to 180 characters stay whole; a text of 181 is cut to its first 60, a note of the full
    // length and its last 60.
    if (text.size() <= 3 * kEnd)
        return text;
    return text.left(kEnd) + QStringLiteral("…（共 %1 个字符）…").arg(text.size()) + text.right(kEnd);
}

QString firstContained(const QStringList& phrases, const QString& text)
{
    for (const QString& phrase : phrases) {
        // Every text contains the empty phrase, so without this test an empty entry would be named
        // as the reason.
        if (!phrase.isEmpty() && text.contains(phrase))
            return phrase;
    }
    return {};
}

// Where the scrape found its markers, and what cleaning left of the span.
QString scrapeExplanation(const lookups::ScrapeDefinition& scrape, const QString& text)
{
    // An empty span counts as not found, so the next pair of markers gets its turn: first the main
    // pair, then the alternatives in their order. When none fits, the text names the main pair
    // only.
    const auto explain = [&](const QString& opening, const QString& closing) -> std::optional<QString> {
        const QString span = lookups::spanBetween(text, opening, closing);
        if (span.isEmpty())
            return std::nullopt;
        return QStringLiteral("在 %1 与 %2 之间找到 %3")
            .arg(quoted(opening), quoted(closing), quoted(shortened(span)));
    };
    if (std::optional<QString> found = explain(scrape.opening, scrape.closing))
        return *found;
    for (const lookups::ScrapeAlternative& alternative : scrape.alternatives) {
        if (std::optional<QString> found = explain(alternative.opening, alternative.closing))
            return *found + QStringLiteral("（备选标记）");
    }
    return QStringLiteral("页面中没有 %1 之后跟着 %2").arg(quoted(scrape.opening), quoted(scrape.closing));
}

struct PageAnswer {
    lookups::Outcome<QString> outcome;
    QStringList why;
};

PageAnswer answerPage(const SourceDefinition& definition, const QByteArray& bytes)
{
    // Answered before the page is looked at: the outcome carries no value or reason, only the
    // retired mark that answerLine and checkSources test.
    if (definition.retired)
        return { { {}, {}, true }, { QStringLiteral("已停止服务：这项查询不发出请求，记录中留空") } };
    net::FetchedBody body;
    body.bytes = bytes;
    body.contentType = assumedContentType(bytes);
    const lookups::AnswerReading reading = lookups::readAnswer(definition, body);
    // Decoded here only to word the reasons; the outcome and the verdict come from readAnswer.
    const QString text = net::decodedPage(body, definition.request.decoding).text;
    PageAnswer answer { reading.outcome, { scrapeExplanation(definition.scrape, text) } };
    if (reading.span)
        answer.why << QStringLiteral("清理后为 %1").arg(quoted(shortened(*reading.span)));
    const lookups::Verdicts& verdicts = definition.verdicts;
    // The verdict does not say which phrase led to it, so the phrase is looked up again in the
    // decoded text. A blocked page without such a phrase is explained by its length: 300
    // characters against a limit of 500 are shown as those two numbers.
    switch (reading.verdict.kind) {
    case lookups::VerdictKind::Zero:
        answer.why << QStringLiteral("页面含有 %1：没有结果，是真实的 0")
                          .arg(quoted(firstContained(verdicts.zeroPhrases, text)));
        break;
    case lookups::VerdictKind::Blocked:
        if (const QString phrase = firstContained(verdicts.blockedPhrases, text); !phrase.isEmpty())
            answer.why << QStringLiteral("页面含有 %1：判为被拦截").arg(quoted(phrase));
        else
            answer.why << QStringLiteral("页面只有 %1 个字符（短于 %2），又没有计数的标记：判为被拦截")
                              .arg(text.size())
                              .arg(verdicts.blockedShorterThan.value_or(0));
        break;
    case lookups::VerdictKind::Count:
        break;
    }
    return answer;
}

QString answerLine(const PageToCheck& page, const PageAnswer& answer)
{
    const QString head = QStringLiteral("%1（%2）：").arg(page.lookup, QDir::toNativeSeparators(page.path));
    // Tested before failure, since a retired lookup has no value to show.
    if (answer.outcome.retired)
        return head + QStringLiteral("不查询");
    // A failed outcome still has a value, the fallback, which is shown together with the reason.
    if (answer.outcome.failed())
        return head + QStringLiteral("返回 %1，失败：%2").arg(answer.outcome.value, answer.outcome.reason);
    return head + QStringLiteral("返回 %1").arg(shortened(answer.outcome.value));
}

void write(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    // Flushed at once, so the report and the messages on the other stream keep the order in which
    // they are written.
    std::fflush(stream);
}

} // namespace

// Reads the arguments from left to right and returns at the first problem, so the request may be
// half filled when the returned text is not empty. Both forms of --page leave their value in page
// and go on to the common split at the end of the loop; a file name skips it. Help ends the
// reading at once, and what follows it is not checked.
QString parseCheckSources(const QStringList& arguments, CheckSourcesRequest& request, bool& help)
{
    help = false;
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        const QString& argument = arguments[k];
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            help = true;
            return {};
        }
        QString page;
        if (argument == QLatin1String("--page")) {
            // The next argument is the value whatever it looks like: "--page -h" is refused for
            // its missing '=' and does not show the help.
            if (++k == arguments.size())
                return QStringLiteral("--page 需要 查询=保存的网页");
            page = arguments[k];
        } else if (argument.startsWith(QLatin1String("--page="))) {
            // Seven is the length of "--page=".
            page = argument.mid(7);
        } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            // A lone "-" does not count as an option and is taken as a file name.
            return QStringLiteral("未知的选项：%1").arg(argument);
        } else if (request.file.isEmpty()) {
            request.file = argument;
            continue;
        } else {
            return QStringLiteral("--check-sources 只接受一个文件，多出：%1").arg(argument);
        }
        const qsizetype equals = page.indexOf(QLatin1Char('='));
        // The first '=' splits, so the path may hold more of them: "BaiduSiteCount=a=b.html" gives
        // the path "a=b.html". A missing '=', an empty name as in "=a.html" and an empty path as
        // in "BaiduSiteCount=" are refused.
        if (equals <= 0 || equals == page.size() - 1)
            return QStringLiteral("--page 需要 查询=保存的网页，而不是 %1").arg(page);
        request.pages << PageToCheck { page.left(equals), page.mid(equals + 1) };
    }
    return {};
}

CheckSourcesOutcome checkSources(
    const CheckSourcesRequest& request, lookups::BuiltInSet chosen, const QString& dataFolderSources)
{
    CheckSourcesOutcome outcome;
    const QString file = request.file.isEmpty() ? dataFolderSources : request.file;
    // Only a file named by the user must exist. Without one in the data folder the built-in set is
    // checked alone.
    if (!request.file.isEmpty() && !QFileInfo::exists(file)) {
        outcome.messages << QStringLiteral("%1：文件不存在").arg(file);
        outcome.status = CheckStatus::FileHasErrors;
        return outcome;
    }
    const lookups::LoadedSources loaded = lookups::loadSources(chosen, file);
    const QString shownFile = QDir::toNativeSeparators(file);
    // Pages are not tried on a file with errors, as the set it describes would not be used.
    if (loaded.hasErrors()) {
        outcome.output += QStringLiteral("%1：有 %2 处错误，不会使用\n")
                              .arg(shownFile)
                              .arg(loaded.errors.size())
                              .toUtf8();
        outcome.messages = loaded.errors;
        outcome.status = CheckStatus::FileHasErrors;
        return outcome;
    }
    if (loaded.userFileUsed)
        outcome.output += QStringLiteral("%1：没有错误，叠加在“%2”之上\n")
                              .arg(shownFile, lookups::builtInSetLabel(chosen))
                              .toUtf8();
    else
        outcome.output += QStringLiteral("数据文件夹中没有 sources.json：检查内置的“%1”\n")
                              .arg(lookups::builtInSetLabel(chosen))
                              .toUtf8();

    // All names are checked before a page is read: every unknown one is reported, no page is
    // answered, and the next loop can rely on find() giving a definition.
    for (const PageToCheck& page : request.pages) {
        if (!loaded.set->find(page.lookup)) {
            outcome.messages << QStringLiteral("没有名为 %1 的查询").arg(page.lookup);
            outcome.status = CheckStatus::Usage;
        }
    }
    if (outcome.status == CheckStatus::Usage)
        return outcome;
    for (const PageToCheck& page : request.pages) {
        const SourceDefinition* definition = loaded.set->find(page.lookup);
        const std::optional<QByteArray> bytes = lookups::SnapshotStore::readPage(page.path);
        if (!bytes) {
            outcome.messages << QStringLiteral("%1：无法读取").arg(QDir::toNativeSeparators(page.path));
            outcome.status = CheckStatus::PageGaveNoValue;
            // One unreadable page does not keep the others from being tried.
            continue;
        }
        const PageAnswer answer = answerPage(*definition, *bytes);
        QString lines = answerLine(page, answer) + QLatin1Char('\n');
        for (const QString& why : answer.why)
            lines += QStringLiteral("  %1\n").arg(why);
        outcome.output += lines.toUtf8();
        // A later good page never sets the status back: one page without a value among three makes
        // the whole check end with 1.
        if (answer.outcome.failed() || answer.outcome.retired)
            outcome.status = CheckStatus::PageGaveNoValue;
    }
    return outcome;
}

CommandLineSources commandLineSources(
    const data::DataFolder& folder, const QString& file, const lookups::SourceChoice& choice)
{
    CommandLineSources sources;
    if (!file.isEmpty() && !QFileInfo::exists(file)) {
        sources.messages << QStringLiteral("%1：文件不存在").arg(file);
        sources.refused = true;
        return sources;
    }
    const lookups::LoadedSources loaded
        = lookups::loadSources(choice.set, file.isEmpty() ? lookups::userSourcesPath(folder) : file);
    // Set even when the file has errors: a caller that is not refused goes on with what the loader
    // settled on.
    sources.settings.sources = loaded.set;
    auto snapshots = std::make_shared<lookups::SnapshotStore>(lookups::SnapshotStore::folderIn(folder));
    // Pruned before the choice is looked at, so snapshots kept earlier are still pruned after the
    // user turns them off.
    snapshots->prune();
    if (choice.snapshots) {
        // The callback shares ownership of the store, which therefore lives as long as any copy of
        // these settings.
        sources.settings.keepAnswer = [snapshots](const QString& address, const QDateTime& time,
                                          const QByteArray& body) { snapshots->keep(address, time, body); };
    }
    if (loaded.hasErrors()) {
        sources.messages << (file.isEmpty()
                ? QStringLiteral("%1 有错误，没有使用，查询改用“%2”：")
                      .arg(loaded.userFilePath, lookups::builtInSetLabel(choice.set))
                : QStringLiteral("%1 有错误，没有查询：").arg(file));
        sources.messages << loaded.errors;
        // Errors in the data folder's file are only told and the query goes on. A file given by
        // name was asked for, so querying without it would answer something else.
        sources.refused = !file.isEmpty();
    }
    return sources;
}

int runCheckSourcesCommand(const QStringList& arguments)
{
    CheckSourcesRequest request;
    bool help = false;
    if (const QString problem = parseCheckSources(arguments, request, help); !problem.isEmpty()) {
        write(stderr, QStringLiteral("marovia: %1（用法见 marovia --check-sources --help）\n").arg(problem));
        return exitCode(ExitStatus::Usage);
    }
    if (help) {
        write(stdout, kUsage);
        return exitCode(ExitStatus::Answered);
    }
    const data::DataFolder folder(platform::dataFolderBase());
    const CheckSourcesOutcome outcome = checkSources(request,
        lookups::SourceChoiceStore(lookups::SourceChoiceStore::defaultPath()).load().set,
        lookups::userSourcesPath(folder));
    write(stdout, QString::fromUtf8(outcome.output));
    for (const QString& message : outcome.messages)
        write(stderr, QStringLiteral("marovia: %1\n").arg(message));
    // The values of CheckStatus are the exit codes themselves; the returns above take theirs from
    // ExitStatus.
    return int(outcome.status);
}

} // namespace marovia::cli
