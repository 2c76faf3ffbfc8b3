/*
 * Runs the navigation gate against in-memory lists and logging fakes, and checks its verdict, the
 * lists it fills and the exact order of its outward calls. A table covers single navigations, each
 * on a new fixture; separate tests follow state over several navigations, probes answered late or
 * not at all, failures thrown from a fake, and the translation hook that sees an address before
 * the gate does. Tests change the profile, state and lists after the gate is built, so they depend
 * on the gate reading these at each call.
 */
#include "common/programsettings.h"
#include "core/programstate.h"
#include "filter/addresslist.h"
#include "filter/filterrules.h"
#include "filter/filterworld.h"
#include "filter/gatefakes.h"
#include "filter/navigationgate.h"
#include "filter/nullmediadecision.h"
#include "filter/nulltimeclock.h"
#include "profiles/userprofile.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

using test::CallLog;
using test::FakeGateWindow;
using test::FakeMediaDecision;
using test::FakeTimeClock;
using Strings = std::vector<std::string>;

// The filter's world (filterworld.h) with a start page; window, clock and media decision are fakes that
// record every call in the world's log.
class GateFixture : public test::FilterWorld
{
public:
    GateFixture() { profile.StartURL = "http://home.example/start.htm"; }

    AddressList visited;
    AddressList review;
    FakeGateWindow window{log};
    FakeTimeClock clock;
    FakeMediaDecision media{log};
    // Declared last: members are constructed in order of declaration and destroyed in reverse, so
    // everything named here, the base's members included, exists before the gate and outlasts it.
    NavigationGate gate{state, profile, rules, {blocked, visited, review}, clock, media, window};
};

// ---- one navigation, table-driven: Cancel, blockedList and every call in order ----

struct GateCase
{
    const char* name;
    std::function<void(GateFixture&)> setup;
    std::string url;
    std::string page; // the page holding the frame; empty for the page itself
    bool cancel;
    // The whole blocked list after the call, oldest entry first, including what setup put there
    // and the gate kept.
    Strings blocked;
    // The complete log, compared element by element, so an extra, missing or swapped call fails
    // the case.
    Strings calls;
};

// GoogleTest finds this overload by its name and prints the case's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const GateCase& c, std::ostream* os)
{
    *os << c.name;
}

class GateCaseTest : public ::testing::TestWithParam<GateCase>
{};

TEST_P(GateCaseTest, DecidesAndSignalsInOrder)
{
    const GateCase& c = GetParam();
    GateFixture f;
    // An empty std::function throws when called, so a case may leave setup out. Setup runs after
    // the gate is constructed and before it is asked.
    if (c.setup) {
        c.setup(f);
    }
    EXPECT_EQ(f.gate.beforeNavigate(c.url, c.page), c.cancel);
    EXPECT_EQ(f.blocked.items(), c.blocked);
    EXPECT_EQ(f.log.calls, c.calls);
}

const auto none = [](GateFixture&) {};
const auto whitelistOnly = [](GateFixture& f) { f.profile.Kindvriendelijk = true; };

// The calls of an address that passes the lists, with the time not up and the media decision's none.
Strings passing(const std::string& url)
{
    // Says nothing about Cancel: a blocked document type or RealMedia address makes the same calls
    // and is cancelled all the same.
    return {"popupImage:0", "silent:0", "showBrowserPage", "stopMedia", "handle:" + url};
}

// The calls of an address that the lists block: forbidden at the lists and again at the filter switch.
Strings listBlocked(const std::string& url)
{
    // Holds only with the filter on and the time not up. With the filter off the second signal is
    // missing, and with the time up the page and media calls are, so those cases write their calls
    // out.
    return {"popupImage:0", "silent:0",      "status:forbidden", "showBrowserPage",
            "stopMedia",    "handle:" + url, "status:forbidden"};
}

// The pointer to member lets one helper switch on a different profile key for each type. Cancel is
// expected with an empty blocked list and the calls of a passing address, because the site itself
// passes the lists.
GateCase documentType(const char* name, bool UserProfile::*key, const std::string& url)
{
    // The key is captured by value because the lambda is stored in the case and runs long after
    // this function has returned.
    return GateCase{name, [key](GateFixture& f) { f.profile.*key = true; }, url, "", true, {}, passing(url)};
}

