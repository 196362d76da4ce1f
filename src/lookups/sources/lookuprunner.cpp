/*
 * Carries one lookup from its definition to a text value, with a reason when "0" stands in for a
 * failure. runLookup is the outer shell: it answers a retired definition at once and turns
 * whatever is thrown into a fallback. Inside it, Run::ask checks the suspension, fetches, hands
 * the raw body to the keeper and passes it to readAnswer, which decodes, scrapes, classifies and
 * then reads the number. The state shared between runs is the context's suspensions: a blocked
 * answer writes there, and later runs for the same host look there before sending.
 */
#include "lookups/sources/lookuprunner.h"

#include "data/historyrun.h"
#include "lookups/fallback.h"
#include "lookups/scrape.h"
#include "lookups/sources/builtinsources.h"
#include "lookups/sources/hostsetting.h"

#include <cmath>
#include <limits>

namespace marovia::lookups {
namespace {

// Steps run in order, each on the result of the one before. A step without a replacement deletes
// its text: removing "," and then " pages" turns "1,234 pages" into "1234".
QString cleaned(QString text, const QList<CleanStep>& steps)
{
    for (const CleanStep& step : steps) {
        if (step.text.isEmpty())
            continue;
        if (step.with)
            text = replaceAll(text, step.text, *step.with);
        else
            text.remove(step.text, Qt::CaseSensitive);
    }
    return text;
}

// {site} and {alexaAccessId} in one pass, so a value is never read as a variable.
QString expandedTarget(const QString& target, const QString& domain, const Settings& settings)
{
    QString result;
    qsizetype done = 0;
    // `done` marks how far the target has been copied. An unknown name goes out with its braces,
    // and an unclosed brace ends the loop, leaving the rest to the final append. With domain
    // a.com, "/?q={site}&k={x}" becomes "/?q=a.com&k={x}".
    for (qsizetype open = target.indexOf(QLatin1Char('{')); open >= 0;
         open = target.indexOf(QLatin1Char('{'), done)) {
        const qsizetype close = target.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        const QStringView name = QStringView(target).sliced(open + 1, close - open - 1);
        result += QStringView(target).sliced(done, open - done);
        if (name == u"site")
            result += domain;
        else if (name == u"alexaAccessId")
            result += settings.alexaAccessId;
        else
            result += QStringView(target).sliced(open, close + 1 - open);
        done = close + 1;
    }
    return result.append(QStringView(target).sliced(done));
}

// The request's texts as they go out, alive while the fetch runs.
struct RequestBytes {
    explicit RequestBytes(const RequestDefinition& request)
    {
        // The default word leaves the bytes empty just as a missing user agent does; sendUserAgent
        // in fetchOptionsOf is what tells the two apart.
        if (request.userAgent && *request.userAgent != QLatin1String(kDefaultUserAgentWord))
            userAgent = request.userAgent->toUtf8();
        for (const auto& [name, value] : request.headers)
            headers.append({ name.toLatin1(), value.toUtf8() });
    }
    QByteArray userAgent;
    QList<QPair<QByteArray, QByteArray>> headers;
};

net::FetchOptions fetchOptionsOf(const RequestDefinition& request, const RequestBytes& bytes)
{
    net::FetchOptions options;
    options.sendUserAgent = request.userAgent.has_value();
    options.userAgent = bytes.userAgent;
    options.headers = bytes.headers;
    options.readTimeoutMs = request.readTimeoutMs;
    // SameHost sets both flags, since it follows redirects but only within the host; None clears
    // both.
    options.followRedirects = request.redirects != RedirectRule::None;
    options.redirectsWithinHost = request.redirects == RedirectRule::SameHost;
    options.decoding = request.decoding;
    return options;
}

QString addressOf(const QString& host, const QString& target)
{
    const bool hasScheme = host.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || host.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    return (hasScheme ? host : QStringLiteral("http://") + host) + target;
}

// The cleaned text read as the scrape says; the fallback with its reason when it is none.
Outcome<QString> readNumber(NumberReading reading, const QString& text, const net::FetchedPage& page)
{
    // Only this reading trims. Under the others blanks reach the parser as they are, and under
    // Text a blank span counts as a value.
    const QString read = reading == NumberReading::TrimmedNonNegativeInt32 ? trimControlAndBlank(text) : text;
    if (read.isEmpty())
        return { QStringLiteral("0"), emptyPageReason(page) };
    switch (reading) {
    case NumberReading::Text:
        return { read, {} };
    case NumberReading::Int32:
    case NumberReading::TrimmedNonNegativeInt32: {
        const std::optional<qint32> number = parseInt32(read);
        if (!number)
            return { QStringLiteral("0"), notANumberReason(read) };
        // A negative number is clamped without a reason, so it isn't a failure: a parsed -5 gives
        // "0" here, but "-5" under Int32.
        return { QString::number(reading == NumberReading::Int32 ? *number : std::max<qint32>(0, *number)),
            {} };
    }
    case NumberReading::Count: {
        const std::optional<double> number = data::readValue(read);
        // The largest qint64 rounds up to 2^63 as a double, so the test must be >=: 2^63 itself no
        // longer fits and llround could not return it.
        if (!number || *number >= double(std::numeric_limits<qint64>::max()))
            return { QStringLiteral("0"), notANumberReason(read) };
        return { QString::number(qint64(std::llround(*number))), {} };
    }
    }
    return { read, {} };
}

// Lives for a single ask and holds only references, so the definition and the context must outlive
// it.
class Run {
public:
    Run(const SourceDefinition& definition, const LookupContext& context)
        : definition_(definition)
        , context_(context)
    {
    }

