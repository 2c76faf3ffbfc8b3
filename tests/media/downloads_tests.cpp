/*
 * Tests the two steps a download goes through. ZoobrixDownloadMgr passes each requested address to
 * its onURLstring callback, except for one request after a media hand-off, which it swallows.
 * DownloadHandler then checks the address against the lists: a blocked one is recorded and
 * reported, any other is probed and offered to the player. The fakes write to one shared call log,
 * so the tests can compare the exact order of status texts, probes and hand-overs.
 */
#include "common/programsettings.h"
#include "core/programstate.h"
#include "filter/addresslist.h"
#include "filter/filterrules.h"
#include "filter/filterworld.h"
#include "filter/gatefakes.h"
#include "media/downloadhandler.h"
#include "media/zoobrixdownloadmgr.h"
#include "profiles/userprofile.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

using test::CallLog;
using test::FakeHost;
using test::FakeMediaDecision;
using Strings = std::vector<std::string>;

// ---- the download manager ----

TEST(ZoobrixDownloadMgrTest, EveryDownloadGoesToTheHandler)
{
    ProgramState state;
    ZoobrixDownloadMgr manager(state);
    Strings handed;
    manager.onURLstring = [&](const std::string& address) { handed.push_back(address); };

    manager.downloadRequested(std::string("http://kids.example/game.zip"));
    // A request without an address is not dropped: the handler gets the word "error" in its place.
    manager.downloadRequested(std::nullopt);
    EXPECT_EQ(handed, (Strings{"http://kids.example/game.zip", "error"}));
}

TEST(ZoobrixDownloadMgrTest, AFailingHandlerIsCalledOnceMoreWithError)
{
    ProgramState state;
    ZoobrixDownloadMgr manager(state);
    Strings handed;
    // Throws on the second call too. The manager must swallow that one as well and not try a third
    // time, so exactly two entries are expected.
    manager.onURLstring = [&](const std::string& address) {
        handed.push_back(address);
        throw std::runtime_error("failing");
    };
    EXPECT_NO_THROW(manager.downloadRequested(std::string("http://kids.example/game.zip")));
    EXPECT_EQ(handed, (Strings{"http://kids.example/game.zip", "error"}));
}

// mediaDiverted works once: the first request that finds it set clears it and is dropped, so a
// film already handed to the player is not treated as a download as well. The next request for the
// same address goes through as usual.
TEST(ZoobrixDownloadMgrTest, FirstRequestAfterAMediaHandOffIsAnsweredWithNothing)
{
    ProgramState state;
    ZoobrixDownloadMgr manager(state);
    Strings handed;
    manager.onURLstring = [&](const std::string& address) { handed.push_back(address); };

    // The gate has just handed a media address to the player.
    state.mediaDiverted = true;
    manager.downloadRequested(std::string("http://kids.example/clip.mpg"));
    EXPECT_TRUE(handed.empty());
    EXPECT_FALSE(state.mediaDiverted);
    manager.downloadRequested(std::string("http://kids.example/clip.mpg"));
    EXPECT_EQ(handed, Strings{"http://kids.example/clip.mpg"});

    // A request of another kind takes the answer instead.
    state.mediaDiverted = true;
    // serviceQuery uses up the flag in the same way and returns true for it. The second call finds
    // it cleared, and the download after that reaches the handler.
    EXPECT_TRUE(manager.serviceQuery());
    EXPECT_FALSE(manager.serviceQuery());
    manager.downloadRequested(std::string("http://kids.example/game.zip"));
    EXPECT_EQ(handed.back(), "http://kids.example/game.zip");
}

// ---- the main window's handler, table-driven ----

// The filter's world (filterworld.h), on a page whose blocked list is not stale.
class HandlerFixture : public test::FilterWorld
{
public:
    // Starts as false so that the test can see the handler set it.
    HandlerFixture() { state.blockedListStale = false; }

    FakeHost window{log};
    FakeMediaDecision media{log};
    // Declared last because members are built in order of declaration and this one is made from
    // the two fakes above.
    DownloadHandler handler{state, rules, blocked, media, window};
};

// One row of the table: the state to prepare, the address to hand over, and what the blocked list
// and the call log must hold afterwards.
struct HandlerCase
{
    const char* name;
    // Changes the default world before the call; null leaves it as it is.
    std::function<void(HandlerFixture&)> setup;
    std::string address;
    // The whole list expected afterwards, including what setup put there.
    Strings blocked;
    Strings calls;
};

