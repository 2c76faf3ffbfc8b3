#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace zoobrix {

class IniFile;

// The program's own configuration: the file "zoobrix.ini" in the program folder, sections [Hosts] and
// [Updates]. A missing file or key gives the default; a key given with an empty value turns that host off.
//   makerSiteHost      the maker's web site, always allowed
//   productSiteHost    the product's web site (themes, updates), always allowed
//   shortenerHost      an address-shortening service, blocked whenever only whitelisted sites are allowed
//   expectedPublisher  [Updates]: the Ed25519 public key (32 bytes, base64) whose signature an update
//                      installer must carry; none: no update is offered
class ProgramSettings
{
public:
    static constexpr std::string_view fileName = "zoobrix.ini";
    static constexpr std::string_view hostsSection = "Hosts";
    static constexpr std::string_view updatesSection = "Updates";
    static constexpr std::string_view defaultMakerSiteHost = "maker.zoobrix.invalid";
    static constexpr std::string_view defaultProductSiteHost = "www.zoobrix.invalid";
    static constexpr std::string_view defaultShortenerHost = "tinyurl.com";

    ProgramSettings() = default;

    // Reads programFolder / "zoobrix.ini". An empty programFolder (unknown) reads nothing: the defaults.
    static ProgramSettings load(const std::filesystem::path& programFolder);
    static ProgramSettings fromIni(const IniFile& ini);

    const std::string& makerSiteHost() const { return m_makerSiteHost; }
    const std::string& productSiteHost() const { return m_productSiteHost; }
    const std::string& shortenerHost() const { return m_shortenerHost; }
    const std::string& expectedPublisher() const { return m_expectedPublisher; }

    void setMakerSiteHost(std::string host) { m_makerSiteHost = std::move(host); }
    void setProductSiteHost(std::string host) { m_productSiteHost = std::move(host); }
    void setShortenerHost(std::string host) { m_shortenerHost = std::move(host); }
    void setExpectedPublisher(std::string key) { m_expectedPublisher = std::move(key); }

private:
    std::string m_makerSiteHost{defaultMakerSiteHost};
    std::string m_productSiteHost{defaultProductSiteHost};
    std::string m_shortenerHost{defaultShortenerHost};
    std::string m_expectedPublisher;
};

} // namespace zoobrix
