// The desktop's proxy: a scripted proxy on loopback records what it receives.

#include "net/pagefetch.h"
#include "support/scriptedserver.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace marovia::net;
using marovia::testing::Reply;
using marovia::testing::ScriptedServer;

namespace {

::testing::AssertionResult mentions(const std::string& text, const std::string& part)
{
    if (text.find(part) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << text << "\" does not mention \"" << part << '"';
}

std::string fetchFailure(const QString& host, const QString& target)
{
    try {
        fetchBytes(host, target, {});
        ADD_FAILURE() << "the fetch succeeded";
    } catch (const FetchError& error) {
        return error.what();
    }
    return {};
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
    Socks5Proxy()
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

private:
    void read()
    {
        buffer_ += client_->readAll();
        if (stage_ == 0 && buffer_.size() >= 3) {
            buffer_.remove(0, 2 + quint8(buffer_[1]));
            client_->write(QByteArray::fromHex("0500"));
            stage_ = 1;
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

} // namespace
