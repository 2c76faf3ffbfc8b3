// The filter of the real program, end to end: what a child reaches by typing, clicking links and loading
// pages with frames and pictures, judged from what the test web server was asked for.

#include "glimmerwicktest.h"
#include "kidssite.h"

#include <algorithm>
#include <optional>
#include <ostream>

namespace zoobrix::test {
namespace {

std::string lines(const std::vector<std::string>& requests)
{
    std::string text;
    for (const std::string& request : requests) {
        text += "\n  " + request;
    }
    return text;
}

TEST_F(GlimmerwickTest, WhitelistModeFetchesWhitelistedSitesOnly)
{
    ASSERT_NO_FATAL_FAILURE(startProgram({.whitelist = true, .blacklist = false, .blockDocuments = false},
                                         {.whitelist = {"http://friends.example"}, .blacklist = {}}));

    // A link to a site in no list: "forbidden" is heard and the start page stays.
    std::size_t forbidden = heard(forbiddenSound);
    ASSERT_TRUE(clickPage(KidsSite::strangerTile.centreX, KidsSite::strangerTile.centreY));
    EXPECT_TRUE(waitFor(KidsSite::beacon("stayed-t2")));
    EXPECT_TRUE(waitHeard(forbiddenSound, forbidden));

    // A typed address of such a site.
    forbidden = heard(forbiddenSound);
    ASSERT_TRUE(typeAddress("http://other.example/") && pressKey("Return"));
    EXPECT_TRUE(waitHeard(forbiddenSound, forbidden));

    // The whitelisted site opens.
    ASSERT_TRUE(typeAddress("http://friends.example/page") && pressKey("Return"));
    EXPECT_TRUE(waitFor(KidsSite::shown("friends")));

    EXPECT_EQ(count("GET http://friends.example/page"), 1u);
    EXPECT_TRUE(requestsContaining("stranger.example").empty())
        << lines(requestsContaining("stranger.example"));
    EXPECT_TRUE(requestsContaining("other.example").empty()) << lines(requestsContaining("other.example"));
    // The whitelist judges pages and frames; the pictures of an allowed page come from where they come.
    EXPECT_EQ(count("GET http://cdn.example/pic.png"), 1u);
}

// The same steps with the blacklist rule and the document types on, and with every rule of the profile
// off. The second is the filter switched off as far as the running program offers it (the parents'
// filter switch does not exist yet): everything is fetched, nothing is signalled. It also shows that the
// steps reach the addresses they mean.
struct FilterMode
{
    const char* name;
    GlimmerwickTest::Rules rules;
    bool blocks;
};

void PrintTo(const FilterMode& mode, std::ostream* out)
{
    *out << mode.name;
}

class FilterModeTest : public GlimmerwickTest, public ::testing::WithParamInterface<FilterMode>
{
protected:
    void SetUp() override
    {
        GlimmerwickTest::SetUp();
        if (!HasFatalFailure()) {
            startProgram(GetParam().rules, {.whitelist = {}, .blacklist = {"http://bad.example"}});
        }
    }

    bool blocks() const { return GetParam().blocks; }

    // Home, and wait until the start page shows again (a click: unlike typing, it cannot be disturbed by
    // a page that finishes meanwhile and refills the address box).
    void backToStart()
    {
        const std::size_t shown = count(KidsSite::shown("start"));
        ASSERT_TRUE(clickButton(Button::home));
        ASSERT_TRUE(waitFor(KidsSite::shown("start"), shown + 1));
    }

