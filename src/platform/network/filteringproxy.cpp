/*
 * Accepts connections on a loopback port, reads the HTTP requests on them, has the judge decide on
 * their addresses and passes the allowed ones on to the server or a proxy. The accept thread
 * checks which user a peer belongs to, hands its socket to a Connection and clears away finished
 * ones. A Connection reads and forwards requests on its own thread, while a second one, the pump,
 * copies answers back; both share the writer to the engine and one cancellable that ends their
 * blocking waits. On shutdown the accept thread is joined first, then the connections.
 */
#include "platform/network/filteringproxy.h"

#include "base/glibptr.h"
#include "base/log.h"
#include "platform/handlerguard.h"
#include "platform/network/localpeer.h"
#include "platform/network/proxyrequest.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace zoobrix {

namespace {

// The two limits bound how much is gathered while the end of a head or line is still being looked
// for. They are tested only after a search without a match, so an item found whole in the buffer
// is taken whatever its length.
constexpr std::size_t maxHeadSize = 64 * 1024;
constexpr std::size_t maxLineSize = 4 * 1024;
constexpr std::size_t bufferSize = 64 * 1024;

// Blocking writes to one side of a connection. The two threads of a connection may both write to the
// engine's side (an answer of the upstream side, a refusal of ours): a stream takes one write at a time.
class StreamWriter
{
public:
    StreamWriter(GOutputStream* out, GCancellable* cancellable) : m_out(out), m_cancellable(cancellable) {}

    // Holds the lock until all of data is written, so that pieces from the two threads never mix.
    // Empty data counts as written and does not touch the stream.
    bool write(std::string_view data)
    {
        std::lock_guard lock(m_mutex);
        return data.empty() ||
               g_output_stream_write_all(m_out, data.data(), data.size(), nullptr, m_cancellable, nullptr);
    }

private:
    // Both pointers are borrowed. The Connection owns the streams and the cancellable and declares
    // them before its writers, so they outlive the writers.
    GOutputStream* m_out;
    GCancellable* m_cancellable;
    std::mutex m_mutex;
};

// Blocking, buffered reading of one side of a connection; every wait ends when the cancellable is
// cancelled.
class StreamReader
{
public:
    StreamReader(GInputStream* in, GCancellable* cancellable) : m_in(in), m_cancellable(cancellable) {}

    enum class Result
    {
        ok,
        end,   // the stream ended (or failed) before anything of the item arrived
        failed // the stream ended inside the item, or the item is too long
    };

    // A head: everything up to and including the empty line.
    Result readHead(std::string& head)
    {
        std::size_t searched = 0; // bytes after m_pos already searched
        for (;;) {
            const std::size_t end = m_buffer.find("\r\n\r\n", m_pos + searched);
            if (end != std::string::npos) {
                head = m_buffer.substr(m_pos, end + 4 - m_pos);
                m_pos = end + 4;
                return Result::ok;
            }
            const std::size_t available = m_buffer.size() - m_pos;
            if (available > maxHeadSize) {
                return Result::failed;
            }
            // The empty line may be split between two reads, so the last three bytes are searched
            // again. With 10 bytes available the next search starts at 7 and finds a CR LF CR
            // there once its LF arrives. The offset counts from m_pos and so stays right when
            // fill() moves the data.
            searched = std::max<std::size_t>(available, 3) - 3;
            if (!fill()) {
                // The count was taken before the read: zero means that the stream ended between
                // two heads, as when the engine closes an idle connection; more means that a head
                // was cut off.
                return available > 0 ? Result::failed : Result::end;
            }
        }
    }

    // A line ended by CR LF (returned without it).
    bool readLine(std::string& line)
    {
        std::size_t searched = 0;
        for (;;) {
            const std::size_t end = m_buffer.find("\r\n", m_pos + searched);
            if (end != std::string::npos) {
                line = m_buffer.substr(m_pos, end - m_pos);
                m_pos = end + 2;
                return true;
            }
            const std::size_t available = m_buffer.size() - m_pos;
            if (available > maxLineSize) {
                return false;
            }
            // Only a CR can be left over from the two-byte line end, so one byte is searched
            // again.
            searched = std::max<std::size_t>(available, 1) - 1;
            if (!fill()) {
                return false;
            }
        }
    }

