/*
 * Turns a fetch failure into text in two forms. kindName gives a fixed English name, which the
 * FetchError constructor joins with the detail for what(); userText puts the same detail into a
 * Chinese sentence chosen by the kind. Both switch over every FetchFailure, so a new kind needs a
 * case in each.
 */
#include "net/fetcherror.h"

namespace marovia::net {

// The base class is initialised before the members, so detail is read for the message before it is
// moved into detail_. A Status failure with detail 404 gives the what() text "status: 404".
FetchError::FetchError(FetchFailure kind, QString detail, int status, QString location)
    : std::runtime_error(std::string(kindName(kind)) + ": " + detail.toStdString())
    , kind_(kind)
    , detail_(std::move(detail))
    , status_(status)
    , location_(std::move(location))
{
}

QString userText(const FetchError& error)
{
    const QString& d = error.detail();
    switch (error.kind()) {
    case FetchFailure::BadAddress:
        return QStringLiteral("地址无效：%1").arg(d);
    case FetchFailure::NameNotFound:
        return QStringLiteral("找不到主机 %1").arg(d);
    case FetchFailure::ConnectionRefused:
        return QStringLiteral("无法连接 %1").arg(d);
    case FetchFailure::ConnectLimit:
        return QStringLiteral("连接 %1 超时").arg(d);
    case FetchFailure::NetworkError:
        return QStringLiteral("网络错误（%1）").arg(d);
    case FetchFailure::Tls:
        return QStringLiteral("安全连接失败（%1）").arg(d);
    // The detail is already a full sentence for the user here, so nothing is put around it.
    case FetchFailure::Proxy:
        return d;
    case FetchFailure::Status:
        return QStringLiteral("HTTP %1").arg(d);
    case FetchFailure::RedirectNotFollowed:
        return QStringLiteral("重定向到 %1，未跟随").arg(d);
    case FetchFailure::RedirectOverLimit:
        return QStringLiteral("重定向次数过多（最后到 %1）").arg(d);
    case FetchFailure::RedirectDowngrade:
        return QStringLiteral("拒绝从 https 重定向到 %1").arg(d);
    case FetchFailure::BadRedirect:
        return QStringLiteral("重定向的地址无效：%1").arg(d);
    case FetchFailure::ReadTimeout:
        return QStringLiteral("请求超时（%1 毫秒）").arg(d);
    case FetchFailure::Deadline:
        return QStringLiteral("请求超过总时限（%1 毫秒）").arg(d);
    case FetchFailure::Malformed:
        return QStringLiteral("服务器的应答无法读取（%1）").arg(d);
    case FetchFailure::BodyTooLarge:
        return QStringLiteral("页面过大（超过 %1 字节）").arg(d);
    case FetchFailure::Cancelled:
        return QStringLiteral("查询已停止");
    }
    // Reached only by a value that has no case. Leaving out a default label lets compilers warn
    // when a new kind is forgotten above.
    return d;
}

// Returns string literals, so the result is not null, need not be freed and can go straight into
// the std::string that the constructor builds.
const char* kindName(FetchFailure kind)
{
    switch (kind) {
    case FetchFailure::BadAddress:
        return "bad address";
    case FetchFailure::NameNotFound:
        return "name not found";
    case FetchFailure::ConnectionRefused:
        return "connection refused";
    case FetchFailure::ConnectLimit:
        return "connect limit";
    case FetchFailure::NetworkError:
        return "network error";
    case FetchFailure::Tls:
        return "TLS failure";
    case FetchFailure::Proxy:
        return "proxy failure";
    case FetchFailure::Status:
        return "status";
    case FetchFailure::RedirectNotFollowed:
        return "redirect not followed";
    case FetchFailure::RedirectOverLimit:
        return "redirect over the limit";
    case FetchFailure::RedirectDowngrade:
        return "redirect downgrade refused";
    case FetchFailure::BadRedirect:
        return "bad redirect address";
    case FetchFailure::ReadTimeout:
        return "read time-out";
    case FetchFailure::Deadline:
        return "overall deadline";
    case FetchFailure::Malformed:
        return "malformed answer";
    case FetchFailure::BodyTooLarge:
        return "body over the cap";
    case FetchFailure::Cancelled:
        return "cancelled";
    }
    return "failure";
}

} // namespace marovia::net