// Prints the row's name in test output, as the std::function inside has no readable form.
void PrintTo(const HandlerCase& c, std::ostream* os)
{
    *os << c.name;
}

class DownloadHandlerTest : public ::testing::TestWithParam<HandlerCase>
{};

// The blocked list must be marked stale in every row, also when the address was let through and
// nothing was added.
TEST_P(DownloadHandlerTest, RefusesOrHandsToThePlayer)
{
    const HandlerCase& c = GetParam();
    HandlerFixture f;
    // Calling an empty std::function would throw, and a row may leave setup null.
    if (c.setup) {
        c.setup(f);
    }
    f.handler.onURLstring(c.address);
    EXPECT_EQ(f.blocked.items(), c.blocked);
    EXPECT_EQ(f.log.calls, c.calls);
    EXPECT_TRUE(f.state.blockedListStale);
}

const auto whitelistOnly = [](HandlerFixture& f) { f.profile.Kindvriendelijk = true; };
const auto played = [](HandlerFixture& f) { f.media.outcome = MediaOutcome::handled; };

// An address the lists let through: probed (whatever its extension) and offered to the player.
Strings offered(const std::string& address, bool handled)
{
    // Builds the log for such an address: "error" with handled false gives status:loading,
    // probe:error, handle:error, status:forbidden2. When the player takes it, the log stops after
    // the third entry.
    Strings calls = {"status:loading", "probe:" + address, "handle:" + address};
    if (!handled) {
        calls.push_back("status:forbidden2");
    }
    return calls;
}

// Rows that the lists refuse expect status:forbidden alone: no loading text, no probe, no offer,
// even where the player would have taken the film. The word "error" gets no special treatment; it
// is judged like an address, so it is blocked under the whitelist and probed when the rules are
// off.
INSTANTIATE_TEST_SUITE_P(
    Downloads, DownloadHandlerTest,
    ::testing::Values(HandlerCase{"an archive is refused",
                                  nullptr,
                                  "http://kids.example/game.zip",
                                  {},
                                  offered("http://kids.example/game.zip", false)},
                      HandlerCase{"a film the player takes",
                                  played,
                                  "http://kids.example/clip.mpg",
                                  {},
                                  offered("http://kids.example/clip.mpg", true)},
                      HandlerCase{"a film the profile refuses",
                                  [](HandlerFixture& f) { f.media.outcome = MediaOutcome::refused; },
                                  "http://kids.example/clip.mpg",
                                  {},
                                  offered("http://kids.example/clip.mpg", false)},
                      HandlerCase{"a blacklisted site's file: forbidden and listed",
                                  played,
                                  "http://bad.example/clip.mpg",
                                  {"http://bad.example/clip.mpg"},
                                  {"status:forbidden"}},
                      HandlerCase{"outside the whitelist",
                                  whitelistOnly,
                                  "http://other.example/game.zip",
                                  {"http://other.example/game.zip"},
                                  {"status:forbidden"}},
                      HandlerCase{"listed once however often",
                                  [](HandlerFixture& f) {
                                      f.profile.Kindvriendelijk = true;
                                      // The address is listed before the handler runs, so a second
                                      // entry would show as a list of two.
                                      f.blocked.addUnlessPresent("http://other.example/game.zip");
                                  },
                                  "http://other.example/game.zip",
                                  {"http://other.example/game.zip"},
                                  {"status:forbidden"}},
                      HandlerCase{"no address, whitelist on: error is blocked and listed",
                                  whitelistOnly,
                                  "error",
                                  {"error"},
                                  {"status:forbidden"}},
                      HandlerCase{"no address, rules off: error is probed and refused",
                                  [](HandlerFixture& f) { f.profile.Kindonvriendelijk = false; },
                                  "error",
                                  {},
                                  offered("error", false)}));

// An exception from the probe must not stop the download. The handler goes on with an empty
// content type and small set to false, and still offers the address, so the log equals that of a
// probe that worked.
TEST(DownloadHandlerFailureTest, AFailedProbeCountsAsNotSmallWithoutAType)
{
    HandlerFixture f;
    f.media.duringProbe = [] { throw std::runtime_error("no answer"); };
    f.media.outcome = MediaOutcome::handled;
    f.handler.onURLstring("http://kids.example/clip.mpg");
    EXPECT_EQ(f.media.lastProbe.contentType, "");
    EXPECT_FALSE(f.media.lastProbe.small);
    EXPECT_EQ(f.log.calls, offered("http://kids.example/clip.mpg", true));
}

} // namespace
} // namespace zoobrix
