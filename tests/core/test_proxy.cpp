// The desktop's proxy: a scripted proxy on loopback records what it receives.

#include "net/desktopproxy.h"
#include "net/pagefetch.h"
#include "support/scriptedserver.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace marovia::net;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

namespace {

::testing::AssertionResult mentions(const std::string& text, const std::string& part)
{
    if (text.find(part) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << text << "\" does not mention \"" << part << '"';
}

std::optional<FetchError> failureOf(
    const QString& host, const QString& target, const FetchOptions& options = {})
{
    try {
        fetchBytes(host, target, options);
        ADD_FAILURE() << "the fetch succeeded";
    } catch (const FetchError& error) {
        return error;
    }
    return std::nullopt;
}

std::string fetchFailure(const QString& host, const QString& target)
{
    const std::optional<FetchError> error = failureOf(host, target);
    return error ? error->what() : std::string();
}

constexpr FetchOptions kWithoutUserAgent { .sendUserAgent = false };

class ProxyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()); }
    QByteArray fetch() { return fetchBytes(server.hostPort(), QStringLiteral("/"), {}).bytes; }

    ScriptedServer server;
};

// The desktop's proxy variables, set for one test and restored after it.
class ProxyVariables {
public:
    ProxyVariables(const QByteArray& name, const QByteArray& value)
        : name_(name)
        , saved_(qgetenv(name))
        , savedNoProxy_(qgetenv("no_proxy"))
    {
        qputenv(name, value);
        qunsetenv("no_proxy");
    }
    ~ProxyVariables()
    {
        qputenv(name_, saved_);
        qputenv("no_proxy", savedNoProxy_);
    }

private:
    QByteArray name_, saved_, savedNoProxy_;
};

TEST_F(ProxyTest, APlainRequestGoesToTheHttpProxyInAbsoluteForm)
{
    const ProxyVariables proxy("http_proxy", "http://" + server.hostPort().toLatin1());
    server.enqueue(Reply::ok("through the proxy"));
    EXPECT_EQ(fetchBytes(QStringLiteral("ab.test:8080"), QStringLiteral("/s?wd=x"), kWithoutUserAgent).bytes,
        "through the proxy");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().raw,
        "GET http://ab.test:8080/s?wd=x HTTP/1.1\r\nHost: ab.test:8080\r\nAccept: text/html, */*\r\n"
        "Accept-Encoding: identity\r\n\r\n");
}

TEST_F(ProxyTest, HttpsGoesThroughTheHttpProxyWithConnect)
{
    const ProxyVariables proxy("https_proxy", "http://" + server.hostPort().toLatin1());
    server.enqueue(Reply::status(403, "no tunnels"));
    const std::string why = fetchFailure(QStringLiteral("https://ab.test"), QStringLiteral("/x"));
    EXPECT_TRUE(mentions(why, "proxy failure")) << why;
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().back().method, "CONNECT");
    EXPECT_EQ(server.requests().back().target, "ab.test:443");
}

TEST_F(ProxyTest, NoProxySetGoesDirect)
{
    const ProxyVariables proxy("http_proxy", "");
    server.enqueue(Reply::ok("direct"));
    EXPECT_EQ(fetch(), "direct");
    EXPECT_EQ(server.requests().front().target, "/");
}