    // Passes exactly count bytes on to out.
    bool copy(std::uint64_t count, StreamWriter& out)
    {
        while (count > 0) {
            // Bytes already buffered go first, and the stream is read only when none are left. For
            // a count of 100 with 30 buffered, 30 are written, then at most 70 of what the next
            // read brings; the rest stays in the buffer as the start of the next item.
            if (m_pos == m_buffer.size() && !fill()) {
                return false;
            }
            const std::size_t part =
                static_cast<std::size_t>(std::min<std::uint64_t>(count, m_buffer.size() - m_pos));
            if (!out.write(std::string_view(m_buffer).substr(m_pos, part))) {
                return false;
            }
            m_pos += part;
            count -= part;
        }
        return true;
    }

    // Passes a chunked body on to out, chunk by chunk, up to the end of its trailer.
    bool copyChunked(StreamWriter& out)
    {
        std::string line;
        for (;;) {
            if (!readLine(line)) {
                return false;
            }
            const std::optional<std::uint64_t> size = ProxyRequest::chunkSize(line);
            // The size line goes on as it was read, but only after its size was understood: this
            // side and the receiver must agree on where the chunk ends.
            if (!size || !out.write(line + "\r\n")) {
                return false;
            }
            if (*size == 0) {
                break;
            }
            if (!copy(*size + 2, out)) { // the data and its CR LF
                return false;
            }
        }
        // The trailer: fields, then an empty line.
        do {
            if (!readLine(line) || !out.write(line + "\r\n")) {
                return false;
            }
        } while (!line.empty());
        return true;
    }

    // Passes everything on to out until the stream ends.
    bool copyAll(StreamWriter& out)
    {
        for (;;) {
            // The reader may hold bytes that came in together with a head, so they are written
            // before the stream is read again.
            if (m_pos < m_buffer.size()) {
                if (!out.write(std::string_view(m_buffer).substr(m_pos))) {
                    return false;
                }
                m_pos = m_buffer.size();
            }
            // fill() does not tell an error from the end of the stream, so true means only that
            // nothing more could be read; false means that writing failed.
            if (!fill()) {
                return true;
            }
        }
    }

private:
    // Reads more into the buffer (what was consumed goes first); false at the end of the stream or on an
    // error.
    bool fill()
    {
        // Moves the unread bytes to the front, which keeps the buffer from growing with the length
        // of the connection. Views into m_buffer do not survive this call.
        m_buffer.erase(0, m_pos);
        m_pos = 0;
        const std::size_t old = m_buffer.size();
        m_buffer.resize(old + bufferSize);
        const gssize read =
            g_input_stream_read(m_in, m_buffer.data() + old, bufferSize, m_cancellable, nullptr);
        // A failed read gives -1, which must not enter the unsigned sum; it is taken as 0, and the
        // buffer shrinks back to its old content.
        m_buffer.resize(old + static_cast<std::size_t>(std::max<gssize>(read, 0)));
        return read > 0;
    }

