// libFuzzer entry for the network guard's reading of requests (built and run by scripts/fuzz.sh).
//
// The input is a request head (an empty line is added when it has none). Checked besides memory safety:
// what is read as a request is passed on to another proxy in a form that reads as the same request (same
// address, origin and body), the address judged names the host the request goes to, and the head meant
// for the server names that host and no other.

#include "platform/network/proxyrequest.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string head(reinterpret_cast<const char*>(data), size);
    if (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
        head += "\r\n\r\n";
    }
    const auto request = zoobrix::ProxyRequest::parse(head);
    zoobrix::ProxyRequest::chunkSize(std::string_view(head).substr(0, head.find('\r')));
    if (!request) {
        return 0;
    }
    const std::string forProxy = request->headForProxy("Basic eDp5");
    // The head for another proxy adds a Host and a Proxy-Authorization field: a request at the reader's
    // limit of 200 fields is passed on with more than this reader takes, which the other proxy reads.
    const auto fields = static_cast<std::size_t>(std::count(forProxy.begin(), forProxy.end(), '\n')) - 2;
    if (fields > 200) {
        return 0;
    }
    const auto again = zoobrix::ProxyRequest::parse(forProxy);
    check(again.has_value());
    check(again->address() == request->address() && again->origin() == request->origin() &&
          again->body() == request->body() && again->contentLength() == request->contentLength());
    check(request->address().find(request->host()) != std::string::npos);
    if (!request->isConnect()) {
        const std::string server = request->headForServer();
        const std::string host = "\r\nHost: ";
        const std::size_t at = server.find(host);
        check(at != std::string::npos && server.find(host, at + 1) == std::string::npos);
        check(server.compare(at + host.size(), request->host().size(), request->host()) == 0 ||
              request->host().find(':') != std::string::npos);
    }
    return 0;
}
