/*
 * Gives request heads as text to ProxyRequest::parse and checks which are refused and, for the
 * others, the address to judge, the origin and how the body is delimited. One accepted head is
 * then written out again, in one form for a server and in another for a further proxy. Chunk size
 * lines and the search for a connection's owner are tested on literal text too, so the kernel's
 * real table plays no part.
 */
#include "platform/network/localpeer.h"
#include "platform/network/proxyrequest.h"

#include <gtest/gtest.h>

namespace zoobrix {
namespace {

// A refused head needs just the first three members, since the others are compared only when
// parsing gave a request. For an accepted head the defaults mean a request without a body.
struct HeadCase
{
    const char* name;
    std::string head;
    bool valid;
    std::string address = {}; // what the filter judges
    std::string origin = {};
    // A WebSocket upgrade counts as a tunnel, as CONNECT does, but it takes both fields: with
    // Upgrade and no Connection field naming it, the request stays an ordinary one without a body.
    ProxyRequest::Body body = ProxyRequest::Body::none;
    std::uint64_t length = 0;
};

class ProxyRequestHead : public ::testing::TestWithParam<HeadCase>
{};

TEST_P(ProxyRequestHead, IsReadStrictly)
{
    const HeadCase& c = GetParam();
    const std::optional<ProxyRequest> request = ProxyRequest::parse(c.head);
    // Stops the case when the verdict differs, so a head wrongly accepted is not also compared
    // with empty defaults.
    ASSERT_EQ(request.has_value(), c.valid);
    if (request) {
        EXPECT_EQ(request->address(), c.address);
        EXPECT_EQ(request->origin(), c.origin);
        EXPECT_EQ(request->body(), c.body);
        EXPECT_EQ(request->contentLength(), c.length);
    }
}

using Body = ProxyRequest::Body;

// Host letters become lower case and a missing path becomes a slash. A repeated Content-Length
// passes when the values agree, as 12 and 12 do, and is refused when they differ, as 1 and 2 do.
// The port 65536 is one above the largest that exists.
INSTANTIATE_TEST_SUITE_P(
    Table, ProxyRequestHead,
    ::testing::Values(
        HeadCase{"Get", "GET http://Kids.Example/a?b=1 HTTP/1.1\r\nHost: kids.example\r\n\r\n", true,
                 "http://kids.example/a?b=1", "http://kids.example:80"},
        HeadCase{"PortAndNoPath", "GET http://kids.example:8080 HTTP/1.1\r\n\r\n", true,
                 "http://kids.example:8080/", "http://kids.example:8080"},
        HeadCase{"Tunnel", "CONNECT kids.example:443 HTTP/1.1\r\nHost: kids.example:443\r\n\r\n", true,
                 "https://kids.example/", "https://kids.example:443", Body::tunnel},
        HeadCase{"TunnelToAnotherPort", "CONNECT kids.example:80 HTTP/1.1\r\n\r\n", true,
                 "https://kids.example:80/", "https://kids.example:80", Body::tunnel},
        HeadCase{"Ipv6Tunnel", "CONNECT [::FFFF:c000:201]:443 HTTP/1.1\r\n\r\n", true,
                 "https://[::ffff:c000:201]/", "https://[::ffff:c000:201]:443", Body::tunnel},
        HeadCase{"WebSocket",
                 "GET ws://chat.example/s HTTP/1.1\r\nUpgrade: websocket\r\nConnection: keep-alive, "
                 "Upgrade\r\n\r\n",
                 true, "http://chat.example/s", "http://chat.example:80", Body::tunnel},
        HeadCase{"UpgradeWithoutConnectionField",
                 "GET http://a.example/ HTTP/1.1\r\nUpgrade: websocket\r\n\r\n", true, "http://a.example/",
                 "http://a.example:80"},
        HeadCase{"Post",
                 "POST http://a.example/f HTTP/1.1\r\ncontent-length: 12\r\nContent-Length: 12\r\n\r\n", true,
                 "http://a.example/f", "http://a.example:80", Body::length, 12},
        HeadCase{"Chunked", "POST http://a.example/f HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n", true,
                 "http://a.example/f", "http://a.example:80", Body::chunked},
        // What a server could read differently from us.
        HeadCase{"TwoLengths",
                 "POST http://a.example/ HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", false},
        HeadCase{"LengthAndChunked",
                 "POST http://a.example/ HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n",
                 false},
        HeadCase{"OtherCoding", "POST http://a.example/ HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
                 false},
        HeadCase{"SignedLength", "POST http://a.example/ HTTP/1.1\r\nContent-Length: +5\r\n\r\n", false},
        HeadCase{"FoldedField", "GET http://a.example/ HTTP/1.1\r\nX: a\r\n b\r\n\r\n", false},
        HeadCase{"BlankBeforeColon", "GET http://a.example/ HTTP/1.1\r\nHost : a\r\n\r\n", false},
        HeadCase{"BareLineFeed", "GET http://a.example/ HTTP/1.1\r\nX: a\nHost: b\r\n\r\n", false},
        HeadCase{"UpgradeWithBody",
                 "GET ws://a.example/ HTTP/1.1\r\nUpgrade: websocket\r\nConnection: "
                 "upgrade\r\nContent-Length: 4\r\n\r\n",
                 false},
        // Targets the guard does not pass on.
        HeadCase{"OriginForm", "GET /a HTTP/1.1\r\nHost: a.example\r\n\r\n", false},
        HeadCase{"HttpsTarget", "GET https://a.example/ HTTP/1.1\r\n\r\n", false},
        HeadCase{"UserInAddress", "GET http://bad.example@a.example/ HTTP/1.1\r\n\r\n", false},
        HeadCase{"BackslashInHost", "GET http://bad.example\\.a.example/ HTTP/1.1\r\n\r\n", false},
        HeadCase{"TunnelWithoutPort", "CONNECT a.example HTTP/1.1\r\n\r\n", false},
        HeadCase{"PortTooLarge", "CONNECT a.example:65536 HTTP/1.1\r\n\r\n", false},
        HeadCase{"Fragment", "GET http://a.example#x HTTP/1.1\r\n\r\n", false},
        HeadCase{"Http09", "GET http://a.example/\r\n\r\n", false},
        HeadCase{"ExtraWord", "GET http://a.example/ x HTTP/1.1\r\n\r\n", false},
        HeadCase{"Unfinished", "GET http://a.example/ HTTP/1.1\r\n", false}),
    [](const ::testing::TestParamInfo<HeadCase>& param) { return std::string(param.param.name); });

TEST(ProxyRequestTest, TheHeadForTheServerNamesTheJudgedHostAndLeavesTheProxyFieldsOut)
{
    const auto request = ProxyRequest::parse(
        "GET http://a.example:8080/x?y HTTP/1.1\r\nHost: bad.example\r\nProxy-Authorization: "
        "Basic eDp5\r\nproxy-connection: keep-alive\r\nAccept: */*\r\n\r\n");
    ASSERT_TRUE(request);
    // The Host field is rebuilt from the target, which was the address judged; passing bad.example
    // on would let a server that chooses its site by Host answer for another one. The two proxy
    // fields go, whatever their case, since they concern the hop to the proxy and may hold a
    // login.
    EXPECT_EQ(request->headForServer(), "GET /x?y HTTP/1.1\r\nHost: a.example:8080\r\nAccept: */*\r\n\r\n");
    // A proxy needs the full address in the first line, and here the proxy fields stay. The
    // request brings its own Proxy-Authorization, so that one is kept and the login passed as the
    // argument does not appear.
    EXPECT_EQ(request->headForProxy("Basic bG9naW4="), "GET http://a.example:8080/x?y HTTP/1.1\r\nHost: "
                                                       "a.example:8080\r\nProxy-Authorization: Basic eDp5\r\n"
                                                       "proxy-connection: keep-alive\r\nAccept: */*\r\n\r\n");
}

TEST(ProxyRequestTest, ChunkSizeLines)
{
    // Hexadecimal digits of either case: 1 * 256 + 10 * 16 + 15 = 431.
    EXPECT_EQ(ProxyRequest::chunkSize("1aF"), 0x1af);
    // What follows the semicolon is an extension and does not change the size. Zero marks the last
    // chunk, so it must come back as a value and not as a failure.
    EXPECT_EQ(ProxyRequest::chunkSize("0;name=value"), 0u);
    EXPECT_FALSE(ProxyRequest::chunkSize(""));
    EXPECT_FALSE(ProxyRequest::chunkSize("-1"));
    // Library functions such as strtoul accept a sign and, in base 16, the prefix 0x, so a plain
    // call to one would let this line and the one before through.
    EXPECT_FALSE(ProxyRequest::chunkSize("0x10"));
    // This is 16 to the power of 15, or 2 to the power of 60, which still fits in 64 bits: the
    // refusal comes from a limit on the size, not from overflow.
    EXPECT_FALSE(ProxyRequest::chunkSize("1000000000000000")); // more than any body
}

TEST(LocalPeerTest, TheOwnerOfTheConnectingSocketIsFoundInTheKernelsTable)
{
    const std::string table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:9C40 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1 1\n"
        "   1: 0100007F:9C40 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 2 1\n"
        "   2: 0100007F:D431 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        0 3 1\n";
    // The first port is the local one of the socket looked for and the second its remote one,
    // which picks row 2 and its uid 1000.
    EXPECT_EQ(LocalPeer::ownerIn(table, 0xD431, 0x9C40), 1000u);
    // The other end of the same connection is another socket, with its own owner.
    EXPECT_EQ(LocalPeer::ownerIn(table, 0x9C40, 0xD431), 0u);
    // No row has this local port. The answer must be no value, because 0 is a real owner, root.
    EXPECT_FALSE(LocalPeer::ownerIn(table, 0xD432, 0x9C40).has_value());
}

} // namespace
} // namespace zoobrix