// Neighbouring cases often differ in one setting or one part of the address, so a failing pair
// shows which condition broke. For example, dieren.zpk on the allowed site is downloaded with the
// theme area open and treated as an ordinary page with it closed.
INSTANTIATE_TEST_SUITE_P(
    Gate, GateCaseTest,
    ::testing::Values(
        GateCase{"allowed page",
                 none,
                 "http://kids.example/page.htm",
                 "",
                 false,
                 {},
                 passing("http://kids.example/page.htm")},
        GateCase{"whitelist blocks a site outside it",
                 whitelistOnly,
                 "http://other.example/",
                 "",
                 true,
                 {"http://other.example/"},
                 listBlocked("http://other.example/")},
        GateCase{"blacklisted page",
                 none,
                 "http://bad.example/x.htm",
                 "",
                 true,
                 {"http://bad.example/x.htm"},
                 listBlocked("http://bad.example/x.htm")},
        GateCase{"filter off: signalled and listed, not cancelled",
                 [](GateFixture& f) { f.state.filterOn = false; },
                 "http://bad.example/x.htm",
                 "",
                 false,
                 {"http://bad.example/x.htm"},
                 {"popupImage:0", "silent:0", "status:forbidden", "showBrowserPage", "stopMedia",
                  "handle:http://bad.example/x.htm"}},
        GateCase{"filter off lets a blocked document type through",
                 [](GateFixture& f) {
                     // The same key cancels a.PDF in the cases below; here the switched-off filter
                     // lifts that. Unlike the blacklisted page above, nothing is listed, since the
                     // site passes the lists.
                     f.state.filterOn = false;
                     f.profile.Blokpdf = true;
                 },
                 "http://kids.example/a.pdf",
                 "",
                 false,
                 {},
                 passing("http://kids.example/a.pdf")},
        // The document type test is made on the lower-cased address and cancels without a signal.
        documentType("pdf in capitals", &UserProfile::Blokpdf, "http://kids.example/a.PDF"),
        documentType("ppt", &UserProfile::Blokppt, "http://kids.example/a.ppt"),
        documentType("doc", &UserProfile::Blokdoc, "http://kids.example/a.Doc"),
        documentType("txt", &UserProfile::Bloktxt, "http://kids.example/a.txt"),
        documentType("xls", &UserProfile::Blokxls, "http://kids.example/a.xls"),
        GateCase{"pdf followed by a query is no pdf",
                 [](GateFixture& f) { f.profile.Blokpdf = true; },
                 "http://kids.example/a.pdf?x=1",
                 "",
                 false,
                 {},
                 passing("http://kids.example/a.pdf?x=1")},
        GateCase{"pdf while only other types are blocked",
                 [](GateFixture& f) {
                     // All the other keys are set and Blokpdf is left alone, so a gate that mixed
                     // up the types would cancel here.
                     f.profile.Blokdoc = true;
                     f.profile.Blokppt = true;
                     f.profile.Bloktxt = true;
                     f.profile.Blokxls = true;
                 },
                 "http://kids.example/a.pdf",
                 "",
                 false,
                 {},
                 passing("http://kids.example/a.pdf")},
        GateCase{"RealMedia while Toonrealmedia is off",
                 none,
                 "http://kids.example/song.RAM",
                 "",
                 true,
                 {},
                 passing("http://kids.example/song.RAM")},
        GateCase{"RealMedia .rv",
                 none,
                 "http://kids.example/film.rv",
                 "",
                 true,
                 {},
                 passing("http://kids.example/film.rv")},
        GateCase{"RealMedia while Toonrealmedia is on",
                 [](GateFixture& f) { f.profile.Toonrealmedia = true; },
                 "http://kids.example/song.ram",
                 "",
                 false,
                 {},
                 passing("http://kids.example/song.ram")},
        GateCase{"a .qt address is a media candidate and probed",
                 none,
                 "http://kids.example/clip.qt",
                 "",
                 false,
                 {},
                 {"popupImage:0", "silent:0", "showBrowserPage", "stopMedia",
                  "probe:http://kids.example/clip.qt", "handle:http://kids.example/clip.qt"}},
        GateCase{"time up cancels and keeps the page hidden",
                 [](GateFixture& f) { f.clock.up = true; },
                 "http://kids.example/",
                 "",
                 true,
                 {},
                 {"popupImage:0", "silent:0", "handle:http://kids.example/"}},
        GateCase{"time up after a list block: forbidden signalled",
                 [](GateFixture& f) { f.clock.up = true; },
                 "http://bad.example/",
                 "",
                 true,
                 {"http://bad.example/"},
                 {"popupImage:0", "silent:0", "status:forbidden", "handle:http://bad.example/",
                  "status:forbidden"}},
        GateCase{"about:blank neither shows the page nor stops the media",
                 whitelistOnly,
                 "about:blank",
                 "",
                 false,
                 {},
                 {"popupImage:0", "silent:0", "handle:about:blank"}},
        // Only the exact address is spared: any other gives way to the new page, blocked or not.
        GateCase{"about:blank with more is judged and shows the page",
                 none,
                 "about:blank#top",
                 "",
                 true,
                 {"about:blank#top"},
                 listBlocked("about:blank#top")},
        GateCase{"theme package with the theme area open",
                 [](GateFixture& f) { f.window.themeArea = true; },
                 "http://kids.example/themas/Dieren.ZPK",
                 "",
                 false,
                 {},
                 {"popupImage:0", "silent:0", "showBrowserPage", "stopMedia",
                  "handle:http://kids.example/themas/Dieren.ZPK",
                  "download:http://kids.example/themas/Dieren.ZPK", "status:ready"}},
        GateCase{"theme package with the navigation tab shown",
                 none,
                 "http://kids.example/themas/dieren.zpk",
                 "",
                 false,
                 {},
                 passing("http://kids.example/themas/dieren.zpk")},
        GateCase{"the theme package step leaves Cancel as it is",
                 [](GateFixture& f) { f.window.themeArea = true; },
                 "http://bad.example/dieren.zpk",
                 "",
                 true,
                 {"http://bad.example/dieren.zpk"},
                 {"popupImage:0", "silent:0", "status:forbidden", "showBrowserPage", "stopMedia",
                  "handle:http://bad.example/dieren.zpk", "status:forbidden",
                  "download:http://bad.example/dieren.zpk", "status:ready"}},
        GateCase{"media handed to the media page: cancelled without the forbidden signal",
                 [](GateFixture& f) {
                     // The earlier entry makes the blocked list non-empty without this address
                     // being blocked. Media that was handled must stay unsignalled even so; the
                     // refused case below, with the same entry, is signalled.
                     f.blocked.addUnlessPresent("http://bad.example/earlier");
                     f.media.outcome = MediaOutcome::handled;
                 },
                 "http://kids.example/clip.wmv",
                 "",
                 true,
                 {"http://bad.example/earlier"},
                 {"popupImage:0", "silent:0", "showBrowserPage", "stopMedia",
                  "probe:http://kids.example/clip.wmv", "handle:http://kids.example/clip.wmv"}},
        GateCase{"refused media after an earlier block: forbidden signalled",
                 [](GateFixture& f) {
                     // The signal needs both a refusal and a non-empty blocked list: the next case
                     // refuses as well, but with an empty list, and expects no "status:forbidden".
                     f.blocked.addUnlessPresent("http://bad.example/earlier");
                     f.media.outcome = MediaOutcome::refused;
                 },
                 "http://kids.example/clip.avi",
                 "",
                 true,
                 {"http://bad.example/earlier"},
                 {"popupImage:0", "silent:0", "showBrowserPage", "stopMedia",
                  "probe:http://kids.example/clip.avi", "handle:http://kids.example/clip.avi",
                  "status:forbidden"}},
        GateCase{"refused media alone: no signal",
                 [](GateFixture& f) { f.media.outcome = MediaOutcome::refused; },
                 "http://kids.example/clip.mpeg",
                 "",
                 true,
                 {},
                 {"popupImage:0", "silent:0", "showBrowserPage", "stopMedia",
                  "probe:http://kids.example/clip.mpeg", "handle:http://kids.example/clip.mpeg"}},
        GateCase{"silent with Geendialoog, pop-up picture in pop-up mode",
                 [](GateFixture& f) {
                     // Two independent settings in one case: Geendialoog turns "silent:0" into
                     // "silent:1", and popupMode turns "popupImage:0" into "popupImage:1". The
                     // order of the calls stays the same.
                     f.profile.Geendialoog = true;
                     f.state.popupMode = true;
                 },
                 "http://kids.example/",
                 "",
                 false,
                 {},
                 {"popupImage:1", "silent:1", "showBrowserPage", "stopMedia", "handle:http://kids.example/"}},
        GateCase{"a navigation of the user's own",
                 [](GateFixture& f) {
                     // The click adds three calls ahead of the usual ones. The entry placed on the
                     // next line must be gone afterwards, because a navigation of the user's own
                     // starts with an empty blocked list.
                     f.state.recentClick = true;
                     f.blocked.addUnlessPresent("http://bad.example/earlier");
                 },
                 "http://kids.example/",
                 "",
                 false,
                 {},
                 {"stopClickTimer", "status:loading", "progress:0", "popupImage:0", "silent:0",
                  "showBrowserPage", "stopMedia", "handle:http://kids.example/"}},
        GateCase{"a frame of an allowed page may hold data",
                 whitelistOnly,
                 "data:text/html,<p>hi</p>",
                 "http://kids.example/",
                 false,
                 {},
                 passing("data:text/html,<p>hi</p>")},
        GateCase{"data as the page itself is blocked",
                 whitelistOnly,
                 "data:text/html,<p>hi</p>",
                 "",
                 true,
                 {"data:text/html,<p>hi</p>"},
                 listBlocked("data:text/html,<p>hi</p>")},
        GateCase{"a frame of a page outside the whitelist may not hold data",
                 whitelistOnly,
                 "data:text/html,<p>hi</p>",
                 "http://other.example/",
                 true,
                 {"data:text/html,<p>hi</p>"},
                 listBlocked("data:text/html,<p>hi</p>")}));