// A SOCKS5 proxy that takes one CONNECT by name, then records the bytes that the
// tunnel carries and answers them with a page.
class Socks5Proxy : public QObject {
public:
    // With a login, the proxy takes only RFC 1929 username and password.
    explicit Socks5Proxy(QByteArray user = {}, QByteArray password = {})
        : user_(std::move(user))
        , password_(std::move(password))
    {
        listener_.listen(QHostAddress::LocalHost);
        connect(&listener_, &QTcpServer::newConnection, this, [this] {
            client_ = listener_.nextPendingConnection();
            connect(client_, &QTcpSocket::readyRead, this, &Socks5Proxy::read);
        });
    }
    quint16 port() const { return listener_.serverPort(); }
    QByteArray destination; // "host:port" as asked
    QByteArray tunnelled; // what went through the tunnel
    QByteArray methods; // the methods the client offered
    QByteArray login; // "user:password" as given

private:
    void read()
    {
        buffer_ += client_->readAll();
        if (stage_ == 0 && buffer_.size() >= 2 && buffer_.size() >= 2 + quint8(buffer_[1])) {
            methods = buffer_.mid(2, quint8(buffer_[1]));
            buffer_.remove(0, 2 + quint8(buffer_[1]));
            const bool wantsLogin = !user_.isEmpty();
            client_->write(
                QByteArray::fromHex(wantsLogin ? (methods.contains(2) ? "0502" : "05ff") : "0500"));
            stage_ = wantsLogin ? -1 : 1;
        }
        if (stage_ == -1 && buffer_.size() >= 2 && buffer_.size() >= 3 + quint8(buffer_[1])) {
            const int userLength = quint8(buffer_[1]);
            const int passwordLength = quint8(buffer_[2 + userLength]);
            if (buffer_.size() < 3 + userLength + passwordLength)
                return;
            login = buffer_.mid(2, userLength) + ':' + buffer_.mid(3 + userLength, passwordLength);
            buffer_.remove(0, 3 + userLength + passwordLength);
            const bool accepted = login == user_ + ':' + password_;
            client_->write(QByteArray::fromHex(accepted ? "0100" : "0101"));
            stage_ = accepted ? 1 : 9;
        }
        if (stage_ == 1 && buffer_.size() >= 5 && buffer_[3] == 3) {
            const int length = quint8(buffer_[4]);
            if (buffer_.size() < 7 + length)
                return;
            const int port = quint8(buffer_[5 + length]) * 256 + quint8(buffer_[6 + length]);
            destination = buffer_.mid(5, length) + ':' + QByteArray::number(port);
            buffer_.remove(0, 7 + length);
            client_->write(QByteArray::fromHex("05000001000000000000"));
            stage_ = 2;
        }
        if (stage_ == 2 && buffer_.endsWith("\r\n\r\n")) {
            tunnelled = buffer_;
            client_->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsocks!");
            client_->disconnectFromHost();
            stage_ = 3;
        }
    }

    QByteArray user_, password_;
    QTcpServer listener_;
    QTcpSocket* client_ = nullptr;
    QByteArray buffer_;
    int stage_ = 0;
};

TEST_F(ProxyTest, AllProxyNamesASocks5ProxyAndNoProxyExemptsAHost)
{
    Socks5Proxy proxy;
    const ProxyVariables variables("all_proxy", "socks5://127.0.0.1:" + QByteArray::number(proxy.port()));
    EXPECT_EQ(fetchBytes(QStringLiteral("ab.test"), QStringLiteral("/"), kWithoutUserAgent).bytes, "socks!");
    EXPECT_EQ(proxy.destination, "ab.test:80");

    qputenv("no_proxy", "localhost, 127.0.0.1");
    server.enqueue(Reply::ok("direct"));
    EXPECT_EQ(fetch(), "direct");
}

TEST_F(ProxyTest, ASocks5ProxyCarriesTheExactBytes)
{
    Socks5Proxy proxy;
    const ProxyVariables variables("http_proxy", "socks5://127.0.0.1:" + QByteArray::number(proxy.port()));
    EXPECT_EQ(
        fetchBytes(QStringLiteral("ab.test"), QStringLiteral("/s?wd=x"), kWithoutUserAgent).bytes, "socks!");
    EXPECT_EQ(proxy.destination, "ab.test:80");
    EXPECT_EQ(proxy.tunnelled,
        "GET /s?wd=x HTTP/1.1\r\nHost: ab.test\r\nAccept: text/html, */*\r\nAccept-Encoding: "
        "identity\r\n\r\n");
}