    // After a step that the filter blocks, the page stays and "forbidden" is heard (when heardBefore is
    // given). Without the filter the address is fetched; once its page shows (when the page reports itself:
    // until the report has come `times` times in all) the test goes back to the start page; Home waits for
    // the page, so that every step starts from the start page.
    struct Shown
    {
        std::string report;
        std::size_t times = 0;
    };
    void expectStep(std::string_view request, std::optional<std::size_t> heardBefore,
                    const std::optional<Shown>& shown = std::nullopt)
    {
        if (blocks()) {
            if (heardBefore) {
                EXPECT_TRUE(waitHeard(forbiddenSound, *heardBefore)) << "no \"forbidden\" for " << request;
            }
            return;
        }
        ASSERT_TRUE(waitFor(request)) << request;
        if (shown) {
            ASSERT_TRUE(waitFor(shown->report, shown->times)) << shown->report;
        }
        ASSERT_NO_FATAL_FAILURE(backToStart());
    }
};

TEST_P(FilterModeTest, BlacklistedSiteInEverySpelling)
{
    // A link to the site's https address: the page stays either way (the server refuses to tunnel).
    const std::size_t before = heard(forbiddenSound);
    ASSERT_TRUE(clickPage(KidsSite::secureBadTile.centreX, KidsSite::secureBadTile.centreY));
    EXPECT_TRUE(waitFor(KidsSite::beacon("stayed-t1")));
    if (blocks()) {
        // The sound's file is opened by the media framework a moment after the signal: waited for.
        EXPECT_TRUE(waitHeard(forbiddenSound, before)) << "no \"forbidden\" for the https link";
    } else {
        EXPECT_TRUE(waitFor("CONNECT bad.example:443"));
    }
    // The failed load ends with the address boxes refilled, which may come after the beacon: typing starts
    // once Home has replaced whatever of that load was still under way.
    ASSERT_NO_FATAL_FAILURE(backToStart());

    // Typed: the address, its letter case, a subdomain and the host with its trailing dot.
    struct Typed
    {
        const char* address;
        const char* request;
    };
    for (const Typed& typed : {Typed{"http://bad.example/", "GET http://bad.example/"},
                               Typed{"http://BAD.Example/Page", "GET http://bad.example/Page"},
                               Typed{"http://www.bad.example/", "GET http://www.bad.example/"},
                               Typed{"http://bad.example./", "GET http://bad.example./"}}) {
        SCOPED_TRACE(typed.address);
        const std::size_t heardBefore = heard(forbiddenSound);
        const Shown shown{KidsSite::shown("bad"), count(KidsSite::shown("bad")) + 1};
        ASSERT_TRUE(typeAddress(typed.address) && pressKey("Return"));
        ASSERT_NO_FATAL_FAILURE(expectStep(typed.request, heardBefore, shown));
    }

    // A last page: everything before it has been decided.
    ASSERT_TRUE(typeAddress("http://kids.example/end") && pressKey("Return"));
    ASSERT_TRUE(waitFor(KidsSite::shown("end")));
    if (blocks()) {
        // Not the pages, nor the start page's picture of the site.
        EXPECT_TRUE(requestsContaining("bad.example").empty()) << lines(requestsContaining("bad.example"));
    } else {
        EXPECT_GE(count("GET http://bad.example/pic.png"), 1u);
        EXPECT_EQ(heard(forbiddenSound), 0u);
    }
}

TEST_P(FilterModeTest, PdfDocuments)
{
    // The link's address ends in ".PDF": the test is made on the lower-cased address.
    ASSERT_TRUE(clickPage(KidsSite::pdfTile.centreX, KidsSite::pdfTile.centreY));
    if (blocks()) {
        EXPECT_TRUE(waitFor(KidsSite::beacon("stayed-t3")));
    }
    ASSERT_NO_FATAL_FAILURE(expectStep("GET http://kids.example/files/Report.PDF", std::nullopt));

    // A refused document type is not signalled: the typing of the next address leaves it time to be
    // refused (or fetched).
    ASSERT_TRUE(typeAddress("http://kids.example/files/guide.pdf") && pressKey("Return"));
    ASSERT_NO_FATAL_FAILURE(expectStep("GET http://kids.example/files/guide.pdf", std::nullopt));

    // With a query the address no longer ends in ".pdf": it opens.
    ASSERT_TRUE(typeAddress("http://kids.example/files/guide.pdf?x=1") && pressKey("Return"));
    ASSERT_TRUE(waitFor("GET http://kids.example/files/guide.pdf?x=1"));

    const std::size_t expected = blocks() ? 0 : 1;
    EXPECT_EQ(std::min<std::size_t>(count("GET http://kids.example/files/Report.PDF"), 1), expected);
    EXPECT_EQ(std::min<std::size_t>(count("GET http://kids.example/files/guide.pdf"), 1), expected);
    EXPECT_EQ(heard(forbiddenSound), 0u);
}

TEST_P(FilterModeTest, FrameOfABlacklistedSiteInsideAnAllowedPage)
{
    const std::size_t before = heard(forbiddenSound);
    ASSERT_TRUE(typeAddress("http://kids.example/framed") && pressKey("Return"));
    // The page's load ends after its frames.
    ASSERT_TRUE(waitFor(KidsSite::shown("framed")));
    EXPECT_EQ(count("GET http://kids.example/framed"), 1u);
    EXPECT_EQ(count("GET http://kids.example/frame-ok"), 1u);
    if (blocks()) {
        EXPECT_TRUE(requestsContaining("bad.example").empty()) << lines(requestsContaining("bad.example"));
        // "forbidden" is heard. (That the indicator ends on "ready" is not visible from outside the
        // program; the window's own tests check it.)
        EXPECT_TRUE(waitHeard(forbiddenSound, before));
    } else {
        EXPECT_EQ(count("GET http://bad.example/frame"), 1u);
        EXPECT_EQ(heard(forbiddenSound), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, FilterModeTest,
    ::testing::Values(
        FilterMode{"BlacklistAndDocumentTypesOn",
                   {.whitelist = false, .blacklist = true, .blockDocuments = true},
                   true},
        FilterMode{"EveryRuleOff", {.whitelist = false, .blacklist = false, .blockDocuments = false}, false}),
    [](const ::testing::TestParamInfo<FilterMode>& mode) { return std::string(mode.param.name); });

} // namespace
} // namespace zoobrix::test