    GInputStream* m_in;
    GCancellable* m_cancellable;
    std::string m_buffer;
    // Bytes before this position are consumed, those from it on are unread. It never exceeds the
    // buffer's size.
    std::size_t m_pos = 0;
};

// The status code and body length of a proxy's answer to a tunnel request.
struct TunnelAnswer
{
    int status = 0;
    // Empty when the head names no length; tunnel() then passes the body on until the proxy
    // closes.
    std::optional<std::uint64_t> contentLength;
};

std::optional<TunnelAnswer> parseTunnelAnswer(std::string_view head)
{
    // The positions are fixed: in "HTTP/1.1 407 ..." the space is at index 8 and the status at 9
    // to 11, hence at least 12 characters. The minor version at index 7 is left open.
    if (head.size() < 12 || head.substr(0, 7) != "HTTP/1." || head[8] != ' ') {
        return std::nullopt;
    }
    TunnelAnswer answer;
    const auto [last, error] = std::from_chars(head.data() + 9, head.data() + 12, answer.status);
    // All three characters must have been read as the number: "20x" stops after two and is turned
    // down.
    if (error != std::errc() || last != head.data() + 12) {
        return std::nullopt;
    }
    // Field names may come in any case, so the search runs on a lower-case copy. The leading CR LF
    // in the search text makes it match only at the start of a line.
    std::string lower(head);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    const std::size_t field = lower.find("\r\ncontent-length:");
    if (field != std::string::npos) {
        // 17 is the length of the search text: CR LF, the 14 letters and hyphen of the name, and
        // the colon.
        std::size_t at = field + 17;
        while (at < lower.size() && lower[at] == ' ') {
            ++at;
        }
        std::uint64_t length = 0;
        const auto [end, lengthError] =
            std::from_chars(lower.data() + at, lower.data() + lower.size(), length);
        // A length that is there but cannot be read makes the whole answer unusable, since the end
        // of its body would be unknown.
        if (lengthError != std::errc() || end == lower.data() + at) {
            return std::nullopt;
        }
        answer.contentLength = length;
    }
    return answer;
}

std::string plainAnswer(int status, const char* reason)
{
    // The zero length tells the engine that the answer is complete, and the close fields that no
    // other follows: callers of answer() end the connection right after it.
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Length: 0\r\nConnection: close\r\nProxy-Connection: close\r\n\r\n";
}

// Judges by the text alone and resolves nothing; a different name that leads to this computer is
// noticed by connectsToUs() after connecting. The size test asks for something before the ten
// characters of ".localhost", so "a.localhost" matches and ".localhost" alone does not.
bool isLoopbackName(const std::string& host)
{
    return host == "localhost" || host == "::1" || host == "0.0.0.0" || host.rfind("127.", 0) == 0 ||
           (host.size() > 10 && host.substr(host.size() - 10) == ".localhost");
}

} // namespace

class FilteringProxy::Private
{
public:
    Private(Judge refuses, UpstreamProxies upstream);
    ~Private();

    bool refuses(const std::string& address) const;
    const UpstreamProxies& upstream() const { return m_upstream; }
    std::uint16_t port() const { return m_port; }

private:
    class Connection;

    void acceptLoop();
    void reapFinished(bool all);

    Judge m_refuses;
    UpstreamProxies m_upstream;
    GObjectPtr<GSocket> m_listener;
    GObjectPtr<GCancellable> m_stop;
    // Stays 0 when the proxy could not listen. It is set before the accept thread starts and not
    // changed afterwards, so the threads read it without a lock.
    std::uint16_t m_port = 0;
    std::thread m_acceptThread;

    std::mutex m_mutex;
    std::list<std::unique_ptr<Connection>> m_connections; // guarded by m_mutex
};

// One connection of the engine: its requests are read, judged and passed on one after the other on the
// connection's thread; the answers flow back on a second thread.
class FilteringProxy::Private::Connection
{
public:
    Connection(Private& proxy, GSocketConnection* client)
        : m_proxy(proxy), m_client(client), m_cancellable(g_cancellable_new()),
          m_toClient(g_io_stream_get_output_stream(G_IO_STREAM(client)), m_cancellable.get())
    {}
    // Joins only the connection's thread, as finish() has joined the pump on it. Without a
    // cancel() before, this waits until the connection ends by itself.
    ~Connection()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    void start()
    {
        // guarded() keeps an exception from leaving the thread, which would end the program, and
        // lets finish() run in that case too. m_finished is set last, so that a connection is
        // reaped only once its pump is joined and its streams are closed.
        m_thread = std::thread([this] {
            guarded("network guard connection", [this] { run(); });
            finish();
            m_finished = true;
        });
    }
    void cancel() { g_cancellable_cancel(m_cancellable.get()); }
    bool finished() const { return m_finished; }

private:
    enum class Next
    {
        request, // read the connection's next request
        end      // close the connection
    };

