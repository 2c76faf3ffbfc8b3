#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zoobrix::test {

// What the web engine's own parser (new URL(input) in a page) made of an address: the fields of the
// URL object as the page sees them.
struct EngineUrl
{
    std::string protocol; // with ":"
    std::string hostname; // IPv6 in brackets
    std::string port;     // "" for none or the scheme's default
    std::string pathname;
    std::string search; // "" or "?..."
    std::string hash;   // "" or "#..."
};

// A headless web view with a blank page in which addresses are parsed in batches. Needs a display (run
// under xvfb-run) and gtk_init before it is made.
class EngineUrlParser
{
public:
    // Loads the blank page; throws std::runtime_error when the engine does not come up within limit.
    explicit EngineUrlParser(std::chrono::seconds limit);
    ~EngineUrlParser();
    EngineUrlParser(const EngineUrlParser&) = delete;
    EngineUrlParser& operator=(const EngineUrlParser&) = delete;

    // One answer per input, nothing where new URL() throws. The inputs must be valid UTF-8 (they may hold
    // NUL). Throws std::runtime_error when the engine fails or does not answer within limit.
    std::vector<std::optional<EngineUrl>> parse(const std::vector<std::string>& inputs,
                                                std::chrono::seconds limit);

private:
    struct Engine;
    std::unique_ptr<Engine> m_engine;
};

} // namespace zoobrix::test
