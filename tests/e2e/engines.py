#!/usr/bin/env python3
"""Scripted stand-ins for the search engines and rank services, on one port.

Answers by Host header and path with small result pages, so that the real program
can run a whole query on a machine without outside network. Every request line
and header block is appended to the log file given as the second argument.

The environment variable MAROVIA_E2E_MODE_FILE may name a file holding a mode, read
at each request:
"normal" (or no file) answers as above; "failing" makes many services fail, each in
its own way (see FAILING); "verification" sends Baidu's page counts to its verification
host (see VERIFICATION); "empty" gives pages that say there are no results (see EMPTY);
"silent" accepts every request and never answers.

Over TLS the engines of today's web answer as their pages read today (see TODAY), and
every request that came over TLS is also appended to the log's ".https" companion.
"""
import http.server
import os
import select
import socket
import ssl
import sys
import threading
import time

GBK = "gbk"
UTF8 = "utf-8"

# host -> list of (path prefix, page, encoding); the first matching prefix wins.
PAGES = {
    "www.baidu.com": [("/s?wd=site:", "找到相关网页约1,230篇", GBK),
                      ("/s?wd=domain:", "找到相关网页约456篇", GBK)],
    "www.google.com.hk": [("/search?hl=zh-CN&q=site:", "获得约 <b>7,890</b> 条结果", GBK),
                          ("/search?hl=zh-CN&q=link:", "共有 <b>321</b> 项", GBK)],
    "sitemap.cn.yahoo.com": [("/search?p=", "共 <strong>2,468</strong> 条", UTF8)],
    "www.sogou.com": [("/web?query=site:", "<span>找到 约1,357 <!-- -->", GBK),
                      ("/web?query=link:", "<span>找到 97 <!-- --> 搜狗评级:72/100", GBK)],
    "www.soso.com": [("/q?pid=s.idx&w=site:", "搜索到约 8,642 项结果", GBK),
                     ("/q?pid=s.idx&w=link:", "搜索到约 13 项结果", GBK)],
    "www.youdao.com": [("/search?q=site:", "RESULT_NO=5,000 DURATION=1", UTF8),
                       ("/search?q=inlink:", "RESULT_NO=64 DURATION=1", UTF8)],
    "cn.bing.com": [("/search?q=site:", "1-10 条结果，共 9,753 条", UTF8),
                    ("/search?q=link:", "条结果，共 86 条", UTF8)],
    "www.marovia.example": [("/pr/", "<strong> 4 </strong>", UTF8),
                            ("/ip/data/?ip=", "您查询的IP:8.8.8.8&nbsp;来自：美国<br/>", GBK),
                            ("/ip/data/", "<div>您的IP是：127.0.0.1&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;来自：本机\t</div>", GBK),
                            ("/version.html", "1.5", UTF8)],
    "data.alexa.com": [("/data/", '<ALEXA><SD><REACH RANK="35,821"/></SD></ALEXA>', UTF8)],
    "www.chinarank.org.cn": [("/overview/Info.do?url=",
                              '<span class="bold">当前排名：</span><span class="rank_font_y2">12,345</span>', GBK)],
    "whois.hichina.com": [("/cgi-bin/whois?domain=lines27.test",
                           "<!-- start -->" + "".join(f"第{i}行：示例\n" for i in range(1, 28)) + "友情提示", GBK),
                          ("/cgi-bin/whois?domain=big.test", None, GBK),
                          ("/cgi-bin/whois", "<!-- start -->\n域名：ab.test\n注册商：示例\n友情提示", GBK)],
}