// ---- Credentials in the proxy address ----

const QByteArray kCredentials = "Basic " + QByteArray("user@corp:s3cr:t").toBase64();

// An HTTP proxy that answers only a request with the right Proxy-Authorization.
Reply demandingCredentials(const Request& request)
{
    if (request.header("Proxy-Authorization") != kCredentials)
        return Reply::status(407, {}, { { "Proxy-Authenticate", "Basic realm=\"proxy\"" } });
    return request.method == "CONNECT" ? Reply::status(403, "no tunnels today") : Reply::ok("authorised");
}

QByteArray credentialedAddress(const ScriptedServer& proxy)
{
    return "http://user%40corp:s3cr%3At@" + proxy.hostPort().toLatin1();
}

TEST_F(ProxyTest, ThePlainRequestCarriesTheProxyCredentials)
{
    const ProxyVariables proxy("http_proxy", credentialedAddress(server));
    server.setHandler(demandingCredentials);
    EXPECT_EQ(fetchBytes(QStringLiteral("ab.test"), QStringLiteral("/s?wd=x"), kWithoutUserAgent).bytes,
        "authorised");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().raw,
        "GET http://ab.test/s?wd=x HTTP/1.1\r\nHost: ab.test\r\nAccept: text/html, */*\r\n"
        "Accept-Encoding: identity\r\nProxy-Authorization: "
            + kCredentials + "\r\n\r\n");
}

TEST_F(ProxyTest, AProxyThatWantsALoginSaysSo)
{
    const ProxyVariables proxy("http_proxy", "http://" + server.hostPort().toLatin1());
    server.setHandler(demandingCredentials);
    const std::optional<FetchError> error = failureOf(QStringLiteral("ab.test"), QStringLiteral("/"));
    ASSERT_TRUE(error);
    EXPECT_EQ(userText(*error), QStringLiteral("代理服务器要求登录（HTTP 407）"));
}

TEST_F(ProxyTest, ConnectCarriesTheProxyCredentials)
{
    const ProxyVariables proxy("https_proxy", credentialedAddress(server));
    server.setHandler(demandingCredentials);
    const std::optional<FetchError> error = failureOf(QStringLiteral("https://ab.test"), QStringLiteral("/"));
    ASSERT_TRUE(error);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().raw,
        "CONNECT ab.test:443 HTTP/1.1\r\nHost: ab.test:443\r\nProxy-Authorization: " + kCredentials
            + "\r\n\r\n");
    EXPECT_EQ(userText(*error),
        QStringLiteral("代理服务器 %1 拒绝连接 ab.test（HTTP 403）").arg(server.hostPort()));
}

TEST_F(ProxyTest, Socks5LogsInWithTheUsernameAndPasswordAndTheServiceNeverSeesThem)
{
    Socks5Proxy proxy("user@corp", "s3cr:t");
    const ProxyVariables variables(
        "all_proxy", "socks5://user%40corp:s3cr%3At@127.0.0.1:" + QByteArray::number(proxy.port()));
    EXPECT_EQ(fetchBytes(QStringLiteral("ab.test"), QStringLiteral("/"), kWithoutUserAgent).bytes, "socks!");
    EXPECT_TRUE(proxy.methods.contains(2));
    EXPECT_EQ(proxy.login, "user@corp:s3cr:t");
    EXPECT_EQ(proxy.tunnelled,
        "GET / HTTP/1.1\r\nHost: ab.test\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\n\r\n");
}

TEST_F(ProxyTest, ASocks5ProxyThatRefusesTheLoginNamesItself)
{
    Socks5Proxy proxy("user", "right");
    const QString name = QStringLiteral("127.0.0.1:%1").arg(proxy.port());
    const ProxyVariables variables("all_proxy", "socks5://user:wrong@" + name.toLatin1());
    const std::optional<FetchError> error = failureOf(QStringLiteral("ab.test"), QStringLiteral("/"));
    ASSERT_TRUE(error);
    EXPECT_EQ(userText(*error), QStringLiteral("代理服务器 %1 不接受这个用户名和密码（SOCKS5）").arg(name));
}

