/*
 * Performs one plain-HTTP request with libcurl's multi interface, driven by the calling thread's
 * Qt event loop. runHop builds a Transfer, whose constructor sets up the handles, and run() adds
 * the easy handle and processes events until finished_ is set. curl asks for socket watches and a
 * timer through onSocket and onTimer; Qt's notifiers and timer answer by calling act(), inside
 * which curl delivers head lines and body pieces. This code's own refusals land in failure_,
 * curl's verdict in result_, and run() turns either into a FetchError.
 */
#include "net/curltransfer.h"

#include "net/pagefetch.h"
#include "net/responsehead.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace marovia::net::detail {

namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
// Frees the whole chain from the node given, so the owner must hold the first node.
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// The function-local static runs curl_global_init once per process, and concurrent first callers
// wait for it. The code is kept, so after a failure each later call throws again without a new
// attempt.
void initialiseCurl()
{
    static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK)
        throw FetchError("libcurl could not be initialised");
}

// curl does not copy this list when it is set as an option, so the result must live as long as the
// easy handle uses it; Transfer keeps it in headers_.
HeaderList requestHeaders(bool sendUserAgent)
{
    HeaderList list;
    auto append = [&list](const QByteArray& line) {
        curl_slist* grown = curl_slist_append(list.get(), line.constData());
        if (!grown)
            throw FetchError("out of memory");
        // The grown list contains the old nodes, so ownership is dropped first; reset() alone
        // would free nodes that grown still links to.
        static_cast<void>(list.release());
        list.reset(grown);
    };
    append("Accept: text/html, */*");
    append("Accept-Encoding: identity");
    if (sendUserAgent)
        append(QByteArray("User-Agent: ") + kDefaultUserAgent);
    return list;
}

// Used for a single run(). curl and the Qt lambdas hold this object's address, hence no copying.
// The handles are declared after what curl may touch, so even if the constructor throws, they are
// destroyed first.
class Transfer {
public:
    explicit Transfer(const HopRequest& request);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    HopAnswer run();

private:
    struct Watch {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    static int onSocket(CURL*, curl_socket_t socket, int what, void* self, void*);
    static int onTimer(CURLM*, long timeoutMs, void* self);
    static int onConnected(void* self, char*, char*, int, int);
    static size_t onHeader(char* data, size_t, size_t count, void* self);
    static size_t onBody(char* data, size_t, size_t count, void* self);

    void configure();
    template <typename Value> void set(CURLoption option, Value value);
    void watch(curl_socket_t socket, int what);
    void setNotifier(std::unique_ptr<QSocketNotifier>& notifier, curl_socket_t socket,
        QSocketNotifier::Type type, bool wanted);
    void retire(curl_socket_t socket);
    void act(curl_socket_t socket, int flags);
    void collectDone();
    bool headLine(QByteArrayView line);
    bool acceptHead();
    bool takeBody(QByteArrayView data);
    bool fail(QString reason);
    void finish();