    GInputStream* clientIn() const { return g_io_stream_get_input_stream(G_IO_STREAM(m_client.get())); }
    GInputStream* upstreamIn() const { return g_io_stream_get_input_stream(m_upstream.get()); }

    void run()
    {
        // One reader serves the whole connection, because its buffer may already hold the start of
        // the next request when the current one is done.
        StreamReader client(clientIn(), m_cancellable.get());
        std::string head;
        while (client.readHead(head) == StreamReader::Result::ok) {
            if (serve(head, client) == Next::end) {
                break;
            }
        }
    }

    void finish()
    {
        // The order matters: cancelling wakes a pump that waits for the upstream side, and joining
        // it makes sure that no thread uses the streams when they are closed. Closing gets no
        // cancellable, as the connection's own is cancelled by now.
        cancel();
        if (m_pump.joinable()) {
            m_pump.join();
        }
        g_io_stream_close(G_IO_STREAM(m_client.get()), nullptr, nullptr);
        if (m_upstream) {
            g_io_stream_close(m_upstream.get(), nullptr, nullptr);
        }
    }

    void answer(int status, const char* reason) { m_toClient.write(plainAnswer(status, reason)); }

    // Serves one request and tells run() whether another may follow. Parsing and judging come
    // before connecting, and they are repeated for each request, also when the connection to the
    // upstream side is already there.
    Next serve(const std::string& head, StreamReader& client)
    {
        const std::optional<ProxyRequest> request = ProxyRequest::parse(head);
        if (!request) {
            const std::string firstLine = head.substr(0, head.find('\r'));
            logDebug("network guard: a request it cannot pass on safely: %s", firstLine.c_str());
            answer(400, "Bad Request");
            return Next::end;
        }
        // A request to the guard's own port would be passed back to it over and over, so it is
        // refused before any connection is made.
        if (isLoopbackName(request->host()) && request->port() == m_proxy.port()) {
            answer(403, "Forbidden");
            return Next::end;
        }
        if (m_proxy.refuses(request->address())) {
            logDebug("network guard: refused %s", request->address().c_str());
            answer(403, "Forbidden");
            return Next::end;
        }
        if (m_upstream && request->origin() != m_origin) {
            // One connection, one site: the engine opens a new connection for another.
            logDebug("network guard: %s asked on a connection to %s", request->origin().c_str(),
                     m_origin.c_str());
            return Next::end;
        }
        if (!m_upstream && !connectUpstream(*request)) {
            // As the engine would meet it without the guard: a tunnel the proxy could not make, a request
            // whose connection ended unanswered (the page fails to load; no empty error page shows).
            if (request->isConnect()) {
                answer(502, "Bad Gateway");
            }
            return Next::end;
        }
        if (request->isConnect()) {
            return tunnel(*request, client);
        }

        const bool toProxy = m_route.kind == UpstreamProxies::Route::Kind::httpProxy;
        const std::string forwarded =
            toProxy ? request->headForProxy(m_route.authorization) : request->headForServer();
        // Started before the request is written, so that an answer can flow back while a long body
        // is still on its way. Later requests on the connection find the pump running.
        startPump();
        if (!m_toUpstream->write(forwarded)) {
            return Next::end;
        }
        // The body must be consumed exactly to its end, since the next head is read from there.
        // When copying fails, that place is lost and the connection ends.
        switch (request->body()) {
        case ProxyRequest::Body::none:
            return Next::request;
        case ProxyRequest::Body::length:
            return client.copy(request->contentLength(), *m_toUpstream) ? Next::request : Next::end;
        case ProxyRequest::Body::chunked:
            return client.copyChunked(*m_toUpstream) ? Next::request : Next::end;
        case ProxyRequest::Body::tunnel:
            // From here on no more heads are looked for: all further bytes go on unread until one
            // side closes.
            client.copyAll(*m_toUpstream);
            return Next::end;
        }
        return Next::end;
    }

