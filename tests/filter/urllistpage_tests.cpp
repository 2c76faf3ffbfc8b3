// The URL list pages' rules on the real lists of a theme in a temporary themes folder, changed through the
// same object the browser uses: what the parent adds or changes is in the theme's files at once and is what
// the filter decides by.
#include "common/programsettings.h"
#include "core/programstate.h"
#include "filter/filterrules.h"
#include "filter/subresourcefilter.h"
#include "filter/themelistaccess.h"
#include "filter/urllists.h"
#include "profiles/userprofile.h"
#include "support/tempdir.h"
#include "themes/urllistpage.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zoobrix::test {
namespace {

using List = UrlListAccess::List;

// The page works on m_lists through m_access, and m_rules reads the same m_lists, so a change made
// by the page can be seen in the rules without a reload. The members are built in the order they
// are declared and refer to earlier ones, so that order must be kept.
class UrlListPageTest : public testing::Test
{
protected:
    UrlListPageTest()
    {
        std::filesystem::create_directories(m_themes);
        writeBytes(m_themes / "Dieren.zvu", "http://kids.example\r\n");
        writeBytes(m_themes / "Dieren.zou", "http://bad.example\r\n");
        writeBytes(m_themes / "Dieren.zpu", "");
        m_profile.Kindvriendelijk = true;
        m_profile.Kindonvriendelijk = true;
        // m_lists was built before the constructor wrote these files, so they have to be loaded
        // here.
        m_lists.reloadUrlLists();
    }

    std::string file(const char* extension) const
    {
        return readBytes(m_themes / ("Dieren" + std::string(extension)));
    }