    // Not owned: the caller's request must outlive the transfer.
    const HopRequest& request_;
    std::map<curl_socket_t, Watch> watches_;
    // Notifiers curl has given up on; freed with the transfer, never inside their own signal.
    std::vector<std::unique_ptr<QSocketNotifier>> retired_;
    QTimer curlTimer_;
    QTimer readWait_;
    ResponseHead head_;
    QByteArray body_;
    bool discardBody_ = false;
    // Until this is set, a wait for input belongs to connecting and must not start readWait_.
    bool connected_ = false;
    bool waitingForData_ = false;
    bool finished_ = false;
    CURLcode result_ = CURLE_OK;
    // The first refusal by this code; run() prefers it to result_.
    std::optional<QString> failure_;
    // curl writes here while the easy handle lives, so the buffer must outlive easy_.
    char errorText_[CURL_ERROR_SIZE] = {};
    HeaderList headers_;
    MultiHandle multi_;
    EasyHandle easy_;
    bool added_ = false;
};

Transfer::Transfer(const HopRequest& request)
    : request_(request)
{
    initialiseCurl();
    curlTimer_.setSingleShot(true);
    QObject::connect(&curlTimer_, &QTimer::timeout, &curlTimer_, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    readWait_.setSingleShot(true);
    readWait_.setTimerType(Qt::PreciseTimer);
    readWait_.setInterval(request.readWaitMs);
    // curl is not told of this timeout: the loop just ends, and the destructor takes the
    // unfinished transfer down.
    QObject::connect(&readWait_, &QTimer::timeout, &readWait_, [this] {
        fail(QStringLiteral("read timed out"));
        finish();
    });
    multi_.reset(curl_multi_init());
    easy_.reset(curl_easy_init());
    if (!multi_ || !easy_)
        throw FetchError("libcurl handle could not be created");
    headers_ = requestHeaders(request.sendUserAgent);
    configure();
}

Transfer::~Transfer()
{
    // curl reports the closing of its sockets through onSocket, so the watches
    // must outlive the handles.
    if (added_)
        curl_multi_remove_handle(multi_.get(), easy_.get());
    // libcurl's order: take the easy handle out of the multi handle, clean it up, then clean up
    // the multi handle.
    easy_.reset();
    multi_.reset();
}

// curl_easy_setopt is variadic and converts nothing, so Value must be exactly the type the option
// expects; that is why configure() writes 1L, long(...) and curl_off_t(...).
template <typename Value> void Transfer::set(CURLoption option, Value value)
{
    if (curl_easy_setopt(easy_.get(), option, value) != CURLE_OK)
        throw FetchError("libcurl refused an option");
}

void Transfer::configure()
{
    // curl connects by this URL, but the request target replaces its path: with authority
    // host:8080 and target /a?b=1 it connects to port 8080 and asks for /a?b=1.
    const QByteArray url = "http://" + request_.authority + '/';
    set(CURLOPT_URL, url.constData()); // libcurl copies strings
    set(CURLOPT_REQUEST_TARGET, request_.target.constData());
    set(CURLOPT_HTTPHEADER, headers_.get());
    set(CURLOPT_PROXY, "");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_PATH_AS_IS, 1L);
    set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_HTTP09_ALLOWED, 0L);
    set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
    set(CURLOPT_FORBID_REUSE, 1L);
    set(CURLOPT_FRESH_CONNECT, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, long(kConnectLimitMs));
    set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request_.maxBodyBytes));
    set(CURLOPT_ERRORBUFFER, errorText_);
    set(CURLOPT_PREREQFUNCTION, &Transfer::onConnected);
    set(CURLOPT_PREREQDATA, this);
    set(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    set(CURLOPT_WRITEDATA, this);
    CURLM* multi = multi_.get();
    // These callbacks must be in place before run() adds the easy handle, because adding it
    // already makes curl ask for a timer.
    if (curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Transfer::onSocket) != CURLM_OK
        || curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this) != CURLM_OK
        || curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Transfer::onTimer) != CURLM_OK
        || curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this) != CURLM_OK)
        throw FetchError("libcurl refused a multi option");
}

HopAnswer Transfer::run()
{
    if (!QAbstractEventDispatcher::instance())
        throw FetchError("no event loop on the calling thread");
    // No first push is needed: curl sets its timer through onTimer, and that timeout starts the
    // work.
    if (curl_multi_add_handle(multi_.get(), easy_.get()) != CURLM_OK)
        throw FetchError("libcurl could not start the transfer");
    added_ = true;
    // Not a QEventLoop: quit() ends every running QEventLoop, which must not cut
    // the fetch short. A quit asked for meanwhile takes effect once the caller
    // returns to the main loop.
    while (!finished_)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Looked at before result_, since a callback that refuses data makes curl fail too, with a far
    // less telling write error.
    if (failure_)
        throw FetchError(failure_->toStdString());
    if (result_ != CURLE_OK)
        throw FetchError(errorText_[0] ? errorText_ : curl_easy_strerror(result_));
    if (!head_.complete())
        throw FetchError("answer cut short in its head");
    HopAnswer answer;
    answer.redirect = discardBody_;
    answer.location = head_.location();
    answer.contentType = head_.contentType();
    answer.body = std::move(body_);
    return answer;
}

int Transfer::onSocket(CURL*, curl_socket_t socket, int what, void* self, void*)
{
    static_cast<Transfer*>(self)->watch(socket, what);
    return 0;
}

// A negative timeout cancels the timer, and any other replaces the one before. Only the timer is
// started, even for 0, because curl must not be re-entered from its own callback.
int Transfer::onTimer(CURLM*, long timeoutMs, void* self)
{
    QTimer& timer = static_cast<Transfer*>(self)->curlTimer_;
    if (timeoutMs < 0)
        timer.stop();
    else
        timer.start(int(std::min<long>(timeoutMs, kConnectLimitMs)));
    return 0;
}

// libcurl's pre-request callback: the connection is up and the request is about to go out. A
// return value other than CURL_PREREQFUNC_OK would abort the transfer.
int Transfer::onConnected(void* self, char*, char*, int, int)
{
    // The request goes out right after this; the wait for the answer is bounded
    // from here on even should curl never switch the socket to input alone.
    auto* transfer = static_cast<Transfer*>(self);
    transfer->connected_ = true;
    transfer->readWait_.start();
    return CURL_PREREQFUNC_OK;
}

// libcurl passes 1 as the size, so count alone is the length. Returning 0 for a line makes curl
// abort; the reason is in failure_ by then.
size_t Transfer::onHeader(char* data, size_t, size_t count, void* self)
{
    return static_cast<Transfer*>(self)->headLine(QByteArrayView(data, qsizetype(count))) ? count : 0;
}