    Next tunnel(const ProxyRequest& request, StreamReader& client)
    {
        if (m_route.kind == UpstreamProxies::Route::Kind::httpProxy) {
            // The user's proxy answers the tunnel request: its refusal (a log-in it asks for) goes back to
            // the engine as it came, and the engine may ask again on this connection.
            if (!m_toUpstream->write(request.headForProxy(m_route.authorization))) {
                return Next::end;
            }
            // The answer is read on this thread, without the pump, because its status decides
            // whether a tunnel follows or the engine may ask again.
            StreamReader upstream(upstreamIn(), m_cancellable.get());
            std::string answerHead;
            if (upstream.readHead(answerHead) != StreamReader::Result::ok) {
                answer(502, "Bad Gateway");
                return Next::end;
            }
            const std::optional<TunnelAnswer> answer = parseTunnelAnswer(answerHead);
            if (!answer || !m_toClient.write(answerHead)) {
                return Next::end;
            }
            if (answer->status < 200 || answer->status > 299) {
                if (!answer->contentLength) {
                    upstream.copyAll(m_toClient);
                    return Next::end;
                }
                // With a status of 407 and a length of 120, the head and 120 bytes go to the
                // engine, then run() reads the next request. The connection to the proxy stays
                // open for it.
                return upstream.copy(*answer->contentLength, m_toClient) ? Next::request : Next::end;
            }
            // Whatever the proxy sent after its answer belongs to the tunnel.
            if (m_pump.joinable()) {
                // A pump from an earlier request already reads this stream, and assigning to a
                // thread that is still joinable would end the program.
                return Next::end;
            }
            // The reader moves into the thread together with its buffer, which may hold the first
            // bytes of the tunnel; a new reader would miss them.
            m_pump = std::thread([this, reader = std::move(upstream)]() mutable {
                reader.copyAll(m_toClient);
                cancel();
            });
        } else {
            // On the other routes the connection to the target already stands, so the answer is
            // made here. It is written before the pump starts, or the server's first bytes could
            // reach the engine ahead of it.
            if (!m_toClient.write("HTTP/1.1 200 Connection established\r\n\r\n")) {
                return Next::end;
            }
            startPump();
        }
        client.copyAll(*m_toUpstream);
        return Next::end;
    }

    // The answers of the upstream side flow back to the engine as they come, until either side closes.
    void startPump()
    {
        if (m_pump.joinable()) {
            return;
        }
        m_pump = std::thread([this] {
            StreamReader upstream(upstreamIn(), m_cancellable.get());
            upstream.copyAll(m_toClient);
            // The server or the user's proxy closed: so does the engine's connection.
            cancel();
        });
    }

