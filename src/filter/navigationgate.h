#pragma once

#include "filter/gateservices.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zoobrix {

struct ProgramState;
struct UserProfile;
class FilterRules;
class AddressList;

// The decision taken before the main browser opens any address, for the page and for every frame in it,
// and the earlier translation hook that sees the addresses a page asks for. Steps and their order are
// fixed; every collaborator is read afresh at each step, as the window runs on while a media probe waits
// for its server, and the gate goes on from the probe's answer.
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
    // The addresses kept in the history: the web's, exactly so written.
    static constexpr std::string_view webPrefix = "http://";
    static constexpr std::string_view secureWebPrefix = "https://";

    NavigationGate(ProgramState& state, const UserProfile& profile, const FilterRules& rules, Lists lists,
                   TimeClock& clock, MediaDecision& media, GateWindow& window);

    // Cancel, or not, for a navigation.
    using Answer = std::function<void(bool cancel)>;

    // Judges a navigation of the main browser to url and gives answer the Cancel value, exactly once: at
    // once, or after the media probe a media address needs. pageAddress is the page that holds the frame
    // when the navigation is for a frame (empty for the page itself).
    // Should a step fail before the lists have judged the address, the navigation is cancelled (unless the
    // filter is switched off): an address is never let through unjudged. A later failure ends the gate
    // with the Cancel value reached so far. A probe that was abandoned (the user went elsewhere meanwhile)
    // cancels, and its address is not offered to the player.
    void decideNavigation(const std::string& url, std::string_view pageAddress, Answer answer);
    // The same, for a media decision that answers its probes at once (tests, tools): the answer reached
    // before anything had to wait. A probe still under way counts as cancel; its answer is dropped.
    bool beforeNavigate(const std::string& url, std::string_view pageAddress = {});

    // An address that a page asks for (a link click, a script, a redirect): marks a navigation of the
    // user's own and signals forbidden addresses early. Nothing is cancelled here and the address is
    // never changed. pageAddress as for beforeNavigate.
    void translateAddress(const std::string& address, std::string_view pageAddress = {});

    // Whether text ends with extension; lowered is the address already lower-cased.
    static bool endsWithExtension(std::string_view lowered, std::string_view extension);

private:
    struct Run;

    // Steps 1 to 8; true when a probe must be waited for before the media step.
    bool runFirstSteps(Run& run);
    // The media step and the steps after it, with the probe's answer.
    void runLastSteps(Run& run, const MediaProbe& probe);
    // Ends run with its Cancel value after a step failed.
    void failed(Run& run);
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
    // Answers of probes that arrive after the gate is gone find this expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace zoobrix
