#include "lookups/iplookup.h"

#include "lookups/fallback.h"
#include "lookups/scrape.h"
#include "net/pagefetch.h"

#include <array>

namespace marovia::lookups {
namespace {

// The service is asked as a client in its default state: the default user agent,
// no time-out of its own, redirects not followed.
constexpr net::FetchOptions kServiceOptions {};

// The window shows the first mebibyte of an answer (a line break shrinking from at
// most three characters to one): cleaning what it can never show held the window
// for seconds on a page of 50 MiB.
constexpr qsizetype kShownAnswerLimit = qsizetype(4) << 20;

QString shownPart(const QString& text)
{
    if (text.size() <= kShownAnswerLimit)
        return text;
    return text.left(
        text.at(kShownAnswerLimit - 1).isHighSurrogate() ? kShownAnswerLimit - 1 : kShownAnswerLimit);
}

QString sentenceOrPage(const QString& page, QStringView opening, QStringView closing)
{
    // A match always holds the opening literal, so an empty one means there was none.
    const QString sentence = spanBetween(page, opening, closing);
    return sentence.isEmpty() ? page : sentence;
}

QString ownAddress(const Settings& settings)
{
    // The program's start waits for this fetch, so it is bounded as a whole.
    const QString page = net::fetchPage(
        settings.makerHost, QStringLiteral("/ip/data/"), { .wholeDeadlineMs = kOwnAddressDeadlineMs });
    const QString text = shownPart(sentenceOrPage(page, u"您的IP是：", u"</div>"));
    const std::array<QStringView, 1> tail { u"\t</div>" };
    return removeLiterals(replaceAll(text, u"&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;", u"\r\n"), tail);
}

QString located(const Settings& settings, const QString& input)
{
    QString value = input;
    value.remove(QStringLiteral("http://"), Qt::CaseSensitive);
    const QString page = net::fetchPage(
        settings.makerHost, QStringLiteral("/ip/data/?ip=") + net::encodeQueryValue(value), kServiceOptions);
    const QString sentence = sentenceOrPage(page, u"您查询的IP:", u"<br/>");
    if (sentence.contains(QStringLiteral("您输入的好像火星IP")))
        return QStringLiteral("查询失败 !");
    const std::array<QStringView, 1> spaces { u"&nbsp;" };
    const std::array<QStringView, 1> breaks { u"<br/>" };
    QString text = replaceAll(removeLiterals(shownPart(sentence), spaces), u":", u"\uFF1A");
    return removeLiterals(replaceAll(text, u"<br>", u"\r\n"), breaks);
}

} // namespace

QString OwnAddressAnswer(const Settings& settings)
{
    try {
        return ownAddress(settings);
    } catch (...) {
        logFallback("OwnAddressAnswer", currentFailureReason());
        return QString();
    }
}

QString IpLookup(const Settings& settings, const QString& text)
{
    try {
        return located(settings, text);
    } catch (...) {
        logFallback("IpLookup", currentFailureReason());
        return QStringLiteral("网络超时,请稍后重试...");
    }
}

} // namespace marovia::lookups