# host -> list of (path prefix, page): the pages as these engines print them today, in
# UTF-8, answered over TLS only. A page of ("redirect", location) sends the client there,
# as Bing does with a query it adds its own form mark to.
TODAY = {
    "www.baidu.com": [("/s?wd=site:", "<span>该网站共有 1,230 个网页被百度收录</span>"),
                      ("/s?wd=domain:", "<span>百度为您找到相关结果约456个</span>")],
    "www.google.com.hk": [("/search?hl=zh-CN&q=site:", '<div id="result-stats">找到约 7,890 条结果</div>'),
                          ("/search?hl=zh-CN&q=link:", '<div id="result-stats">找到约 321 条结果</div>')],
    "www.sogou.com": [("/web?query=site:", '<p class="num-tips">搜狗已为您找到约1,357条结果</p>'),
                      ("/web?query=link:", '<p class="num-tips">搜狗已为您找到约97条结果</p>')],
    "cn.bing.com": [("/search?q=site:", '<span class="sb_count">约 9,753 个结果</span>'),
                    ("/search?q=link:ab.test&form=QBRE", '<span class="sb_count">约 86 个结果</span>'),
                    ("/search?q=link:", ("redirect", "/search?q=link:ab.test&form=QBRE"))],
}

# A whois page of 50 MiB without the markers, made once.
BIG_PAGE_LINE = "nameserver: ns.big.test 注册信息\n"
BIG_PAGE_BYTES = 50 * 1024 * 1024
_big_body = None


