#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

struct ProgramState;

// The download manager of both browsers: every download either browser is about to start is taken over
// here and never performed. Its address goes to onURLstring, which decides what the child sees.
class ZoobrixDownloadMgr
{
public:
    // The address handed on when the download's own could not be obtained or handling it failed.
    static constexpr std::string_view errorAddress = "error";

    explicit ZoobrixDownloadMgr(ProgramState& state);

    // A request of either browser to its host. Right after the gate has handed a media address to the
    // player, the first such request is answered with nothing: the flag is cleared and true returned.
    bool serviceQuery();

    // Either browser is about to download address (nullopt: it could not be told). The download is
    // refused whatever happens here. Unless the request is the one answered with nothing, onURLstring
    // receives the address; when there is none or handling it fails, it receives "error" once more.
    void downloadRequested(const std::optional<std::string>& address);

    std::function<void(const std::string& address)> onURLstring;

private:
    void raise(const std::string& address);

    ProgramState& m_state;
};

} // namespace zoobrix
