/*
 * Checks where the help opens and how the start page's path becomes an address. Each case lays out
 * a temporary program folder, asks Folders for the page's path in it and passes that path to
 * HelpOpening::choose. The page itself is looked at first: without a real file the answer is
 * notInstalled, whatever the desktop browser setting.
 */
#include "browser/helpopening.h"
#include "core/folders.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace zoobrix {
namespace {

using Way = HelpOpening::Way;

// What lies at the help's start page in the program folder.
enum class StartPage
{
    file,
    folder, // a folder of that name: no page
    none,
    noProgramFolder
};

struct HelpCase
{
    const char* name;
    StartPage page;
    bool desktopBrowser;
    Way way;
};

void PrintTo(const HelpCase& c, std::ostream* os)
{
    *os << c.name;
}

class HelpOpeningTest : public ::testing::TestWithParam<HelpCase>
{};

TEST_P(HelpOpeningTest, ChoosesWhereTheHelpOpens)
{
    const HelpCase& c = GetParam();
    test::TempDir root;
    // An empty path stands for an unknown program folder; the other cases use a folder in the
    // temporary root.
    const std::filesystem::path programFolder =
        c.page == StartPage::noProgramFolder ? std::filesystem::path() : root / "bin";
    const std::filesystem::path page = Folders::helpStartPageIn(programFolder);
    if (c.page == StartPage::file) {
        test::writeBytes(page, "<html></html>");
    } else if (c.page == StartPage::folder) {
        // The folder takes the very path of the page, so the path exists, and a test for mere
        // existence would wrongly accept it.
        std::filesystem::create_directories(page);
    }
    EXPECT_EQ(HelpOpening::choose(page, c.desktopBrowser), c.way);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpOpeningTest,
    ::testing::Values(HelpCase{"page, desktop browser", StartPage::file, true, Way::desktopBrowser},
                      HelpCase{"page, kiosk", StartPage::file, false, Way::ownWindow},
                      HelpCase{"no page", StartPage::none, true, Way::notInstalled},
                      HelpCase{"no page, kiosk", StartPage::none, false, Way::notInstalled},
                      HelpCase{"folder in the page's place", StartPage::folder, true, Way::notInstalled},
                      HelpCase{"no program folder", StartPage::noProgramFolder, false, Way::notInstalled}));

// A space becomes %20, and a relative or empty path gives an empty address.
TEST(HelpOpening, TheStartPagesAddressIsTheEscapedFileAddress)
{
    EXPECT_EQ(Folders::helpStartPageIn("/opt/zoobrix/bin"), "/opt/zoobrix/bin/help/index.html");
    EXPECT_EQ(HelpOpening::addressOf("/opt/zoo brix/bin/help/index.html"),
              "file:///opt/zoo%20brix/bin/help/index.html");
    EXPECT_EQ(HelpOpening::addressOf("help/index.html"), "");
    EXPECT_EQ(HelpOpening::addressOf(""), "");
}

} // namespace
} // namespace zoobrix
