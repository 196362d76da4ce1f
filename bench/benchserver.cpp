// The benchmarks' scripted server in a process of its own, so that no side of a figure
// shares its thread or its process with the server:
//   marovia_bench_server pages [--sites=N] [--delay=MS]   the pages of query runs
//   marovia_bench_server page --bytes=N [--tls]           one page of N bytes for every target
// It prints "port N" once it listens and serves until its standard input closes.

#include "benchpages.h"

#include "support/scriptedserver.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <variant>

using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;
using marovia::testing::TlsIdentity;

namespace {

// The reply's steps after a wait of ms.
Reply delayed(const Reply& reply, int ms)
{
    Reply later = Reply::steps();
    later.wait(ms);
    for (const Reply::Step& step : reply.script()) {
        if (const auto* send = std::get_if<Reply::Send>(&step))
            later.send(send->bytes);
        else if (std::holds_alternative<Reply::Close>(step))
            later.close();
        else if (const auto* wait = std::get_if<Reply::Wait>(&step))
            later.wait(wait->ms);
        else
            later.reset();
    }
    return later;
}

int option(const QStringList& arguments, const QString& name, int fallback)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(name + QLatin1Char('=')))
            return argument.mid(name.size() + 1).toInt();
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const int delayMs = option(arguments, QStringLiteral("--delay"), 0);

    std::unique_ptr<ScriptedServer> server;
    if (arguments.value(0) == QLatin1String("page")) {
        server = arguments.contains(QStringLiteral("--tls"))
            ? std::make_unique<ScriptedServer>(TlsIdentity { QStringLiteral("server") })
            : std::make_unique<ScriptedServer>();
        const Reply page = Reply::ok(QByteArray(option(arguments, QStringLiteral("--bytes"), 4096), 'x'));
        server->setHandler([page](const Request&) { return page; });
    } else if (arguments.value(0) == QLatin1String("pages")) {
        server = std::make_unique<ScriptedServer>();
        const int sites = option(arguments, QStringLiteral("--sites"), 0);
        auto pages = marovia::bench::pageHandler(sites > 0
                ? marovia::bench::batchPages(marovia::bench::batchSites(sites))
                : marovia::bench::queryRunPages(QString::fromLatin1(marovia::bench::kBenchSite)));
        server->setHandler([pages = std::move(pages), delayMs](const Request& request) {
            return delayMs > 0 ? delayed(pages(request), delayMs) : pages(request);
        });
    } else {
        std::fprintf(stderr, "usage: %s pages [--sites=N] [--delay=MS] | page --bytes=N [--tls]\n", argv[0]);
        return 2;
    }
    if (!server->isListening()) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    std::printf("port %u\n", unsigned(server->port()));
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