    Outcome<QString> ask(const QString& domain);

private:
    // Suspends under the definition's own host, the same key ask looks up, not under the host
    // requestHost returns. Both places must use the same key or the suspension would not be found.
    Outcome<QString> blocked(const QString& reason)
    {
        if (context_.suspensions)
            context_.suspensions->block(definition_.request.host, context_.now());
        return { QStringLiteral("0"), reason };
    }

    const SourceDefinition& definition_;
    const LookupContext& context_;
};

Outcome<QString> Run::ask(const QString& domain)
{
    const RequestDefinition& request = definition_.request;
    // Comes before anything is sent, so a suspended host gets no request at all.
    if (context_.suspensions) {
        if (const std::optional<int> left = context_.suspensions->minutesLeft(request.host, context_.now()))
            return { QStringLiteral("0"), EngineSuspensions::suspendedReason(*left) };
    }
    const QString host = requestHost(context_.settings, request.host, request.scheme);
    const QString target = expandedTarget(request.target, domain, context_.settings);
    net::FetchedBody body;
    try {
        const RequestBytes bytes(request);
        body = net::fetchBytes(host, target, fetchOptionsOf(request, bytes));
    } catch (const net::FetchError& error) {
        // These two failures carry a status and location from the service, so the verdicts can
        // still recognise a block. No page text is passed to them. Any other verdict rethrows, and
        // runLookup makes the fallback.
        if (error.kind() == net::FetchFailure::Status
            || error.kind() == net::FetchFailure::RedirectNotFollowed) {
            AnswerSeen refused;
            refused.status = error.status();
            refused.location = error.location();
            const Verdict verdict = classify(definition_.verdicts, refused);
            if (verdict.kind == VerdictKind::Blocked)
                return blocked(verdict.reason);
        }
        throw;
    }
    // Kept before it is read: a page that fails is the one the maintainer needs.
    const KeepAnswer& keep = context_.keepAnswer ? context_.keepAnswer : context_.settings.keepAnswer;
    if (keep)
        keep(addressOf(host, target), context_.now(), body.bytes);
    AnswerReading reading = readAnswer(definition_, body);
    if (reading.verdict.kind == VerdictKind::Blocked)
        return blocked(reading.verdict.reason);
    // The outcome is a member of a local, which a plain return would copy rather than move.
    return std::move(reading.outcome);
}

} // namespace

// The main markers come first, then the alternatives in order, each with its own cleaning steps.
// Emptiness is tested before cleaning, so a span that cleans down to nothing still counts as found
// and comes back as an empty string.
std::optional<QString> scrapePage(const ScrapeDefinition& scrape, const QString& page)
{
    QString span = spanBetween(page, scrape.opening, scrape.closing);
    if (!span.isEmpty())
        return cleaned(std::move(span), scrape.clean);
    for (const ScrapeAlternative& alternative : scrape.alternatives) {
        span = spanBetween(page, alternative.opening, alternative.closing);
        if (!span.isEmpty())
            return cleaned(std::move(span), alternative.clean);
    }
    return std::nullopt;
}

// Touches neither the network nor the suspensions, so it can also run on a stored body. Scraping
// has to precede classifying, because the verdicts are told whether the markers were found.
AnswerReading readAnswer(const SourceDefinition& definition, const net::FetchedBody& body)
{
    const net::FetchedPage page = net::decodedPage(body, definition.request.decoding);
    AnswerReading reading;
    reading.span = scrapePage(definition.scrape, page.text);
    reading.verdict = classify(definition.verdicts,
        { .status = body.status,
            .location = body.location,
            .text = page.text,
            .markerFound = reading.span.has_value() });
    if (reading.verdict.kind == VerdictKind::Blocked)
        reading.outcome = { QStringLiteral("0"), reading.verdict.reason };
    else if (reading.verdict.kind == VerdictKind::Zero)
        reading.outcome = { QStringLiteral("0"), {} };
    else
        reading.outcome = readNumber(definition.scrape.number, reading.span.value_or(QString()), page);
    return reading;
}

Outcome<QString> runLookup(
    const SourceDefinition& definition, const LookupContext& context, const QString& domain)
{
    // Returns before the fetch, the log and the message pump.
    if (definition.retired)
        return { {}, {}, true };
    Outcome<QString> outcome;
    try {
        outcome = Run(definition, context).ask(domain);
    } catch (...) {
        outcome = { QStringLiteral("0"), currentFailureReason() };
    }
    if (outcome.failed())
        logFallback(definition.id.toUtf8().constData(), outcome.reason);
    // Runs after failures too, and only once the outcome is settled and logged.
    if (definition.request.processMessagesAfter)
        processMessagesOutsideTheRun(context.processMessages);
    return outcome;
}

// toInt gives 0 for text that isn't a 32-bit number, and a retired lookup's empty text also
// becomes 0, so callers must check `retired` before using the value.
Outcome<qint32> asNumber(const Outcome<QString>& text)
{
    return { text.value.toInt(), text.reason, text.retired };
}

Outcome<QString> runLookup(const QString& id, const LookupContext& context, const QString& domain)
{
    // An id absent from the settings' set is looked up in the described one. The id must exist
    // there, since the result is dereferenced.
    const SourceDefinition* definition = sourcesOr(context.settings.sources).find(id);
    if (!definition)
        definition = describedSources()->find(id);
    return runLookup(*definition, context, domain);
}

} // namespace marovia::lookups