// Every message of the fetch, while its log is switched on.
class NetLog {
public:
    NetLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("marovia.net.debug=true"));
        lines().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { lines().append(text); });
    }
    ~NetLog()
    {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
    }
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }

private:
    QtMessageHandler previous_;
};

TEST_F(ProxyTest, TheLogNamesTheProxyWithoutItsCredentials)
{
    const ProxyVariables proxy("http_proxy", credentialedAddress(server));
    server.enqueue(Reply::status(500));
    const NetLog log;
    failureOf(QStringLiteral("ab.test"), QStringLiteral("/"));
    const QString all = NetLog::lines().join(u'\n');
    EXPECT_TRUE(all.contains(server.hostPort())) << all.toStdString();
    EXPECT_FALSE(all.contains(QLatin1String("s3cr"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QLatin1String("user"))) << all.toStdString();
}

// ---- A proxy that accepts and stays silent ----

struct SilentProxyRow {
    const char* name;
    const char* variable;
    const char* scheme;
    const char* host;
};

class SilentProxy : public ProxyTest, public ::testing::WithParamInterface<SilentProxyRow> { };

TEST_P(SilentProxy, IsWaitedForAsLongAsDataIs)
{
    const ProxyVariables proxy(GetParam().variable, GetParam().scheme + server.hostPort().toLatin1());
    server.setHandler([](const Request&) { return Reply::silent(); });
    QElapsedTimer clock;
    clock.start();
    const std::optional<FetchError> error
        = failureOf(QString::fromLatin1(GetParam().host), QStringLiteral("/"), { .readTimeoutMs = 300 });
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_TRUE(error);
    EXPECT_EQ(userText(*error), QStringLiteral("代理服务器 %1 没有应答").arg(server.hostPort()));
}

INSTANTIATE_TEST_SUITE_P(Proxies, SilentProxy,
    ::testing::Values(SilentProxyRow { "socks5", "all_proxy", "socks5://", "ab.test" },
        SilentProxyRow { "connect", "https_proxy", "http://", "https://ab.test" }),
    [](const auto& row) { return std::string(row.param.name); });

// ---- Proxy addresses that cannot be used ----

struct RefusedAddressRow {
    const char* name;
    const char* value;
    const char* reason;
};

class RefusedProxyAddress : public ProxyTest, public ::testing::WithParamInterface<RefusedAddressRow> { };

TEST_P(RefusedProxyAddress, FailsTheFetchWithAReasonAndSendsNothing)
{
    const ProxyVariables proxy("all_proxy", GetParam().value);
    const std::optional<FetchError> error = failureOf(server.hostPort(), QStringLiteral("/"));
    ASSERT_TRUE(error);
    EXPECT_EQ(userText(*error), QString::fromUtf8(GetParam().reason));
    EXPECT_TRUE(server.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Addresses, RefusedProxyAddress,
    ::testing::Values(RefusedAddressRow { "socks4", "socks4://user:pw@10.1.2.3:1080",
                          "不支持代理服务器 socks4://10.1.2.3:1080：只能用 http:// 或 socks5:// 代理" },
        RefusedAddressRow {
            "http_without_port", "http://10.1.2.3", "代理服务器地址 http://10.1.2.3 没有端口号" },
        RefusedAddressRow {
            "bad_port", "http://10.1.2.3:99999", "代理服务器地址 http://10.1.2.3:99999 无效" }),
    [](const auto& row) { return std::string(row.param.name); });

// ---- no_proxy ----

struct NoProxyRow {
    const char* list;
    const char* host;
    quint16 port;
    bool exempt;
};

class NoProxyList : public ::testing::TestWithParam<NoProxyRow> { };

TEST_P(NoProxyList, ExemptsTheHostsItNames)
{
    EXPECT_EQ(detail::exemptByNoProxy(GetParam().list, GetParam().host, GetParam().port), GetParam().exempt);
}

INSTANTIATE_TEST_SUITE_P(Entries, NoProxyList,
    ::testing::Values(NoProxyRow { "*", "www.baidu.com", 80, true },
        NoProxyRow { "baidu.com", "baidu.com", 80, true },
        NoProxyRow { "baidu.com", "www.baidu.com", 80, true },
        NoProxyRow { "baidu.com", "notbaidu.com", 80, false },
        NoProxyRow { ".baidu.com", "www.baidu.com", 80, true },
        NoProxyRow { ".baidu.com", "baidu.com", 80, true },
        NoProxyRow { "*.baidu.com", "www.baidu.com", 80, true },
        NoProxyRow { "*.baidu.com", "xbaidu.com", 80, false },
        NoProxyRow { "BAIDU.com", "www.Baidu.COM", 80, true },
        NoProxyRow { "baidu.com.", "www.baidu.com", 80, true },
        NoProxyRow { "baidu.com", "www.baidu.com.", 80, true }, NoProxyRow { "host:80", "host", 80, true },
        NoProxyRow { "host:80", "host", 8080, false },
        NoProxyRow { "a.test, host:8080 ,b.test", "host", 8080, true },
        NoProxyRow { "a.test b.test", "b.test", 80, true }, NoProxyRow { "[::1]:80", "::1", 80, true },
        NoProxyRow { "::1", "::1", 443, true }, NoProxyRow { "", "baidu.com", 80, false },
        NoProxyRow { ",,", "baidu.com", 80, false }, NoProxyRow { "10.0.0.1", "10.0.0.1", 80, true },
        NoProxyRow { "0.0.1", "10.0.0.1", 80, true }));

struct NoProxyVariableRow {
    const char* name;
    const char* proxyVariable;
    const char* noProxyVariable;
    const char* noProxy; // "PORT" stands for the direct server's port
};

class NoProxyForEveryVariable : public ProxyTest,
                                public ::testing::WithParamInterface<NoProxyVariableRow> { };

TEST_P(NoProxyForEveryVariable, SendsTheExemptHostDirect)
{
    ScriptedServer proxyServer;
    proxyServer.setHandler([](const Request&) { return Reply::ok("through the proxy"); });
    const QByteArray saved = qgetenv("NO_PROXY");
    const ProxyVariables proxy(GetParam().proxyVariable, "http://" + proxyServer.hostPort().toLatin1());
    qunsetenv("NO_PROXY");
    qputenv(GetParam().noProxyVariable,
        QByteArray(GetParam().noProxy).replace("PORT", QByteArray::number(server.port())));
    server.enqueue(Reply::ok("direct"));
    const QByteArray body
        = fetchBytes(QStringLiteral("localhost:%1").arg(server.port()), QStringLiteral("/"), {}).bytes;
    qputenv("NO_PROXY", saved);
    EXPECT_EQ(body, "direct");
    EXPECT_TRUE(proxyServer.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Variables, NoProxyForEveryVariable,
    ::testing::Values(NoProxyVariableRow { "http_star", "http_proxy", "no_proxy", "*" },
        NoProxyVariableRow { "http_host_port", "http_proxy", "no_proxy", "localhost:PORT" },
        NoProxyVariableRow { "http_upper_case", "http_proxy", "NO_PROXY", "LOCALHOST" },
        NoProxyVariableRow { "all_wildcard_suffix", "all_proxy", "no_proxy", "*.localhost" },
        NoProxyVariableRow { "all_host_port", "all_proxy", "no_proxy", "localhost:PORT" },
        NoProxyVariableRow { "all_star", "all_proxy", "NO_PROXY", "*" }),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