def big_body():
    global _big_body
    if _big_body is None:
        line = BIG_PAGE_LINE.encode(GBK)
        _big_body = line * (BIG_PAGE_BYTES // len(line))
    return _big_body


def version_answer():
    """The version page's body and its delay, from the control file when there is one."""
    try:
        with open(CONTROL, encoding="utf-8") as control:
            body, delay = control.read().split("\n")[:2]
            return body, float(delay)
    except (OSError, ValueError):
        return "1.5", 0.0


# host -> list of (path prefix, failure); the first matching prefix wins. Hosts and
# paths not listed answer as in normal mode. www.soso.com is sent to an address where
# nothing listens by the failing test's hosts file, so it refuses the connection.
FAILING = {
    "www.baidu.com": [("/s?wd=site:", ("status", 404))],
    "www.google.com.hk": [("/search?hl=zh-CN&q=site:", ("redirect", "https://www.google.com.hk/sorry"))],
    "sitemap.cn.yahoo.com": [("/search?p=", ("page", "<p>nothing to count here</p>"))],
    "www.youdao.com": [("/search?q=inlink:", ("status", 500))],
    "www.marovia.example": [("/pr/", ("silent", None))],
    "www.chinarank.org.cn": [("/overview/Info.do?url=", ("page", "<p>maintenance</p>"))],
}


# The verification mode's failures, as FAILING: Baidu sends the client to another host,
# Sogou to a page of its own host.
VERIFICATION = {
    "www.baidu.com": [("/s?wd=site:", ("redirect", "https://wappass.baidu.com/static/captcha/tuxing.html"
                                                   "?&ak=0&backurl=https%3A%2F%2Fwww.baidu.com%2Fs%3Fwd%3Dsite%3Aab.test"))],
    "www.sogou.com": [("/web?query=site:", ("redirect", "https://www.sogou.com/antispider/"
                                                        "?from=%2Fweb%3Fquery%3Dsite%3Aab.test")),
                      ("/antispider/", ("page", "<p>用户您好，我们的系统检测到您网络中存在异常访问请求。</p>"))],
}


# The empty mode's pages, as FAILING: the engines say they found nothing.
EMPTY = {
    "www.baidu.com": [("/s?wd=domain:", ("page", "<div>抱歉，没有找到与“domain:ab.test”相关的网页。</div>"))],
    "cn.bing.com": [("/search?q=site:", ("page", "<li class=\"b_no\"><h1>没有与此相关的结果: site:ab.test</h1></li>"))],
}


def mode():
    if MODE_FILE is None:
        return "normal"
    try:
        with open(MODE_FILE, encoding="utf-8") as f:
            return f.read().strip() or "normal"
    except OSError:
        return "normal"


class Engines(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        entry = self.requestline + "\n" + "".join(f"{k}: {v}\n" for k, v in self.headers.items()) + "\n"
        tls = isinstance(self.connection, ssl.SSLSocket)
        for name in [LOG] + ([LOG + ".https"] if tls else []):
            with open(name, "a", encoding="utf-8") as log:
                log.write(entry)
        host = self.headers.get("Host", "").split(":")[0]
        current = mode()
        if current == "silent":
            self.silent()
            return
        if current == "failing" and self.fail(host, FAILING):
            return
        if current == "verification" and self.fail(host, VERIFICATION):
            return
        if current == "empty" and self.fail(host, EMPTY):
            return
        if NETWORK_FAULTS and self.network_fault(host):
            return
        if tls:
            for prefix, page in TODAY.get(host, []):
                if not self.path.startswith(prefix):
                    continue
                if isinstance(page, tuple):
                    self.redirect(page[1])
                else:
                    self.answer(200, page, UTF8)
                return
        for prefix, page, encoding in PAGES.get(host, []):
            if self.path.startswith(prefix):
                if self.path == "/version.html":
                    page, delay = version_answer()
                    time.sleep(delay)
                self.answer(200, page, encoding)
                return
        self.answer(404, "not found", UTF8)

    def fail(self, host, failures):
        """Answers with the failure of this request in the failures given; False if it has none."""
        for prefix, (kind, detail) in failures.get(host, []):
            if not self.path.startswith(prefix):
                continue
            if kind == "status":
                self.answer(detail, "failed", UTF8)
            elif kind == "redirect":
                self.redirect(detail)
            elif kind == "page":
                self.answer(200, detail, UTF8)
            else:
                self.silent()
            return True
        return False

    def redirect(self, location):
        self.send_response_only(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.send_header("Connection", "close")
        self.end_headers()

    def silent(self):
        # Holds the connection open without a word until the client gives up, and notes
        # when it did (milliseconds since the epoch) in the log file's ".closed" companion.
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            readable, _, _ = select.select([self.connection], [], [], 0.01)
            if readable and not self.peek():
                with open(LOG + ".closed", "a", encoding="utf-8") as closed:
                    closed.write(f"{int(time.time() * 1000)}\n")
                return

    def peek(self):
        try:
            return self.connection.recv(4096, socket.MSG_PEEK)
        except ConnectionError:
            return b""

    def answer(self, status, page, encoding):
        # The version page's whole body is the number; the others are HTML pages.
        if page is None:
            body = big_body()
        else:
            text = page if self.path == "/version.html" else "<html><body>" + page + "</body></html>"
            body = text.encode(encoding)
        self.send_response_only(status)
        charset = "; charset=utf-8" if encoding == UTF8 else ""
        self.send_header("Content-Type", "text/html" + charset)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def network_fault(self, host):
        """The faults of the network run: an Alexa moved to https, a trickling Youdao
        back-link page and a silent own-address service."""
        tls = isinstance(self.connection, ssl.SSLSocket)
        if host == "data.alexa.com" and not tls:
            self.send_response_only(301)
            self.send_header("Location", "https://data.alexa.com" + self.path)
            self.send_header("Content-Length", "0")
            self.send_header("Connection", "close")
            self.end_headers()
            return True
        if host == "www.youdao.com" and self.path.startswith("/search?q=inlink:"):
            self.send_response_only(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            for _ in range(100000):
                self.wfile.write(b"x")
                self.wfile.flush()
                time.sleep(0.5)
            return True
        if host == "www.marovia.example" and self.path == "/ip/data/":
            time.sleep(3600)
            return True
        return False

    def log_message(self, *args):
        pass


NETWORK_FAULTS = os.environ.get("MAROVIA_E2E_FAULTS") == "1"
MODE_FILE = os.environ.get("MAROVIA_E2E_MODE_FILE")

if __name__ == "__main__":
    port = int(sys.argv[1])
    LOG = sys.argv[2]
    # Optional: a file whose first line is the version page's body and second its delay in seconds.
    CONTROL = sys.argv[3] if len(sys.argv) > 3 else ""
    http.server.ThreadingHTTPServer.daemon_threads = True
    if len(sys.argv) > 5:
        # engines.py <port> <log> <control> <tls port> <certificate folder>: https on the second port too.
        tls_server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[4])), Engines)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(sys.argv[5], "server.pem"), os.path.join(sys.argv[5], "server.key"))
        tls_server.socket = context.wrap_socket(tls_server.socket, server_side=True)
        threading.Thread(target=tls_server.serve_forever, daemon=True).start()
    http.server.ThreadingHTTPServer(("127.0.0.1", port), Engines).serve_forever()
