#include "cli/commandline.h"

#include "cli/checksourcescommand.h"
#include "cli/exitstatus.h"
#include "cli/historycommand.h"
#include "cli/querycommand.h"
#include "data/datafolder.h"
#include "platform/platform.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace marovia::cli {

namespace {

const QString kHelp
    = QStringLiteral("用法：marovia [命令] [选项]\n"
                     "不带任何参数启动时打开程序窗口。\n"
                     "\n"
                     "命令：\n"
                     "  query 站点... [--json | --csv] [--record] [--sources 文件]\n"
                     "      不开窗口查询每个站点，写出每项的值和失败原因\n"
                     "  history 站点 [--csv | --json] [--all]\n"
                     "      站点列表中一个站点的查询记录，从旧到新（不加 --all 时只取最新的二十次）\n"
                     "  --check-sources [文件] [--page 查询=保存的网页 ...]\n"
                     "      检查数据源文件，并用保存的网页试查询（详见 marovia --check-sources --help）\n"
                     "\n"
                     "选项：\n"
                     "  --json         query：每个站点一行 JSON 对象（默认）；\n"
                     "                 history：每次查询一行 JSON 对象，键为 CSV 的列名\n"
                     "  --csv          CSV，列与导出的文件相同（history 的默认）\n"
                     "  --record       query：站点列表中的站点像在窗口中查询一样写入查询记录\n"
                     "  --sources 文件 query：用这个数据源文件代替数据文件夹中的 sources.json\n"
                     "  --all          history：全部查询记录，而不只是最新的二十次\n"
                     "  -h, --help     显示本帮助\n"
                     "  -v, --version  显示版本\n"
                     "\n"
                     "退出状态：0 每项查询都有结果，1 部分查询失败，2 全部失败或站点无效，64 用法错误\n");

void writeOut(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// One line, whatever the message holds: a file's reason may end in a line break.
void writeError(QString message)
{
    message.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray line = QStringLiteral("marovia: %1\n").arg(message.trimmed()).toUtf8();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

int usageError(const QString& message)
{
    writeError(message + QStringLiteral("（用法见 marovia --help）"));
    return exitCode(ExitStatus::Usage);
}

struct Options {
    QCommandLineOption help { { QStringLiteral("h"), QStringLiteral("help") } };
    QCommandLineOption version { { QStringLiteral("v"), QStringLiteral("version") } };
    QCommandLineOption csv { QStringLiteral("csv") };
    QCommandLineOption json { QStringLiteral("json") };
    QCommandLineOption all { QStringLiteral("all") };
    QCommandLineOption record { QStringLiteral("record") };
    QCommandLineOption sources { QStringLiteral("sources"), QString(), QStringLiteral("file") };
};

// An option the subcommand does not take, or none.
const QCommandLineOption* foreignOption(const QCommandLineParser& parser, const Options& options,
    std::initializer_list<const QCommandLineOption*> taken)
{
    for (const QCommandLineOption* option :
        { &options.csv, &options.json, &options.all, &options.record, &options.sources }) {
        if (parser.isSet(*option) && std::find(taken.begin(), taken.end(), option) == taken.end())
            return option;
    }
    return nullptr;
}

int foreignOptionError(const QString& command, const QCommandLineOption& option)
{
    return usageError(QStringLiteral("命令 %1 不接受选项 --%2").arg(command, option.names().first()));
}

int runQueryCommand(const QCommandLineParser& parser, const Options& options)
{
    if (const QCommandLineOption* option
        = foreignOption(parser, options, { &options.csv, &options.json, &options.record, &options.sources }))
        return foreignOptionError(QStringLiteral("query"), *option);
    QueryRequest request;
    request.sites = parser.positionalArguments().mid(1);
    if (request.sites.isEmpty())
        return usageError(QStringLiteral("query 需要至少一个站点"));
    if (parser.isSet(options.csv) && parser.isSet(options.json))
        return usageError(QStringLiteral("--csv 与 --json 只能选一个"));
    request.format = parser.isSet(options.csv) ? QueryFormat::Csv : QueryFormat::Json;
    request.record = parser.isSet(options.record);
    const data::DataFolder folder(platform::dataFolderBase());
    const CommandLineSources sources = commandLineSources(folder, parser.value(options.sources),
        lookups::SourceChoiceStore(lookups::SourceChoiceStore::defaultPath()).load());
    for (const QString& message : sources.messages)
        writeError(message);
    if (sources.refused)
        return exitCode(ExitStatus::Failed);
    const QueryOutcome outcome
        = runQuery(sources.settings, folder, request, [] { return QDateTime::currentDateTime(); });
    writeOut(outcome.output);
    for (const QString& message : outcome.messages)
        writeError(message);
    return exitCode(outcome.status);
}

int runHistoryCommand(const QCommandLineParser& parser, const Options& options)
{
    if (const QCommandLineOption* option
        = foreignOption(parser, options, { &options.csv, &options.json, &options.all }))
        return foreignOptionError(QStringLiteral("history"), *option);
    const QStringList sites = parser.positionalArguments().mid(1);
    if (sites.isEmpty())
        return usageError(QStringLiteral("history 需要一个站点"));
    if (sites.size() > 1)
        return usageError(
            QStringLiteral("history 只接受一个站点，多出：%1").arg(sites.mid(1).join(QLatin1Char(' '))));
    if (parser.isSet(options.csv) && parser.isSet(options.json))
        return usageError(QStringLiteral("--csv 与 --json 只能选一个"));

    HistoryRequest request;
    request.site = sites.first();
    request.format = parser.isSet(options.json) ? HistoryFormat::Json : HistoryFormat::Csv;
    request.all = parser.isSet(options.all);
    // The data folder the window uses.
    const CommandOutcome outcome = runHistory(data::DataFolder(platform::dataFolderBase()), request);
    writeOut(outcome.output);
    if (!outcome.message.isEmpty())
        writeError(outcome.message);
    return exitCode(outcome.status);
}

} // namespace

QString versionText()
{
    return QStringLiteral("Marovia V " MAROVIA_VERSION);
}

int runCommandLine(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The names the window gives itself, so both find the same per-user folders.
    QCoreApplication::setApplicationName(QStringLiteral("Marovia"));
    QCoreApplication::setOrganizationName(QStringLiteral("Marovia"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MAROVIA_VERSION));

    if (argc > 1 && QCoreApplication::arguments().at(1) == QLatin1String("--check-sources"))
        return runCheckSourcesCommand(QCoreApplication::arguments().mid(2));

    const Options options;
    QCommandLineParser parser;
    parser.addOptions({ options.help, options.version, options.csv, options.json, options.all, options.record,
        options.sources });
    if (!parser.parse(QCoreApplication::arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty())
            return usageError(QStringLiteral("无法读懂命令行"));
        const QString name = unknown.first();
        return usageError(QStringLiteral("未知的选项：%1%2")
                              .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
    }
    if (parser.isSet(options.help)) {
        writeOut(kHelp.toUtf8());
        return exitCode(ExitStatus::Answered);
    }
    if (parser.isSet(options.version)) {
        writeOut((versionText() + QLatin1Char('\n')).toUtf8());
        return exitCode(ExitStatus::Answered);
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(QStringLiteral("缺少命令"));
    const QString command = positional.first();
    if (command == QLatin1String("history"))
        return runHistoryCommand(parser, options);
    if (command == QLatin1String("query"))
        return runQueryCommand(parser, options);
    if (const QCommandLineOption* option = foreignOption(parser, options, {}))
        return foreignOptionError(command, *option);
    if (command == QLatin1String("batch"))
        return usageError(QStringLiteral("命令 %1 尚未实现").arg(command));
    return usageError(QStringLiteral("未知的命令：%1").arg(command));
}

} // namespace marovia::cli