    TempDir m_root;
    std::filesystem::path m_themes = m_root.path() / "themas";
    std::filesystem::path m_data = m_root.path();
    std::string m_theme = "Dieren";
    ProgramState m_state;
    UserProfile m_profile;
    ProgramSettings m_settings;
    UrlLists m_lists{m_themes, m_theme};
    FilterRules m_rules{m_profile, m_settings, m_lists, m_data};
    SubresourceFilter m_filter{m_state, m_profile, m_settings,
                               m_lists, m_data,    m_root.path() / "snap" / "bl.snapshot"};
    ThemeListAccess m_access{m_lists, m_filter};
};

TEST_F(UrlListPageTest, ButtonsFollowTheFieldAndTheClickedEntry)
{
    UrlListPage page(m_access, List::whitelist);
    page.shown();
    EXPECT_EQ(page.buttons(), UrlListPage::Buttons{});
    page.fieldChanged("  kids");
    EXPECT_EQ(page.buttons(), (UrlListPage::Buttons{true, false, true, true}));
    page.fieldChanged("   ");
    EXPECT_EQ(page.buttons(), UrlListPage::Buttons{});

    // A click takes three steps: entryClicked gives the text, fieldChanged reports it in the
    // field, and entryShown ends the click. The buttons are checked after the last step, since a
    // change of the field alone looks like typing.
    const std::string text = page.entryClicked(0);
    EXPECT_EQ(text, "http://kids.example");
    page.fieldChanged(text);
    page.entryShown();
    EXPECT_EQ(page.buttons(), (UrlListPage::Buttons{true, true, false, false}));
    EXPECT_EQ(page.showClicked(), "http://kids.example");
}

TEST_F(UrlListPageTest, AddCorrectsFirstThenAddsAndTheFilterSeesIt)
{
    UrlListPage page(m_access, List::blacklist);
    page.shown();
    EXPECT_FALSE(m_rules.blockedByBlacklist("http://games.example/x"));
    // The first press only corrects the field.
    EXPECT_EQ(page.addClicked("games.example"), "http://games.example");
    // A returned text is the corrected field, and nothing has been added yet; an empty result
    // means that the press was carried out.
    EXPECT_EQ(m_lists.blacklist(), std::vector<std::string>{"http://bad.example"});
    // Capitals are no "http://".
    EXPECT_EQ(page.addClicked("HTTP://games.example"), "http://HTTP://games.example");
    EXPECT_FALSE(page.addClicked("http://games.example"));
    EXPECT_EQ(file(".zou"), "http://bad.example\r\nhttp://games.example\r\n");
    EXPECT_TRUE(m_rules.blockedByBlacklist("http://games.example/x"));
    // The same entry twice is allowed on the blacklist.
    EXPECT_FALSE(page.addClicked("http://games.example"));
    EXPECT_EQ(m_lists.blacklist().size(), 3u);
    // "https://" is kept as it is.
    EXPECT_FALSE(page.addClicked("https://secure.example"));
    // The entries are in sorted order: "http:" comes before "https" because a colon sorts before
    // an s.
    EXPECT_EQ(
        file(".zou"),
        "http://bad.example\r\nhttp://games.example\r\nhttp://games.example\r\nhttps://secure.example\r\n");
}

TEST_F(UrlListPageTest, AddToTheWhitelistTidiesAnEntryThatAddsNothing)
{
    UrlListPage page(m_access, List::whitelist);
    page.shown();
    EXPECT_FALSE(page.addClicked("http://kids.example/more"));
    EXPECT_EQ(m_lists.whitelist(), std::vector<std::string>{"http://kids.example"});
    EXPECT_FALSE(page.addClicked("https://zoo.example"));
    EXPECT_EQ(file(".zvu"), "http://kids.example\r\nhttps://zoo.example\r\n");
    EXPECT_FALSE(m_rules.blockedByWhitelist("https://zoo.example/apen"));
}

TEST_F(UrlListPageTest, ChangeRefusesAnythingButAWebAddressAndReplacesInPlace)
{
    writeBytes(m_themes / "Dieren.zvu", "http://a.example\r\nhttp://m.example\r\n");
    UrlListPage page(m_access, List::whitelist);
    m_access.reloadUrlLists();
    page.shown();
    page.fieldChanged(page.entryClicked(0));
    page.entryShown();
    page.changeClicked("HTTP://z.example");
    page.changeClicked("z.example");
    EXPECT_EQ(file(".zvu"), "http://a.example\r\nhttp://m.example\r\n");
    // Out of sort order until the next load; the file is written in the list's order.
    page.changeClicked("https://z.example");
    EXPECT_EQ(file(".zvu"), "https://z.example\r\nhttp://m.example\r\n");
    // The two refused presses kept the selection, so the third replaced entry 0. The rules follow
    // at once: the new address is let through and the old one is blocked.
    EXPECT_FALSE(m_rules.blockedByWhitelist("https://z.example/"));
    EXPECT_TRUE(m_rules.blockedByWhitelist("http://a.example/"));
}

TEST_F(UrlListPageTest, ChangeWithoutASelectionStillWritesTheFiles)
{
    UrlListPage page(m_access, List::popupList);
    page.shown();
    // With the file gone, finding it again below proves that the press wrote it. It must come back
    // empty, because without a clicked entry there is nothing to replace and the text is not
    // added.
    std::filesystem::remove(m_themes / "Dieren.zpu");
    page.changeClicked("http://pop.example");
    EXPECT_TRUE(std::filesystem::exists(m_themes / "Dieren.zpu"));
    EXPECT_EQ(file(".zpu"), "");
}

TEST_F(UrlListPageTest, DeleteRemovesTheClickedEntryAndTheFilterLetsItThrough)
{
    UrlListPage page(m_access, List::blacklist);
    page.shown();
    EXPECT_TRUE(m_rules.blockedByBlacklist("http://bad.example/"));
    // The field is left untouched here: deleting goes by the clicked entry, not by the text in the
    // field. Afterwards no entry counts as clicked, so showClicked gives nothing.
    page.entryClicked(0);
    page.deleteClicked();
    EXPECT_EQ(file(".zou"), "");
    EXPECT_FALSE(m_rules.blockedByBlacklist("http://bad.example/"));
    EXPECT_FALSE(page.showClicked());
}

TEST_F(UrlListPageTest, TheBlacklistPageLoadsTheFilesAgainWhenShown)
{
    UrlListPage page(m_access, List::blacklist);
    writeBytes(m_themes / "Dieren.zou", "http://other.example\r\n");
    page.shown();
    EXPECT_EQ(m_lists.blacklist(), std::vector<std::string>{"http://other.example"});
}

} // namespace
} // namespace zoobrix::test