size_t Transfer::onBody(char* data, size_t, size_t count, void* self)
{
    return static_cast<Transfer*>(self)->takeBody(QByteArrayView(data, qsizetype(count))) ? count : 0;
}

// Each call replaces the earlier wish for the socket: going from CURL_POLL_INOUT to CURL_POLL_IN
// disables the write notifier and keeps the read one.
void Transfer::watch(curl_socket_t socket, int what)
{
    if (what == CURL_POLL_REMOVE) {
        retire(socket);
        return;
    }
    Watch& watch = watches_[socket];
    setNotifier(watch.read, socket, QSocketNotifier::Read, what & CURL_POLL_IN);
    setNotifier(watch.write, socket, QSocketNotifier::Write, what & CURL_POLL_OUT);
    // The request has gone out once curl only waits to read on the connection:
    // the first wait for data starts now.
    if (connected_ && what == CURL_POLL_IN && !waitingForData_) {
        waitingForData_ = true;
        readWait_.start();
    }
}

void Transfer::setNotifier(
    std::unique_ptr<QSocketNotifier>& notifier, curl_socket_t socket, QSocketNotifier::Type type, bool wanted)
{
    // An existing notifier is switched, not rebuilt, as this may run inside its own signal. After
    // finish() nothing is enabled again, though curl may still call during cleanup.
    if (notifier) {
        notifier->setEnabled(wanted && !finished_);
        return;
    }
    if (!wanted || finished_)
        return;
    notifier = std::make_unique<QSocketNotifier>(qintptr(socket), type);
    const int flags = type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
        [this, socket, flags] { act(socket, flags); });
}

// May run inside the signal of one of these notifiers, so they are disabled and moved to retired_
// instead of deleted. Erasing the entry lets a later socket with the same number start with fresh
// notifiers.
void Transfer::retire(curl_socket_t socket)
{
    const auto found = watches_.find(socket);
    if (found == watches_.end())
        return;
    for (std::unique_ptr<QSocketNotifier>* notifier : { &found->second.read, &found->second.write }) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            retired_.push_back(std::move(*notifier));
        }
    }
    watches_.erase(found);
}

void Transfer::act(curl_socket_t socket, int flags)
{
    // An event delivered after the end must not drive curl again.
    if (finished_)
        return;
    // Each arrival starts a new wait for the next piece.
    if ((flags & CURL_CSELECT_IN) && waitingForData_)
        readWait_.start();
    int running = 0;
    curl_multi_socket_action(multi_.get(), socket, flags, &running);
    collectDone();
}

void Transfer::collectDone()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
        if (message->msg == CURLMSG_DONE) {
            result_ = message->data.result;
            finish();
        }
    }
}

// Decides on the answer at the line that completes the head. wasComplete keeps later lines, such
// as the trailers of a chunked body, from repeating the decision.
bool Transfer::headLine(QByteArrayView line)
{
    const bool wasComplete = head_.complete();
    if (!head_.feed(line))
        return fail(head_.failure());
    return wasComplete || !head_.complete() || acceptHead();
}

bool Transfer::acceptHead()
{
    if (head_.isRedirect()) {
        if (!request_.followRedirects)
            return fail(QStringLiteral("redirect not followed"));
        if (head_.location().isEmpty())
            return fail(QStringLiteral("redirect without a Location"));
        discardBody_ = true;
        return true;
    }
    if (!head_.isSuccess())
        return fail(QStringLiteral("HTTP status %1").arg(head_.status()));
    return true;
}

bool Transfer::takeBody(QByteArrayView data)
{
    // Returning true lets curl read a redirect's body to its end, so the transfer still counts as
    // a success.
    if (discardBody_)
        return true;
    // Compared with the room left, so no sum can overflow: with a limit of 1000 and 900 held, 100
    // bytes fit and 101 fail.
    if (data.size() > request_.maxBodyBytes - body_.size())
        return fail(QStringLiteral("body over the size limit"));
    body_.append(data);
    return true;
}

// Keeps the first reason and returns false, so a callback can refuse data in one statement. It
// does not end the loop: curl reports the aborted transfer and collectDone() calls finish(), while
// the read timeout calls finish() itself.
bool Transfer::fail(QString reason)
{
    if (!failure_)
        failure_ = std::move(reason);
    return false;
}

// Only stops and disables; nothing is deleted, as the call may come from a notifier's or timer's
// own signal.
void Transfer::finish()
{
    finished_ = true;
    curlTimer_.stop();
    readWait_.stop();
    for (auto& [socket, watch] : watches_) {
        for (QSocketNotifier* notifier : { watch.read.get(), watch.write.get() }) {
            if (notifier)
                notifier->setEnabled(false);
        }
    }
}

} // namespace

// Blocks until the hop is over, yet other events of this thread are handled meanwhile, so the
// caller must be ready for re-entry.
HopAnswer runHop(const HopRequest& request)
{
    return Transfer(request).run();
}

} // namespace marovia::net::detail