// ---- lists and history ----

TEST(NavigationGate, SameBlockedAddressThreeTimesIsListedOnce)
{
    // The click is set once, so only the first navigation counts as the user's own. The three
    // frames and the final page belong to the same visit, and the last, allowed navigation must
    // leave the one entry in place.
    GateFixture f;
    f.state.recentClick = true;
    EXPECT_FALSE(f.gate.beforeNavigate("http://kids.example/"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(f.gate.beforeNavigate("http://bad.example/ad.htm", "http://kids.example/"));
    }
    EXPECT_FALSE(f.gate.beforeNavigate("http://kids.example/"));
    EXPECT_EQ(f.blocked.items(), Strings{"http://bad.example/ad.htm"});
}

TEST(NavigationGate, HistoryTakesOnlyExactWebPrefixes)
{
    GateFixture f;
    for (const char* url :
         {"http://kids.example/", "http://kids.example/", "HTTP://kids.example/a", "https://kids.example/b",
          "http://KIDS.example/", "about:blank", "ftp://f.example/", "http://kids.example/"}) {
        // The verdict is ignored on purpose here; only what was recorded is checked.
        f.gate.beforeNavigate(url);
    }
    // The visited sites take every address that differs from the top; the review list takes each address
    // once, letter case ignored. Secure addresses count as web addresses.
    EXPECT_EQ(f.visited.items(), (Strings{"http://kids.example/", "http://KIDS.example/",
                                          "https://kids.example/b", "http://kids.example/"}));
    EXPECT_EQ(f.review.items(), (Strings{"https://kids.example/b", "http://kids.example/"}));
}

TEST(NavigationGate, OwnNavigationStartsFreshListsBeforeRecording)
{
    GateFixture f;
    // Both flags are raised and each list gets an old entry, so that the checks below can tell an
    // emptied list from a kept one.
    f.state.recentClick = true;
    f.state.blockedListStale = true;
    f.blocked.addUnlessPresent("http://bad.example/old");
    f.review.insertAtTopUnlessPresentNoCase("http://kids.example/old");
    f.visited.insertAtTopUnlessTop("http://kids.example/old");

    // If the lists were emptied after the address was recorded instead of before, the new address
    // would be missing from both the blocked and the review list.
    EXPECT_TRUE(f.gate.beforeNavigate("http://bad.example/new"));

    // The click is used up by this one navigation; otherwise the next frame would count as the
    // user's own and empty the lists again.
    EXPECT_FALSE(f.state.recentClick);
    EXPECT_FALSE(f.state.blockedListStale);
    EXPECT_EQ(f.blocked.items(), Strings{"http://bad.example/new"});
    EXPECT_EQ(f.review.items(), Strings{"http://bad.example/new"});
    // The visited sites are the run's history and are not emptied.
    EXPECT_EQ(f.visited.items(), (Strings{"http://bad.example/new", "http://kids.example/old"}));

    // The next navigation without a click keeps collecting.
    f.log.calls.clear();
    // The log was cleared just before, so the comparison below covers this navigation alone and
    // also shows that no click or loading calls came back.
    EXPECT_TRUE(f.gate.beforeNavigate("http://bad.example/frame", "http://bad.example/new"));
    // Blocked addresses are added at the end, so the page stands before its frame; the visited and
    // review lists put the newest first.
    EXPECT_EQ(f.blocked.items(), (Strings{"http://bad.example/new", "http://bad.example/frame"}));
    EXPECT_EQ(f.log.calls, listBlocked("http://bad.example/frame"));
}

TEST(NavigationGate, MediaDivertedIsSetAfreshByEveryNavigation)
{
    GateFixture f;
    // The first navigation must leave the flag true, or the later check for false would prove
    // nothing.
    f.media.outcome = MediaOutcome::handled;
    EXPECT_TRUE(f.gate.beforeNavigate("http://kids.example/clip.mov"));
    EXPECT_TRUE(f.state.mediaDiverted);

    f.media.outcome = MediaOutcome::none;
    // This address is no media candidate, so no probe runs. The flag must still be reset from the
    // true that the .mov address left behind.
    EXPECT_FALSE(f.gate.beforeNavigate("http://kids.example/"));
    EXPECT_FALSE(f.state.mediaDiverted);
    // Only candidates are probed; the others go to the media decision as not small, without a type.
    EXPECT_EQ(f.media.lastProbe.contentType, "");
    // The .mov navigation had left "video/quicktime" in lastProbe, so the empty type checked above
    // can only come from a fresh, empty probe passed with the second address.
    EXPECT_FALSE(f.media.lastProbe.small);
}

TEST(NavigationGate, ProbeResultReachesTheMediaDecision)
{
    GateFixture f;
    // Both fields differ from the fake's preset probe, so a match shows that this answer was
    // passed on unchanged. The address in capitals must still count as a media candidate.
    f.media.probe = MediaProbe{"video/x-ms-wmv", true};
    f.gate.beforeNavigate("http://kids.example/CLIP.WMV");
    EXPECT_EQ(f.media.lastProbe.contentType, "video/x-ms-wmv");
    EXPECT_TRUE(f.media.lastProbe.small);
}

TEST(NavigationGate, LongAddressesAndManyFramesAreEachJudged)
{
    GateFixture f;
    f.state.recentClick = true;
    // A name of 100,000 letters makes a blocked address that has to be judged and stored whole; it
    // is compared in full at the end.
    const std::string longBlocked = "http://bad.example/" + std::string(100'000, 'a') + ".PDF";
    // A long run of percent signs with no hex digits after them, which is malformed as
    // percent-encoding; the address must still be allowed.
    const std::string longAllowed = "http://kids.example/?" + std::string(100'000, '%');
    // The hook sees the address first and uses up the click. The gate then meets the same address
    // again, and it must not be recorded a second time.
    f.gate.translateAddress(longAllowed);
    EXPECT_FALSE(f.gate.beforeNavigate(longAllowed));
    EXPECT_TRUE(f.gate.beforeNavigate(longBlocked, longAllowed));
    // With i % 500 the loop makes 1000 navigations to 500 different frames. The second round, from
    // i = 500, repeats frame0 to frame499, and each must be cancelled again without a new entry.
    for (int i = 0; i < 1000; ++i) {
        const std::string frame = "http://bad.example/frame" + std::to_string(i % 500);
        EXPECT_TRUE(f.gate.beforeNavigate(frame, longAllowed));
    }
    // The 500 different frames and longBlocked make 501.
    EXPECT_EQ(f.blocked.size(), 501U);
    EXPECT_EQ(f.blocked.items().front(), longBlocked);
    // One more than the blocked list: the review list also holds the allowed page, longAllowed.
    EXPECT_EQ(f.review.size(), 502U);
}

// ---- state read afresh while the media probe lets other handlers run ----

TEST(NavigationGate, FilterSwitchedOffDuringTheProbeLetsTheAddressThrough)
{
    GateFixture f;
    // The lists judge the address before the probe and the filter switch is read after it. The
    // address is therefore already listed when the filter goes off, yet it is not cancelled.
    f.media.duringProbe = [&] { f.state.filterOn = false; };
    EXPECT_FALSE(f.gate.beforeNavigate("http://bad.example/clip.mpg"));
    EXPECT_EQ(f.blocked.items(), Strings{"http://bad.example/clip.mpg"});
}

TEST(NavigationGate, BlockedListEmptiedDuringTheProbeGivesNoSecondSignal)
{
    GateFixture f;
    // The address is on the list before the probe and gone after it. The verdict from the lists
    // stays, so Cancel is still true.
    f.media.duringProbe = [&] { f.blocked.clear(); }; // a navigation control was pressed meanwhile
    EXPECT_TRUE(f.gate.beforeNavigate("http://bad.example/clip.mpg"));
    // With its entry still listed, a last "status:forbidden" would follow this call, as in
    // listBlocked; with the list empty the media decision is the final call.
    EXPECT_EQ(f.log.calls.back(), "handle:http://bad.example/clip.mpg");
}

// ---- a probe that answers later ----

// The gate waits for the probe's answer and goes on from there; the answer reaches the caller once.
TEST(NavigationGate, AProbeAnsweredLaterEndsTheGateThen)
{
    GateFixture f;
    f.media.holdProbes = true;
    f.media.outcome = MediaOutcome::handled;
    // A vector instead of a single bool, so that an answer given twice would show as two elements.
    std::vector<bool> answers;
    // The empty second argument means the address is the page itself, not a frame. The call
    // returns while the probe is held, so the callback must not have run yet.
    f.gate.decideNavigation("http://kids.example/clip.avi", {},
                            [&](bool cancel) { answers.push_back(cancel); });
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(f.log.calls.back(), "probe:http://kids.example/clip.avi");
    // An assertion that stops the test, because front() on an empty vector is undefined.
    ASSERT_EQ(f.media.heldProbes.size(), 1U);

    // Set to false by hand, so that the true checked at the end must come from the steps that run
    // after the answer.
    f.state.mediaDiverted = false;
    // Calling the stored answer runs the rest of the gate right here, the media decision and the
    // caller's callback included.
    f.media.heldProbes.front()(MediaProbe{"video/x-msvideo", false});
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(f.log.calls.back(), "handle:http://kids.example/clip.avi");
    EXPECT_TRUE(f.state.mediaDiverted);
}

// A probe abandoned because the user went elsewhere: the waiting navigation is cancelled and its address
// is never offered to the player.
TEST(NavigationGate, AnAbandonedProbeCancelsWithoutOfferingTheAddress)
{
    GateFixture f;
    f.media.holdProbes = true;
    // Were the address offered after all, this outcome would set mediaDiverted, which the last
    // check would catch.
    f.media.outcome = MediaOutcome::handled;
    std::vector<bool> answers;
    f.gate.decideNavigation("http://kids.example/clip.avi", {},
                            [&](bool cancel) { answers.push_back(cancel); });
    // An empty optional stands for an abandoned probe. It differs from MediaProbe{}, which is an
    // answer without a type and lets the gate go on.
    f.media.heldProbes.front()(std::nullopt);
    EXPECT_EQ(answers, std::vector<bool>{true});
    // The probe is still the last call, so no "handle:" followed it.
    EXPECT_EQ(f.log.calls.back(), "probe:http://kids.example/clip.avi");
    EXPECT_FALSE(f.state.mediaDiverted);
}

// An answer that comes after the gate is gone does nothing.
TEST(NavigationGate, AProbeAnsweredAfterTheGateIsGoneDoesNothing)
{
    GateFixture f;
    f.media.holdProbes = true;
    bool answered = false;
    {
        // A second gate over the fixture's own parts, in an inner scope. The fake media decision
        // outlives it and keeps the stored answer, which can therefore still be called after this
        // gate is destroyed.
        NavigationGate gate{f.state, f.profile, f.rules, {f.blocked, f.visited, f.review},
                            f.clock, f.media,   f.window};
        gate.decideNavigation("http://kids.example/clip.mov", {}, [&](bool) { answered = true; });
    }
    // Taken after the gate has gone, so that any call made by the late answer would raise the
    // count.
    const std::size_t callsBefore = f.log.calls.size();
    // A real answer, not an abandoned probe: with a living gate it would lead on to the media
    // decision and the callback.
    f.media.heldProbes.front()(MediaProbe{});
    EXPECT_FALSE(answered);
    EXPECT_EQ(f.log.calls.size(), callsBefore);
}

// ---- failures inside the gate ----

struct FailureCase
{
    const char* name;
    std::string url;
    // The exact log text of the call that throws; it has to be one the gate makes for this url, or
    // nothing fails.
    std::string failingCall;
    bool filterOn;
    // The verdict expected from a gate that was cut short, which can differ from that of a full
    // run.
    bool cancel;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class GateFailureTest : public ::testing::TestWithParam<FailureCase>
{};

TEST_P(GateFailureTest, EndsTheGateWithTheCancelReachedOrUnjudgedCancelled)
{
    const FailureCase& c = GetParam();
    GateFixture f;
    f.state.filterOn = c.filterOn;
    f.log.throwOn = c.failingCall;
    // Starts as the opposite of the expected value: if the gate threw, the assignment would not
    // happen and the comparison would fail as well.
    bool cancel = !c.cancel;
    EXPECT_NO_THROW(cancel = f.gate.beforeNavigate(c.url));
    EXPECT_EQ(cancel, c.cancel);
    EXPECT_EQ(f.log.calls.back(), c.failingCall); // nothing ran after the failure
}

// "silent:0" comes before the lists have judged, so there the filter switch alone decides:
// cancelled when on, let through when off. Later failures keep the verdict of the lists, false for
// kids.example and true for bad.example. The blocked address with the filter off stays cancelled
// because the step that would lift Cancel comes after "handle:" and is never reached.
INSTANTIATE_TEST_SUITE_P(
    Gate, GateFailureTest,
    ::testing::Values(
        FailureCase{"before the lists judged: cancelled", "http://kids.example/", "silent:0", true, true},
        FailureCase{"before the lists judged, filter off", "http://kids.example/", "silent:0", false, false},
        FailureCase{"after an allowing verdict", "http://kids.example/", "showBrowserPage", true, false},
        FailureCase{"after a blocking verdict", "http://bad.example/", "showBrowserPage", true, true},
        FailureCase{"blocked, filter off, before the switch step", "http://bad.example/",
                    "handle:http://bad.example/", false, true},
        FailureCase{"in the media decision", "http://kids.example/clip.wmv",
                    "probe:http://kids.example/clip.wmv", true, false}));

// ---- translation hook ----

TEST(NavigationGate, LinkOutsideWhitelistSignalledByHookAndGateListedOnce)
{
    GateFixture f;
    f.profile.Kindvriendelijk = true;
    f.state.recentClick = true;
    // Must be gone after the hook: like the gate, the hook starts fresh lists when the click is
    // the user's own.
    f.blocked.addUnlessPresent("http://bad.example/earlier");
    const std::string link = "http://other.example/page.htm";

    f.gate.translateAddress(link);
    // Own navigation without the loading signal; forbidden signalled, nothing listed yet.
    EXPECT_EQ(f.log.calls, (Strings{"stopClickTimer", "status:forbidden"}));
    // The address is kept even though it was judged forbidden.
    EXPECT_EQ(f.state.lastAddress, link);
    EXPECT_FALSE(f.state.recentClick);
    EXPECT_TRUE(f.blocked.empty());
    EXPECT_EQ(f.review.items(), Strings{link});
    EXPECT_EQ(f.visited.items(), Strings{link});

    f.log.calls.clear();
    // The gate judges the same link again and only now lists it as blocked. The visited list
    // already has it on top and the review list already holds it, so both stay at one entry.
    EXPECT_TRUE(f.gate.beforeNavigate(link));
    EXPECT_EQ(f.log.calls, listBlocked(link)); // recentClick already false: no loading signal
    EXPECT_EQ(f.blocked.items(), Strings{link});
    EXPECT_EQ(f.visited.items(), Strings{link});
    EXPECT_EQ(f.review.items(), Strings{link});
}

TEST(NavigationGate, HookRecordsAllowedAddressesWithoutSignal)
{
    GateFixture f;
    f.gate.translateAddress("http://kids.example/next.htm");
    // The capitals fail the exact prefix test, so this address enters neither history list, while
    // lastAddress takes it unchanged.
    f.gate.translateAddress("HTTP://kids.example/other.htm");
    EXPECT_TRUE(f.log.calls.empty());
    EXPECT_EQ(f.state.lastAddress, "HTTP://kids.example/other.htm");
    EXPECT_EQ(f.visited.items(), Strings{"http://kids.example/next.htm"});
    EXPECT_EQ(f.review.items(), Strings{"http://kids.example/next.htm"});
}

TEST(NavigationGate, HookJudgesFramesInTheirPage)
{
    GateFixture f;
    f.profile.Kindvriendelijk = true;
    // The same address is judged twice: as a frame of a whitelisted page it passes without a
    // signal, and without a page it is judged by itself and forbidden.
    f.gate.translateAddress("about:srcdoc", "http://kids.example/");
    EXPECT_TRUE(f.log.calls.empty());
    f.gate.translateAddress("about:srcdoc");
    // The log is not cleared between the calls, so this single entry belongs to the second one.
    EXPECT_EQ(f.log.calls, Strings{"status:forbidden"});
}

TEST(NavigationGate, HookSwallowsFailures)
{
    GateFixture f;
    // The blacklisted address triggers exactly this signal, so the failure arises inside the hook,
    // which must not let it out to its caller.
    f.log.throwOn = "status:forbidden";
    EXPECT_NO_THROW(f.gate.translateAddress("http://bad.example/"));
    // The address survives the failure, so it is stored before the signal is given.
    EXPECT_EQ(f.state.lastAddress, "http://bad.example/");
}

// ---- the stand-ins used until the clocks and the media page exist ----

TEST(NavigationGate, NullServicesLetMediaThroughWithoutRequest)
{
    GateFixture f;
    // These locals take the place of the fixture's clock and media fakes; the gate below is given
    // the fixture's window, so window calls still reach f.log.
    NullTimeClock clock;
    NullMediaDecision media{f.state};
    NavigationGate gate{f.state, f.profile, f.rules, {f.blocked, f.visited, f.review},
                        clock,   media,     f.window};
    EXPECT_FALSE(gate.beforeNavigate("http://kids.example/clip.wmv"));
    EXPECT_FALSE(f.state.mediaDiverted);
    // Only window calls appear: the null media decision writes nothing to the log, so the
    // "stopMedia", "probe:" and "handle:" entries of the fake are absent.
    EXPECT_EQ(f.log.calls, (Strings{"popupImage:0", "silent:0", "showBrowserPage"}));
    // The lists still decide with the null services in place, so a blacklisted media address is
    // cancelled.
    EXPECT_TRUE(gate.beforeNavigate("http://bad.example/clip.wmv"));
}

} // namespace
} // namespace zoobrix
