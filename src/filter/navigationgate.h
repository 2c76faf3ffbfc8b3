#pragma once

#include "filter/gateservices.h"

#include <array>
#include <string>
#include <string_view>

namespace zoobrix {

struct ProgramState;
struct UserProfile;
class FilterRules;
class AddressList;

// The decision taken before the main browser opens any address, for the page and for every frame in it,
// and the earlier translation hook that sees the addresses a page asks for. Steps and their order are
// fixed; every collaborator is read afresh at each step, as a media probe may let other handlers run
// before the gate goes on.
class NavigationGate
{
public:
    struct Lists
    {
        AddressList& blocked; // blockedList: addresses blocked since the user's last navigation
        AddressList& visited; // the quick menu's visited sites, newest first
        AddressList& review;  // the review list: "http://" addresses opened since the user's last navigation
    };

    // The addresses that the media page may take over, tested on the lower-cased address.
    static constexpr std::array<std::string_view, 12> mediaCandidates = {
        ".wmv", ".mov", ".asf", ".mpeg", ".mpg", ".avi", ".asx", ".wmx", ".wvx", ".wm", ".qtl", ".qt"};
    // RealMedia files, cancelled while "Toonrealmedia" is off.
    static constexpr std::array<std::string_view, 10> realMediaExtensions = {
        ".ram", ".rmm", ".rax", ".rmx", ".rmj", ".rms", ".ra", ".rv", ".rm", ".rvx"};
    static constexpr std::string_view themePackageExtension = ".zpk";
    static constexpr std::string_view blankPage = "about:blank";
    static constexpr std::string_view webPrefix = "http://";

    NavigationGate(ProgramState& state, const UserProfile& profile, const FilterRules& rules, Lists lists,
                   TimeClock& clock, MediaDecision& media, GateWindow& window);

    // Returns Cancel for a navigation of the main browser to url. pageAddress is the page that holds the
    // frame when the navigation is for a frame (empty for the page itself).
    // Should a step fail before the lists have judged the address, the navigation is cancelled (unless the
    // filter is switched off): an address is never let through unjudged. A later failure ends the gate
    // with the Cancel value reached so far.
    bool beforeNavigate(const std::string& url, std::string_view pageAddress = {});

    // An address that a page asks for (a link click, a script, a redirect): marks a navigation of the
    // user's own and signals forbidden addresses early. Nothing is cancelled here and the address is
    // never changed. pageAddress as for beforeNavigate.
    void translateAddress(const std::string& address, std::string_view pageAddress = {});

    // Whether text ends with extension; lowered is the address already lower-cased.
    static bool endsWithExtension(std::string_view lowered, std::string_view extension);

private:
    // Sets cancel step by step; judged once the lists have given their verdict.
    void runGate(const std::string& url, const std::string& pageAddress, bool& cancel, bool& judged);
    void runTranslation(const std::string& address, const std::string& pageAddress);
    void beginOwnNavigation();
    void recordHistory(const std::string& url);
    bool blockedByLists(const std::string& url, const std::string& pageAddress) const;

    ProgramState& m_state;
    const UserProfile& m_profile;
    const FilterRules& m_rules;
    Lists m_lists;
    TimeClock& m_clock;
    MediaDecision& m_media;
    GateWindow& m_window;
};

} // namespace zoobrix