    // Chooses the route and connects, once per connection: on success the route, stream, writer
    // and origin are kept for the requests that follow. The cancellable ends a slow connect when
    // the proxy shuts down.
    bool connectUpstream(const ProxyRequest& request)
    {
        GCancellable* cancellable = m_cancellable.get();
        m_route = m_proxy.upstream().route(request.scheme(), request.host(), request.port(), cancellable);
        GObjectPtr<GSocketClient> socketClient(g_socket_client_new());
        GErrorPtr error;
        GSocketConnection* connection = nullptr;
        switch (m_route.kind) {
        case UpstreamProxies::Route::Kind::direct: {
            // The route is already decided, so GLib must not look up the system's proxy settings
            // by itself.
            g_socket_client_set_enable_proxy(socketClient.get(), FALSE);
            GObjectPtr<GSocketConnectable> address(
                g_network_address_new(request.host().c_str(), request.port()));
            connection =
                g_socket_client_connect(socketClient.get(), address.get(), cancellable, outPtr(error));
            break;
        }
        case UpstreamProxies::Route::Kind::httpProxy: {
            g_socket_client_set_enable_proxy(socketClient.get(), FALSE);
            GObjectPtr<GSocketConnectable> address(
                g_network_address_new(m_route.proxyHost.c_str(), m_route.proxyPort));
            connection =
                g_socket_client_connect(socketClient.get(), address.get(), cancellable, outPtr(error));
            break;
        }
        case UpstreamProxies::Route::Kind::other: {
            // This resolver names the one proxy of the route for any address, and GLib then speaks
            // that proxy's protocol while connecting.
            GObjectPtr<GProxyResolver> only(g_simple_proxy_resolver_new(m_route.proxy.c_str(), nullptr));
            g_socket_client_set_proxy_resolver(socketClient.get(), only.get());
            // A host with a colon is an IPv6 address and needs brackets in a URI, to set it apart
            // from the port: "::1" with port 443 becomes "[::1]:443".
            const std::string host =
                request.host().find(':') != std::string::npos ? "[" + request.host() + "]" : request.host();
            const std::string uri = request.scheme() + "://" + host + ":" + std::to_string(request.port());
            connection = g_socket_client_connect_to_uri(socketClient.get(), uri.c_str(), request.port(),
                                                        cancellable, outPtr(error));
            break;
        }
        }
        if (connection == nullptr) {
            logDebug("network guard: cannot reach %s: %s", request.origin().c_str(), messageOf(error));
            return false;
        }
        m_upstream.reset(G_IO_STREAM(connection));
        m_toUpstream =
            std::make_unique<StreamWriter>(g_io_stream_get_output_stream(m_upstream.get()), cancellable);
        m_origin = request.origin();
        // Only on a direct route is the remote address that of the requested host; on the others
        // it may be the proxy's. m_upstream is already set when this fails, and finish() closes
        // it.
        if (m_route.kind == UpstreamProxies::Route::Kind::direct && connectsToUs(connection)) {
            logWarning("network guard: %s leads back to the guard", request.origin().c_str());
            return false;
        }
        return true;
    }

    // Whether a name led the connection back to the guard itself (which would pass it on again, forever).
    bool connectsToUs(GSocketConnection* connection) const
    {
        GObjectPtr<GSocketAddress> remote(g_socket_connection_get_remote_address(connection, nullptr));
        if (!remote || !G_IS_INET_SOCKET_ADDRESS(remote.get())) {
            return false;
        }
        auto* inet = G_INET_SOCKET_ADDRESS(remote.get());
        return g_inet_socket_address_get_port(inet) == m_proxy.port() &&
               g_inet_address_get_is_loopback(g_inet_socket_address_get_address(inet));
    }

    Private& m_proxy;
    GObjectPtr<GSocketConnection> m_client;
    GObjectPtr<GCancellable> m_cancellable;
    // Built from m_client and m_cancellable, so it must stay declared after them: members are
    // initialised in the order of their declaration.
    StreamWriter m_toClient;
    GObjectPtr<GIOStream> m_upstream;
    std::unique_ptr<StreamWriter> m_toUpstream;
    std::string m_origin;
    UpstreamProxies::Route m_route;
    std::thread m_thread;
    std::thread m_pump;
    // Written by the connection's thread and read by the one that reaps, hence atomic.
    std::atomic<bool> m_finished{false};
};

FilteringProxy::Private::Private(Judge refuses, UpstreamProxies upstream)
    : m_refuses(std::move(refuses)), m_upstream(std::move(upstream)), m_stop(g_cancellable_new())
{
    GErrorPtr error;
    m_listener.reset(
        g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, outPtr(error)));
    if (!m_listener) {
        logWarning("network guard: no socket: %s", messageOf(error));
        return;
    }
    GObjectPtr<GInetAddress> loopback(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    // Port 0 lets the system pick a free port, which is read back from the bound socket below.
    GObjectPtr<GSocketAddress> address(g_inet_socket_address_new(loopback.get(), 0));
    bool listening = g_socket_bind(m_listener.get(), address.get(), FALSE, outPtr(error));
    if (listening) {
        listening = g_socket_listen(m_listener.get(), outPtr(error));
    }
    if (!listening) {
        logWarning("network guard: cannot listen on 127.0.0.1: %s", messageOf(error));
        m_listener.reset();
        return;
    }
    GObjectPtr<GSocketAddress> bound(g_socket_get_local_address(m_listener.get(), nullptr));
    if (!bound) {
        m_listener.reset();
        return;
    }
    m_port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get()));
    // Comes last, as the new thread uses the listener and the port at once. The early returns
    // above leave no thread and port 0, which listening() reports as false.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

