// The network guard with real sockets on 127.0.0.1: a client speaks to it as the engine does, and a small
// upstream (standing in for the user's proxy or for a site) records everything that reached it.

#include "platform/network/filteringproxy.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zoobrix {
namespace {

using namespace std::chrono_literals;

// A socket that closes itself.
class Socket
{
public:
    // Takes over the descriptor and closes it at the end of its life; -1 stands for no socket.
    explicit Socket(int fd = -1) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // Leaves -1 behind, so the descriptor is closed once only. The received text and the closed
    // flag do not move along; they start empty in the new object.
    Socket(Socket&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Socket& operator=(Socket&& other) noexcept
    {
        // The descriptor held before passes to the other object, whose destructor closes it.
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int fd() const { return m_fd; }

    // A failed connection gives a socket holding -1, on which send() returns false, so a test that
    // asserts its first send stops there.
    static Socket connectTo(std::uint16_t port)
    {
        Socket socket(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            return Socket();
        }
        return socket;
    }

    bool send(std::string_view data) const
    {
        while (!data.empty()) {
            // Without MSG_NOSIGNAL, writing to a connection the other side has closed would raise
            // SIGPIPE and end the whole test program instead of returning an error.
            const ssize_t sent = ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            // The system may take only part of the data, so the rest is sent in the next turn.
            data.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // Reads until text has arrived, the other side closed, or the deadline passed; returns all read.
    std::string receiveUntil(std::string_view text, std::chrono::milliseconds deadline = 10s)
    {
        // One end time covers all the reads of a call, so data trickling in cannot stretch the
        // wait.
        const auto end = std::chrono::steady_clock::now() + deadline;
        // The search covers everything received since the connection began, not only this call's
        // bytes. Text that came earlier ends the wait at once, so a test waiting for a second
        // answer must look for words the first one lacks.
        while (m_received.find(text) == std::string::npos && !m_closed) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd wait{m_fd, POLLIN, 0};
            // The time left is checked before poll, because a negative timeout would make poll
            // wait without limit.
            if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            char buffer[4096];
            const ssize_t read = ::recv(m_fd, buffer, sizeof buffer, 0);
            // Zero means an orderly close and a negative result an error such as a reset; both
            // count as closed.
            if (read <= 0) {
                m_closed = true;
                break;
            }
            m_received.append(buffer, static_cast<std::size_t>(read));
        }
        return m_received;
    }
    // Reads until the other side closes (or the deadline passes); whether it closed.
    bool closedWithin(std::chrono::milliseconds deadline = 10s)
    {
        // The text starts with a zero byte, which the answers in these tests do not contain, so
        // the wait ends by a close or the deadline. The byte is built separately because a literal
        // starting with it would be read as an empty string, which is found at once.
        receiveUntil(std::string(1, '\0') + "never", deadline);
        return m_closed;
    }
    const std::string& received() const { return m_received; }

private:
    int m_fd;
    std::string m_received;
    bool m_closed = false;
};

// The upstream: answers every request with 200 and its request line as the body, keeps connections open,
// answers CONNECT (the first one of a connection with 407 when asked to), echoes what comes through a
// tunnel or an upgraded connection. Records every byte it received.
class Upstream
{
public:
    explicit Upstream(bool askForLogIn = false) : m_askForLogIn(askForLogIn)
    {
        m_listener = Socket(::socket(AF_INET, SOCK_STREAM, 0));
        // The port stays 0, so the system picks a free one; getsockname below reads back which.
        // Tests running side by side therefore do not compete for a fixed port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener.fd(), 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener.fd(), reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // The thread starts last, when the listener and the port are ready.
        m_thread = std::thread([this] { acceptLoop(); });
    }
    ~Upstream()
    {
        // The order matters: the flag goes up first, then the shutdown wakes the blocked accept.
        // The accepting thread is joined before the list of connections is walked, as it is the
        // one that adds to that list.
        m_stop = true;
        ::shutdown(m_listener.fd(), SHUT_RDWR);
        m_thread.join();
        for (std::thread& connection : m_connections) {
            connection.join();
        }
    }

    std::uint16_t port() const { return m_port; }
    std::string received() const
    {
        // Returns a copy made under the lock, since connection threads may be appending at the
        // same time.
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            const int fd = ::accept(m_listener.fd(), nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            // The descriptor is handed to a Socket inside the new thread, so it is closed when
            // serve() returns by whichever way.
            m_connections.emplace_back([this, fd] { serve(Socket(fd)); });
        }
    }

    void serve(Socket socket)
    {
        std::string pending;
        bool tunnel = false;
        bool loggedIn = !m_askForLogIn;
        for (;;) {
            pollfd wait{socket.fd(), POLLIN, 0};
            // Waiting at most 100 ms at a time lets the thread notice the stop flag even when its
            // client stays silent; otherwise the destructor's join could hang.
            if (m_stop || ::poll(&wait, 1, 100) < 0) {
                return;
            }
            if (wait.revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t read = ::recv(socket.fd(), buffer, sizeof buffer, 0);
            if (read <= 0) {
                return;
            }
            {
                // Bytes are recorded before they are answered. A test that has seen the answer can
                // therefore call received() and find the request there.
                std::lock_guard lock(m_mutex);
                m_received.append(buffer, static_cast<std::size_t>(read));
            }
            // Once a tunnel is open, bytes are echoed as they come and no longer searched for
            // requests.
            if (tunnel) {
                socket.send(std::string_view(buffer, static_cast<std::size_t>(read)));
                continue;
            }
            pending.append(buffer, static_cast<std::size_t>(read));
            std::size_t end;
            // One read may bring part of a head or several requests, so complete ones are taken
            // from the front of pending until none is left.
            while (!tunnel && (end = pending.find("\r\n\r\n")) != std::string::npos) {
                const std::string head = pending.substr(0, end + 4);
                const std::string line = head.substr(0, head.find("\r\n"));
                std::size_t consumed = end + 4;
                const std::size_t length = head.find("Content-Length: ");
                if (length != std::string::npos) {
                    // The field name with its colon and blank is 16 characters long; stoul reads
                    // the digits after it and stops at the line end.
                    consumed += std::stoul(head.substr(length + 16));
                }
                if (head.find("Transfer-Encoding: chunked") != std::string::npos) {
                    // The search starts at the head's closing blank line rather than after it, so
                    // a chunked body with no data, just "0" and a blank line, is found too.
                    const std::size_t last = pending.find("\r\n0\r\n\r\n", end);
                    if (last == std::string::npos) {
                        break;
                    }
                    // The end mark is 7 bytes long: a line end (2), the zero (1) and two line ends
                    // (4).
                    consumed = last + 7;
                }
                // The body is not complete yet; pending stays as it is until more has been read.
                if (pending.size() < consumed) {
                    break;
                }
                pending.erase(0, consumed);
                if (line.rfind("CONNECT ", 0) == 0) {
                    // The loop goes on with the connection open, so the client can repeat its
                    // CONNECT with a log-in on it. Only the presence of the field is checked, not
                    // its value.
                    if (!loggedIn && head.find("Proxy-Authorization: ") == std::string::npos) {
                        socket.send("HTTP/1.1 407 Log In\r\nProxy-Authenticate: Basic\r\nContent-Length: "
                                    "5\r\n\r\nlogin");
                        continue;
                    }
                    socket.send("HTTP/1.1 200 Connection established\r\n\r\n");
                    tunnel = true;
                } else if (head.find("Upgrade: websocket") != std::string::npos) {
                    socket.send("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
                                "Upgrade\r\n\r\n");
                    tunnel = true;
                } else {
                    // The request line comes back as the body, so a client can see in which form
                    // its request arrived: with the full address or with the path alone.
                    socket.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(line.size()) +
                                "\r\n\r\n" + line);
                }
            }
            // Bytes that came in the same read as the CONNECT or upgrade head already belong to
            // the tunnel. They are echoed here, since later reads skip pending altogether.
            if (tunnel && !pending.empty()) {
                socket.send(pending);
                pending.clear();
            }
        }
    }

    bool m_askForLogIn;
    Socket m_listener;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<std::thread> m_connections;
    // Guards m_received, which all connections of this upstream share.
    mutable std::mutex m_mutex;
    std::string m_received;
};

// Refuses every address on bad.example and every address whose path begins with "/blocked".
bool testJudge(const std::string& address)
{
    // The match needs "://" before the host and is case-sensitive. The CONNECT and upper-case
    // cases below are thus refused only if the guard hands over a full address with the host in
    // lower case.
    return address.find("://bad.example") != std::string::npos ||
           address.find("/blocked") != std::string::npos;
}

// The user part goes in front of the host as it stands, so it must bring its own "@", as in
// "name:word@". Plain and secure addresses share one proxy.
ProxyEnvironment throughProxy(std::uint16_t port, const std::string& user = {})
{
    ProxyEnvironment environment;
    environment.httpProxy = "http://" + user + "127.0.0.1:" + std::to_string(port);
    environment.httpsProxy = environment.httpProxy;
    return environment;
}

// Each extra field must end with its own line end. Host is always "x", unlike the target, so a
// test can tell whether the guard replaced it.
std::string get(const std::string& target, const std::string& fields = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + fields + "\r\n";
}

// --- What is refused never leaves. --------------------------------------------------------------------

struct RefusedCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::string request;
};

class RefusedRequest : public ::testing::TestWithParam<RefusedCase>
{};

TEST_P(RefusedRequest, IsAnsweredForbiddenAndNothingReachesTheUpstream)
{
    // Declared before the guard and so destroyed after it: the upstream outlives the connections
    // the guard makes to it.
    Upstream upstream;
    FilteringProxy guard(testJudge, UpstreamProxies(throughProxy(upstream.port())));
    ASSERT_TRUE(guard.listening());
    Socket client = Socket::connectTo(guard.port());
    ASSERT_TRUE(client.send(GetParam().request));
    // The first 12 characters are the version and the status code, as in "HTTP/1.1 403"; the
    // wording after them is left open.
    EXPECT_EQ(client.receiveUntil("\r\n\r\n").substr(0, 12), "HTTP/1.1 403");
    EXPECT_TRUE(client.closedWithin());
    // Checked after the close, when nothing more can follow on this connection.
    EXPECT_EQ(upstream.received(), "");
}

// The last case has an allowed host and a refused path, so it fails if only the host is judged.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedRequest,
    ::testing::Values(RefusedCase{"Page", get("http://bad.example/")},
                      RefusedCase{"UpperCaseHost", get("http://BAD.Example/")},
                      RefusedCase{"Tunnel",
                                  "CONNECT bad.example:443 HTTP/1.1\r\nHost: bad.example:443\r\n\r\n"},
                      RefusedCase{"WebSocket", get("ws://bad.example/socket",
                                                   "Upgrade: websocket\r\nConnection: Upgrade\r\n")},
                      RefusedCase{"BlockedPathOfAnAllowedHost", get("http://ok.example/blocked/x")}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

// --- What is allowed goes on as the engine sent it. --------------------------------------------------

TEST(FilteringProxyTest, AllowedRequestsReachTheUsersProxyAsSentAndEachLaterOneIsJudged)
{
    Upstream upstream;
    FilteringProxy guard(testJudge, UpstreamProxies(throughProxy(upstream.port())));
    Socket client = Socket::connectTo(guard.port());

    ASSERT_TRUE(client.send(get("http://ok.example/a")));
    // The upstream's answer quotes the request line, so finding the full address there shows that
    // a proxy is given the whole address, not just the path.
    EXPECT_NE(client.receiveUntil("GET http://ok.example/a HTTP/1.1").find("200 OK"), std::string::npos);
    // A chunked body that reads like a request is passed on as a body, never judged as a request.
    const std::string smuggled = "GET http://bad.example/ HTTP/1.1\r\n\r\n";
    char size[16];
    // Chunk sizes are written in hexadecimal: the 36 bytes of the hidden request become "24".
    std::snprintf(size, sizeof size, "%zx", smuggled.size());
    ASSERT_TRUE(client.send(
        "POST http://ok.example/form HTTP/1.1\r\nHost: ok.example\r\nTransfer-Encoding: chunked\r\n\r\n" +
        std::string(size) + "\r\n" + smuggled + "\r\n0\r\n\r\n"));
    EXPECT_NE(client.receiveUntil("POST http://ok.example/form").find("POST http://ok.example/form"),
              std::string::npos);
    // The next request on the same connection is judged again.
    ASSERT_TRUE(client.send(get("http://ok.example/blocked")));
    // The refusal comes from the guard on a connection that has already carried two allowed
    // requests.
    EXPECT_NE(client.receiveUntil("403 Forbidden").find("403 Forbidden"), std::string::npos);
    EXPECT_TRUE(client.closedWithin());

    const std::string received = upstream.received();
    // The record starts with this request, and Host now reads "ok.example" although the client
    // sent "x".
    EXPECT_EQ(received.find("GET http://ok.example/a HTTP/1.1\r\nHost: ok.example\r\n"), 0u) << received;
    EXPECT_NE(received.find(smuggled), std::string::npos);
    EXPECT_EQ(received.find("/blocked"), std::string::npos) << received;
}

TEST(FilteringProxyTest, ARequestForAnotherSiteOnTheSameConnectionClosesItUnsent)
{
    Upstream upstream;
    FilteringProxy guard(testJudge, UpstreamProxies(throughProxy(upstream.port())));
    Socket client = Socket::connectTo(guard.port());
    ASSERT_TRUE(client.send(get("http://ok.example/")));
    client.receiveUntil("GET http://ok.example/ HTTP/1.1");
    // The judge allows other.example too, so it is the change of site that closes the connection,
    // not a refusal of the address.
    ASSERT_TRUE(client.send(get("http://other.example/")));
    EXPECT_TRUE(client.closedWithin());
    EXPECT_EQ(upstream.received().find("other.example"), std::string::npos);
}

TEST(FilteringProxyTest, TunnelsAndWebSocketsCarryBytesBothWays)
{
    Upstream upstream;
    FilteringProxy guard(testJudge, UpstreamProxies(throughProxy(upstream.port())));

    Socket tunnel = Socket::connectTo(guard.port());
    ASSERT_TRUE(tunnel.send("CONNECT ok.example:443 HTTP/1.1\r\nHost: ok.example:443\r\n\r\n"));
    EXPECT_NE(tunnel.receiveUntil("\r\n\r\n").find("200 Connection established"), std::string::npos);
    // These bytes are no HTTP, so they come back whole only if the guard passes a tunnel's content
    // on unread. The upstream echoes them, which tests both directions at once.
    ASSERT_TRUE(tunnel.send("\x16\x03\x01 secret bytes"));
    EXPECT_NE(tunnel.receiveUntil("secret bytes").find("\x16\x03\x01 secret bytes"), std::string::npos);

    Socket socket = Socket::connectTo(guard.port());
    ASSERT_TRUE(socket.send(get("ws://ok.example/chat", "Upgrade: websocket\r\nConnection: Upgrade\r\n")));
    EXPECT_NE(socket.receiveUntil("\r\n\r\n").find("101 Switching Protocols"), std::string::npos);
    ASSERT_TRUE(socket.send("frame"));
    // The frame must follow the blank line of the 101 answer directly, with nothing slipped in
    // between.
    EXPECT_NE(socket.receiveUntil("frame").find("\r\n\r\nframe"), std::string::npos);
}

TEST(FilteringProxyTest, TheUsersProxyMayAskForALogInBeforeItTunnels)
{
    Upstream upstream(/*askForLogIn=*/true);
    FilteringProxy guard(testJudge, UpstreamProxies(throughProxy(upstream.port())));
    Socket client = Socket::connectTo(guard.port());
    ASSERT_TRUE(client.send("CONNECT ok.example:443 HTTP/1.1\r\nHost: ok.example:443\r\n\r\n"));
    // The lower-case "login" occurs only in the body of the 407 answer, so waiting for it makes
    // sure the whole answer has been passed on.
    EXPECT_NE(client.receiveUntil("login").find("407 Log In"), std::string::npos);
    // The engine asks again with the log-in, on the same connection; it is judged again.
    ASSERT_TRUE(client.send("CONNECT ok.example:443 HTTP/1.1\r\nProxy-Authorization: Basic eDp5\r\n\r\n"));
    // The 407 answer does not contain "established", so this waits for the second answer although
    // the first is still in the received text.
    EXPECT_NE(client.receiveUntil("established").find("200 Connection established"), std::string::npos);
    ASSERT_TRUE(client.send("hello"));
    EXPECT_NE(client.receiveUntil("established\r\n\r\nhello").find("hello"), std::string::npos);
}

TEST(FilteringProxyTest, ALogInInTheProxysAddressIsSentToTheProxy)
{
    Upstream upstream;
    // The "%20" must be decoded to a blank before the log-in is put in Base64; encoding the text
    // as written would give another value.
    FilteringProxy guard(testJudge, UpstreamProxies(throughProxy(upstream.port(), "anna:se%20cret@")));
    Socket client = Socket::connectTo(guard.port());
    ASSERT_TRUE(client.send(get("http://ok.example/")));
    // Waiting for the answer makes sure the upstream has recorded the request before the check.
    client.receiveUntil("GET http://ok.example/ HTTP/1.1");
    // "anna:se cret" in Base64.
    EXPECT_NE(upstream.received().find("Proxy-Authorization: Basic YW5uYTpzZSBjcmV0\r\n"), std::string::npos)
        << upstream.received();
}

TEST(FilteringProxyTest, WithoutAProxyTheSiteHearsItsOwnAddressAndNothingMeantForAProxy)
{
    Upstream site;
    // An empty environment names no proxy, so the guard connects to the site itself.
    FilteringProxy guard(testJudge, UpstreamProxies(ProxyEnvironment{}));
    Socket client = Socket::connectTo(guard.port());
    const std::string authority = "127.0.0.1:" + std::to_string(site.port());
    ASSERT_TRUE(
        client.send("GET http://" + authority +
                    "/page?q=1 HTTP/1.1\r\nHost: elsewhere.example\r\nProxy-Authorization: Basic eDp5\r\n"
                    "Proxy-Connection: keep-alive\r\n\r\n"));
    EXPECT_NE(client.receiveUntil("GET /page?q=1 HTTP/1.1").find("200 OK"), std::string::npos);
    // Compares the whole record: the path replaces the full address, Host follows the address
    // instead of the client's field, both proxy fields are gone and nothing is added.
    EXPECT_EQ(site.received(), "GET /page?q=1 HTTP/1.1\r\nHost: " + authority + "\r\n\r\n");
}

TEST(FilteringProxyTest, AnAddressLeadingBackToTheGuardIsRefused)
{
    FilteringProxy guard(testJudge, UpstreamProxies(ProxyEnvironment{}));
    // The guard must know itself by number and by name. The judge allows both addresses, so the
    // 403 comes from the guard's own check; passing the request on would make it connect to
    // itself.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        Socket client = Socket::connectTo(guard.port());
        ASSERT_TRUE(
            client.send(get(std::string("http://") + host + ":" + std::to_string(guard.port()) + "/")));
        EXPECT_EQ(client.receiveUntil("\r\n\r\n").substr(0, 12), "HTTP/1.1 403") << host;
    }
}

TEST(FilteringProxyTest, RequestsItCannotReadSafelyAreRefused)
{
    Upstream upstream;
    FilteringProxy guard(testJudge, UpstreamProxies(throughProxy(upstream.port())));
    // In turn: a target that names no site, two fields that disagree on where the body ends, a
    // user name inside the address, and a field line that begins with a blank. The answer is 400,
    // not the 403 of a judged refusal.
    for (const std::string& request :
         {get("/origin-form"),
          get("http://ok.example/", "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n"),
          get("http://user@ok.example/"),
          std::string("GET http://ok.example/ HTTP/1.1\r\n folded: x\r\n\r\n")}) {
        // A new connection for each case, so one refusal cannot influence the next.
        Socket client = Socket::connectTo(guard.port());
        ASSERT_TRUE(client.send(request));
        EXPECT_EQ(client.receiveUntil("\r\n\r\n").substr(0, 12), "HTTP/1.1 400") << request;
    }
    EXPECT_EQ(upstream.received(), "");
}

TEST(FilteringProxyTest, ConnectionsOfAnotherUsersProcessAreClosedUnheard)
{
    // Only root may change to another user, which the script does before it connects.
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a process as another user";
    }
    Upstream upstream;
    FilteringProxy guard(testJudge, UpstreamProxies(throughProxy(upstream.port())));
    // As user "nobody", a request that would be allowed (a fresh program: a forked copy of this one would
    // share its threads' locks).
    const std::string port = std::to_string(guard.port());
    // The group is changed before the user, because the process loses the right to do so once it
    // is no longer root. Exit code 0 means the connection ended without a byte, by a close or a
    // reset; any answer gives 1, and so does a timeout, as Python ends with 1 on an uncaught
    // exception.
    const char* script = "import os, socket, sys\n"
                         "os.setgid(65534); os.setuid(65534)\n"
                         "s = socket.socket()\n"
                         "s.connect(('127.0.0.1', int(sys.argv[1])))\n"
                         "s.sendall(b'GET http://ok.example/ HTTP/1.1\\r\\nHost: x\\r\\n\\r\\n')\n"
                         "s.settimeout(10)\n"
                         "try:\n"
                         "    answer = s.recv(100)\n"
                         "except ConnectionResetError:\n"
                         "    answer = b''\n"
                         "sys.exit(0 if answer == b'' else 1)\n";
    // The script and the port text are made before the fork, so the child has nothing left to do
    // but start Python.
    const pid_t child = fork();
    if (child == 0) {
        execlp("python3", "python3", "-c", script, port.c_str(), static_cast<char*>(nullptr));
        // Reached only when python3 could not be started. _exit leaves at once, without running
        // the exit handlers the child copied from the test program.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal fails too, since its exit code would then mean nothing.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(upstream.received(), "");
}

TEST(FilteringProxyTest, EndsWithConnectionsStillOpen)
{
    Upstream upstream;
    // Lives outside the inner block, so the clients still hold their ends open while the guard is
    // destroyed.
    std::vector<Socket> clients;
    {
        FilteringProxy guard(testJudge, UpstreamProxies(throughProxy(upstream.port())));
        // Five connections in different states: one answered and idle, one with an open tunnel,
        // one halfway through a head, and two that never send anything.
        for (int i = 0; i < 5; ++i) {
            clients.push_back(Socket::connectTo(guard.port()));
        }
        clients[0].send(get("http://ok.example/"));
        clients[0].receiveUntil("GET http://ok.example/ HTTP/1.1");
        clients[1].send("CONNECT ok.example:443 HTTP/1.1\r\n\r\n");
        // Waiting for the answer makes sure the tunnel really is open when the guard ends.
        clients[1].receiveUntil("established");
        clients[2].send("GET http://ok.exa"); // half a head
    }
    for (Socket& client : clients) {
        // The guard is gone by now, so each client should read what was left and then the close,
        // well within two seconds.
        EXPECT_TRUE(client.closedWithin(2s));
    }
}

} // namespace
} // namespace zoobrix
