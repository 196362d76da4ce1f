/*
 * Carries out one command given by the program's arguments, without a window, and returns its exit
 * status. runCommandLine sends --check-sources to a parser of its own and reads the rest with one
 * set of options shared by the commands; the command's function then refuses options it does not
 * take, fills a request and calls the code that does the work. During a batch, ProgressLines keeps
 * messages and the progress bar apart on standard error, and outside Windows StopOnSignals brings
 * a signal through a pipe into the event loop, where it stops the batch.
 */
#include "cli/commandline.h"

#include "alerts/alertsettings.h"
#include "alerts/keychainstore.h"
#include "cli/batchcommand.h"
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
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <QSocketNotifier>

#include <csignal>
#include <unistd.h>
#endif

namespace marovia::cli {

namespace {

const QString kHelp = QStringLiteral(
    "用法：marovia [命令] [选项]\n"
    "不带任何参数启动时打开程序窗口。\n"
    "\n"
    "命令：\n"
    "  query 站点... [--json | --csv] [--record] [--sources 文件]\n"
    "      不开窗口查询每个站点，写出每项的值和失败原因\n"
    "  batch [--json] [--shard K/N]\n"
    "      像“查询全部站点”一样查询站点列表中的每个站点（站点之间有间隔），\n"
    "      写入查询记录，有变化时发送提醒；进度写到标准错误\n"
    "  history 站点 [--csv | --json] [--all]\n"
    "      站点列表中一个站点的查询记录，从旧到新（不加 --all 时只取最新的二十次）\n"
    "  --check-sources [文件] [--page 查询=保存的网页 ...]\n"
    "      检查数据源文件，并用保存的网页试查询（详见 marovia --check-sources --help）\n"
    "\n"
    "选项：\n"
    "  --json         query：每个站点一行 JSON 对象（默认）；\n"
    "                 batch：每个站点一行 JSON 对象，另有 moves（变化的值）；\n"
    "                 history：每次查询一行 JSON 对象，键为 CSV 的列名\n"
    "  --csv          CSV，列与导出的文件相同（history 的默认）\n"
    "  --record       query：站点列表中的站点像在窗口中查询一样写入查询记录\n"
    "  --sources 文件 query：用这个数据源文件代替数据文件夹中的 sources.json\n"
    "  --all          history：全部查询记录，而不只是最新的二十次\n"
    "  --shard K/N    batch：只查询站点列表分成 N 份后的第 K 份（K 从 1 起），\n"
    "                 N 台机器各查一份，每个站点只被查询一次\n"
    "  -h, --help     显示本帮助\n"
    "  -v, --version  显示版本\n"
    "\n"
    "batch 的提醒地址取自系统钥匙环，或环境变量 MAROVIA_WEBHOOK_URL、\n"
    "MAROVIA_WEBHOOK_SECRET、MAROVIA_WEBHOOK_KIND（json、wecom、dingtalk、feishu、telegram）。\n"
    "\n"
    "退出状态：0 每项查询都有结果，1 部分查询失败，2 全部失败或站点无效，64 用法错误\n");

void writeOut(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    // Flushed on each call, so a program reading the batch through a pipe gets a site's line once
    // that site is done.
    std::fflush(stdout);
}

// One line, whatever the message holds: a file's reason may end in a line break.
void writeError(QString message)
{
    // Breaks inside the message become spaces and trimmed() drops those at its ends: "a\r\nb\n" is
    // written as "a  b".
    message.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray line = QStringLiteral("marovia: %1\n").arg(message.trimmed()).toUtf8();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

int usageError(const QString& message)
{
    writeError(message + QStringLiteral("（用法见 marovia --help）"));
    // Returns the status so that a caller can report the problem and leave in one statement.
    return exitCode(ExitStatus::Usage);
}

// One set for all commands: the parser accepts each option everywhere, and foreignOption then
// refuses those that do not belong. It compares addresses, so the options a command names as taken
// must be members of the same object.
struct Options {
    QCommandLineOption help { { QStringLiteral("h"), QStringLiteral("help") } };
    QCommandLineOption version { { QStringLiteral("v"), QStringLiteral("version") } };
    QCommandLineOption csv { QStringLiteral("csv") };
    QCommandLineOption json { QStringLiteral("json") };
    QCommandLineOption all { QStringLiteral("all") };
    QCommandLineOption record { QStringLiteral("record") };
    QCommandLineOption shard { QStringLiteral("shard"), {}, QStringLiteral("K/N") };
    QCommandLineOption sources { QStringLiteral("sources"), QString(), QStringLiteral("file") };
};

// An option the subcommand does not take, or none.
const QCommandLineOption* foreignOption(const QCommandLineParser& parser, const Options& options,
    std::initializer_list<const QCommandLineOption*> taken)
{
    // Help and version are not listed, as runCommandLine answers them before a command is chosen.
    // The first match in this order is reported: "batch --all --csv" is told of --csv. A new
    // option has to be added here too, or commands that do not take it would ignore it silently.
    for (const QCommandLineOption* option :
        { &options.csv, &options.json, &options.all, &options.record, &options.shard, &options.sources }) {
        if (parser.isSet(*option) && std::find(taken.begin(), taken.end(), option) == taken.end())
            return option;
    }
    return nullptr;
}

int foreignOptionError(const QString& command, const QCommandLineOption& option)
{
    // The options that reach this have a single, long name, so two dashes fit.
    return usageError(QStringLiteral("命令 %1 不接受选项 --%2").arg(command, option.names().first()));
}

int runQueryCommand(const QCommandLineParser& parser, const Options& options)
{
    if (const QCommandLineOption* option
        = foreignOption(parser, options, { &options.csv, &options.json, &options.record, &options.sources }))
        return foreignOptionError(QStringLiteral("query"), *option);
    QueryRequest request;
    // The first positional argument is the command itself.
    request.sites = parser.positionalArguments().mid(1);
    if (request.sites.isEmpty())
        return usageError(QStringLiteral("query 需要至少一个站点"));
    if (parser.isSet(options.csv) && parser.isSet(options.json))
        return usageError(QStringLiteral("--csv 与 --json 只能选一个"));
    // JSON when neither is given, unlike history, which defaults to CSV.
    request.format = parser.isSet(options.csv) ? QueryFormat::Csv : QueryFormat::Json;
    request.record = parser.isSet(options.record);
    const data::DataFolder folder(platform::dataFolderBase());
    // Without --sources the value is empty, which makes commandLineSources read the data folder's
    // file.
    const CommandLineSources sources = commandLineSources(folder, parser.value(options.sources),
        lookups::SourceChoiceStore(lookups::SourceChoiceStore::defaultPath()).load());
    for (const QString& message : sources.messages)
        writeError(message);
    // Tested after the messages are written, so the user sees why nothing was queried.
    if (sources.refused)
        return exitCode(ExitStatus::Failed);
    const QueryOutcome outcome
        = runQuery(sources.settings, folder, request, [] { return QDateTime::currentDateTime(); });
    writeOut(outcome.output);
    for (const QString& message : outcome.messages)
        writeError(message);
    return exitCode(outcome.status);
}

bool isTerminal(std::FILE* stream)
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

// The keyring is asked only where one can answer: on Linux a session bus is needed, and a
// server without one has the environment's address or none.
std::unique_ptr<alerts::SecretStore> commandLineKeyring(const QProcessEnvironment& environment)
{
#ifdef Q_OS_LINUX
    // The null store goes on to commandLineTarget as a null pointer, beside the environment.
    if (environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty())
        return nullptr;
#else
    Q_UNUSED(environment)
#endif
    return std::make_unique<alerts::KeychainSecretStore>();
}

// On a terminal the progress is one bar, redrawn in place; a message clears it first.
class ProgressLines {
public:
    explicit ProgressLines(bool terminal)
        : terminal_(terminal)
    {
    }
    // Leaves the line empty for whatever the terminal shows next, however the batch command
    // returns.
    ~ProgressLines() { clearBar(); }
    ProgressLines(const ProgressLines&) = delete;
    ProgressLines& operator=(const ProgressLines&) = delete;

    void progress(int place, int total, const QString& site)
    {
        // The terminal flag also chooses the text: with a bar, or only the count and the site.
        const QString text = progressText(place, total, site, terminal_);
        // "\r" goes back to the first column and "\x1b[K" erases to the end of the line, so a
        // short site name leaves no rest of a longer one. Elsewhere, as in a log file, each site
        // gets a line of its own and no control codes.
        const QByteArray line
            = (terminal_ ? QStringLiteral("\r\x1b[K") + text : text + QLatin1Char('\n')).toUtf8();
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
        std::fflush(stderr);
        // Stays false when standard error is no terminal, which keeps clearBar from writing
        // control codes there.
        barShown_ = terminal_;
    }
    void message(const QString& text)
    {
        // The bar is not drawn again after the message; the next site's progress does that.
        clearBar();
        writeError(text);
    }

private:
    void clearBar()
    {
        if (!barShown_)
            return;
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        barShown_ = false;
    }

    bool terminal_;
    bool barShown_ = false;
};

#ifndef Q_OS_WIN
// Global because a signal handler is given nothing but the signal's number. The first end is read,
// the second written; -1 marks an end that is not open.
int stopPipe[2] = { -1, -1 };

// Runs at any point of the program, so it may call only what POSIX allows in a handler, signal()
// and write() among them. The reset concerns this signal alone: after an interrupt, a first
// terminate still comes through here.
extern "C" void onStopSignal(int signalNumber)
{
    // A second one ends the process as if there were no handler.
    std::signal(signalNumber, SIG_DFL);
    const char byte = 1;
    // Nothing can be done about a failed write inside a handler; the variable only keeps the
    // compiler quiet about the ignored result.
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

// Interrupt and terminate (Ctrl+C, systemctl stop) end a batch as Stop does in the window:
// the site being queried records nothing, and the summary and alert of the sites done
// still come. The handler only writes to a pipe; the stop itself runs in the event loop.
class StopOnSignals {
public:
    StopOnSignals()
    {
        // Without a pipe no handler is installed, and the signals end the process as usual.
        if (::pipe(stopPipe) != 0)
            return;
        // Pipe and notifier come before the handlers, so the first signal caught already has
        // somewhere to write. The notifier needs the application object that runCommandLine has
        // made.
        notifier_ = std::make_unique<QSocketNotifier>(stopPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            char byte = 0;
            // The byte has to be taken out: as long as one waits in the pipe, the notifier fires
            // again.
            [[maybe_unused]] const ssize_t read = ::read(stopPipe[0], &byte, 1);
            // Empty whenever no batch runs, since runBatch hands over an empty function at its
            // end.
            if (stop_)
                stop_();
        });
        std::signal(SIGINT, onStopSignal);
        std::signal(SIGTERM, onStopSignal);
    }
    ~StopOnSignals()
    {
        // The order matters: first the handlers go, so that no signal writes to a closed pipe,
        // then the notifier, which must not watch a closed descriptor, and last the two ends.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        notifier_.reset();
        for (int& end : stopPipe) {
            // Skips ends that were never opened and marks the closed ones with -1.
            if (end >= 0)
                ::close(std::exchange(end, -1));
        }
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

    // An empty function takes the stop away again.
    void setStop(std::function<void()> stop) { stop_ = std::move(stop); }

private:
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> stop_;
};
#endif

int runBatchCommand(const QCommandLineParser& parser, const Options& options)
{
    if (const QCommandLineOption* option = foreignOption(parser, options, { &options.json, &options.shard }))
        return foreignOptionError(QStringLiteral("batch"), *option);
    // The command itself is the first positional argument, so more than one means that sites were
    // given.
    if (parser.positionalArguments().size() > 1)
        return usageError(QStringLiteral("batch 不接受站点，查询的是站点列表：%1")
                              .arg(parser.positionalArguments().mid(1).join(QLatin1Char(' '))));
    BatchRequest request;
    request.json = parser.isSet(options.json);
    if (parser.isSet(options.shard)) {
        request.shard = watch::parseShard(parser.value(options.shard));
        // A shard that cannot be read ends the command here; falling back to the whole list would
        // query sites that belong to other machines.
        if (!request.shard)
            return usageError(
                QStringLiteral("--shard 应为 K/N，1 ≤ K ≤ N，不是“%1”").arg(parser.value(options.shard)));
    }
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Held outside the callback because commandLineTarget is given a plain pointer; the store then
    // lives until the command returns.
    std::unique_ptr<alerts::SecretStore> keyring;
    BatchAlerts alerting;
    // Called only when the batch found moves, so the alert settings are read at that time and not
    // at the start.
    alerting.target = [&environment, &keyring] {
        const alerts::AlertSettingsStore store(alerts::AlertSettingsStore::defaultPath());
        // Without alerts set up in the window only the environment's address is used.
        if (store.isKept())
            keyring = commandLineKeyring(environment);
        return alerts::commandLineTarget(store.load(), keyring.get(), environment);
    };
    ProgressLines lines(isTerminal(stderr));
    BatchOutput output;
    output.out = writeOut;
    output.error = [&lines](const QString& message) { lines.message(message); };
    output.progress
        = [&lines](int place, int total, const QString& site) { lines.progress(place, total, site); };
#ifndef Q_OS_WIN
    StopOnSignals stopOnSignals;
    // On Windows stopWith keeps its default, which does nothing.
    output.stopWith
        = [&stopOnSignals](std::function<void()> stop) { stopOnSignals.setStop(std::move(stop)); };
#endif
    const data::DataFolder folder(platform::dataFolderBase());
    // With an empty file name the result is never refused: errors in the data folder's file are
    // told below and the batch goes on.
    const CommandLineSources sources = commandLineSources(
        folder, QString(), lookups::SourceChoiceStore(lookups::SourceChoiceStore::defaultPath()).load());
    for (const QString& message : sources.messages)
        writeError(message);
    const ExitStatus status = runBatch(
        sources.settings, folder, request, [] { return QDateTime::currentDateTime(); }, output, alerting);
    return exitCode(status);
}

int runHistoryCommand(const QCommandLineParser& parser, const Options& options)
{
    if (const QCommandLineOption* option
        = foreignOption(parser, options, { &options.csv, &options.json, &options.all }))
        return foreignOptionError(QStringLiteral("history"), *option);
    const QStringList sites = parser.positionalArguments().mid(1);
    // Exactly one site is taken; none and several get messages of their own.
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
    // Output and message are independent: whatever output there is has been written before the
    // message.
    if (!outcome.message.isEmpty())
        writeError(outcome.message);
    return exitCode(outcome.status);
}

} // namespace

QString versionText()
{
    // Joined by the compiler, so MAROVIA_VERSION must be defined as a string literal.
    return QStringLiteral("Marovia V " MAROVIA_VERSION);
}

int runCommandLine(int argc, char** argv)
{
    platform::attachParentConsole();
    QCoreApplication app(argc, argv);
    // The names the window gives itself, so both find the same per-user folders.
    QCoreApplication::setApplicationName(QStringLiteral("Marovia"));
    QCoreApplication::setOrganizationName(QStringLiteral("Marovia"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MAROVIA_VERSION));

    // Handled before the common parser, which does not know --page and would refuse it. Only the
    // first argument counts: in a later place --check-sources is an unknown option. mid(2) drops
    // the program's name and the option itself.
    if (argc > 1 && QCoreApplication::arguments().at(1) == QLatin1String("--check-sources"))
        return runCheckSourcesCommand(QCoreApplication::arguments().mid(2));

    const Options options;
    QCommandLineParser parser;
    parser.addOptions({ options.help, options.version, options.csv, options.json, options.all, options.record,
        options.shard, options.sources });
    // parse() only reports a problem, where process() would print its own text and end the
    // program; this way the message and the exit status are those of usageError.
    if (!parser.parse(QCoreApplication::arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        // The parser also fails without an unknown name, for instance when "--shard" comes last
        // and has no value.
        if (unknown.isEmpty())
            return usageError(QStringLiteral("无法读懂命令行"));
        const QString name = unknown.first();
        // Only the first unknown option is named, with one dash for a single letter and two for a
        // longer name: "-x", "--colour".
        return usageError(QStringLiteral("未知的选项：%1%2")
                              .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
    }
    // Help and version come before the command, so "batch --help" shows the help and queries
    // nothing.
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
    if (command == QLatin1String("batch"))
        return runBatchCommand(parser, options);
    // With an empty list every option is foreign: "foo --csv" is told of the option, and only
    // "foo" alone of the unknown command.
    if (const QCommandLineOption* option = foreignOption(parser, options, {}))
        return foreignOptionError(command, *option);
    return usageError(QStringLiteral("未知的命令：%1").arg(command));
}

} // namespace marovia::cli