FilteringProxy::Private::~Private()
{
    // Cancelling wakes the accept call. The thread must be joined before the last reaping, or it
    // could still add a connection that nobody cancels.
    g_cancellable_cancel(m_stop.get());
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    reapFinished(true);
}

bool FilteringProxy::Private::refuses(const std::string& address) const
{
    try {
        // Without a judge nothing is refused.
        return m_refuses && m_refuses(address);
    } catch (...) {
        // A judge that cannot answer refuses.
        logHandlerFailure("network guard judge");
        return true;
    }
}

void FilteringProxy::Private::acceptLoop()
{
    const uid_t self = getuid();
    while (!g_cancellable_is_cancelled(m_stop.get())) {
        GErrorPtr error;
        GObjectPtr<GSocket> socket(g_socket_accept(m_listener.get(), m_stop.get(), outPtr(error)));
        // Finished connections are cleared away when accept returns, so the last ones stay in the
        // list until another connection comes or the proxy ends.
        reapFinished(false);
        if (!socket) {
            if (!g_cancellable_is_cancelled(m_stop.get())) {
                logWarning("network guard: accept failed: %s", messageOf(error));
                // Out of descriptors, for instance: wait a moment instead of spinning.
                g_usleep(G_USEC_PER_SEC / 20);
            }
            continue;
        }
        GObjectPtr<GSocketAddress> remote(g_socket_get_remote_address(socket.get(), nullptr));
        const std::uint16_t peerPort =
            remote && G_IS_INET_SOCKET_ADDRESS(remote.get())
                ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(remote.get()))
                : 0;
        // Any user's process on this computer can connect to a loopback port, so the owner of the
        // peer's end is compared with the user this program runs as.
        if (LocalPeer::owner(peerPort, m_port) != self) {
            logWarning("network guard: closed a connection of another user's process");
            g_socket_close(socket.get(), nullptr);
            continue;
        }
        g_socket_set_blocking(socket.get(), TRUE);
        auto connection =
            std::make_unique<Connection>(*this, g_socket_connection_factory_create_connection(socket.get()));
        Connection& started = *connection;
        {
            // The list owns the connection before its thread starts. The reference stays valid,
            // since entries are removed only on this thread or after it was joined.
            std::lock_guard lock(m_mutex);
            m_connections.push_back(std::move(connection));
        }
        try {
            started.start();
        } catch (const std::system_error&) {
            logHandlerFailure("network guard: no thread for a connection");
            std::lock_guard lock(m_mutex);
            // The last entry is still the one just added, because only this thread adds to the
            // list.
            m_connections.pop_back();
        }
    }
}

void FilteringProxy::Private::reapFinished(bool all)
{
    std::list<std::unique_ptr<Connection>> done;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            // Shutdown cancels all connections in this pass and joins them afterwards, so they
            // wind down side by side and not one after the other.
            if (all) {
                (*it)->cancel();
            }
            if (all || (*it)->finished()) {
                done.push_back(std::move(*it));
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joined outside the lock (their destructors wait for their threads).
    done.clear();
}

FilteringProxy::FilteringProxy(Judge refuses, UpstreamProxies upstream)
    : d(std::make_unique<Private>(std::move(refuses), std::move(upstream)))
{}

FilteringProxy::~FilteringProxy() = default;

bool FilteringProxy::listening() const
{
    return d->port() != 0;
}

std::uint16_t FilteringProxy::port() const
{
    return d->port();
}

std::string FilteringProxy::address() const
{
    return listening() ? "http://127.0.0.1:" + std::to_string(d->port()) : std::string();
}

} // namespace zoobrix
