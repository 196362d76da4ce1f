/*
 * Turns a failed or empty fetch into a short Chinese reason and logs it; a lookup calls
 * currentFailureReason inside its catch block and hands the text to logFallback.
 */
#include "lookups/fallback.h"

#include "lookups/regexp.h"
#include "net/cancellation.h"

// Silent unless switched on: QT_LOGGING_RULES="marovia.lookups.info=true".
Q_LOGGING_CATEGORY(lcLookups, "marovia.lookups", QtWarningMsg)

namespace marovia::lookups {

QString noCountReason()
{
    return QStringLiteral("页面中没有找到计数（可能为 0，也可能页面已改版）");
}

QString notANumberReason(const QString& text)
{
    return QStringLiteral("页面中的“%1”不是数字").arg(text);
}

QString currentFailureReason()
{
    // The bare throw raises the exception in flight again so that its type picks the text; with
    // none in flight it would end the program through std::terminate.
    try {
        throw;
    } catch (const net::FetchError& error) {
        return net::userText(error);
    } catch (const RegExpError&) {
        return QStringLiteral("匹配表达式出错");
    } catch (...) {
        return QStringLiteral("查询出错");
    }
}

QString emptyPageReason(const net::FetchedPage& page)
{
    return page.emptyBecause ? net::userText(*page.emptyBecause) : noCountReason();
}

void logFallback(const char* lookup, const QString& reason)
{
    qCInfo(lcLookups).noquote() << lookup << "gives its fallback:" << reason;
}

void processMessagesOutsideTheRun(const MessagePump& processMessages)
{
    const net::OutsideAnyRun outside;
    processMessages();
}

} // namespace marovia::lookups
