/*
 * Checks which values ProgramSettings takes from zoobrix.ini in the program folder and when it
 * falls back on its built-in defaults. Most tests write their own file into a temporary folder;
 * the last one compares the shipped file with the defaults.
 */
#include "common/inifile.h"
#include "common/programsettings.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace zoobrix {
namespace {

TEST(ProgramSettings, DefaultsWithoutAFile)
{
    test::TempDir dir;
    const ProgramSettings settings = ProgramSettings::load(dir.path());
    EXPECT_EQ(settings.makerSiteHost(), "maker.zoobrix.invalid");
    EXPECT_EQ(settings.productSiteHost(), "www.zoobrix.invalid");
    EXPECT_EQ(settings.shortenerHost(), "tinyurl.com");
}

TEST(ProgramSettings, ReadsTheHostsSection)
{
    test::TempDir dir;
    // The value under [Other] is a decoy. The rest shows that section and key names match in any
    // case and that blanks around a value are dropped.
    test::writeBytes(dir / "zoobrix.ini", "[Other]\r\nmakerSiteHost=wrong.example\r\n"
                                          "[hosts]\r\nMAKERSITEHOST = maker.example \r\nshortenerHost=\r\n");
    const ProgramSettings settings = ProgramSettings::load(dir.path());
    EXPECT_EQ(settings.makerSiteHost(), "maker.example");
    EXPECT_EQ(settings.productSiteHost(), "www.zoobrix.invalid"); // missing key: default
    EXPECT_EQ(settings.shortenerHost(), "");                      // empty value: turned off
}

TEST(ProgramSettings, ReadsTheUpdatesPublisherKey)
{
    test::TempDir dir;
    EXPECT_EQ(ProgramSettings::load(dir.path()).expectedPublisher(), "");
    // The same key under [Hosts] must not be picked up.
    test::writeBytes(dir / "zoobrix.ini", "[Hosts]\r\nexpectedPublisher=wrong\r\n"
                                          "[Updates]\r\nexpectedPublisher = q83vEjRWeJq83vEjRWeJ \r\n");
    EXPECT_EQ(ProgramSettings::load(dir.path()).expectedPublisher(), "q83vEjRWeJq83vEjRWeJ");
}

TEST(ProgramSettings, UnknownProgramFolderGivesTheDefaults)
{
    test::TempDir dir;
    test::writeBytes(dir / "zoobrix.ini", "[Hosts]\r\nmakerSiteHost=maker.example\r\n");
    // An empty folder joined with the file name would be a relative path, which would find this
    // file and give maker.example.
    const test::WorkingFolder inDir(dir.path());
    EXPECT_EQ(ProgramSettings::load({}).makerSiteHost(), "maker.zoobrix.invalid");
}

TEST(ProgramSettings, ShippedFileHoldsTheDefaults)
{
    const IniFile ini = IniFile::load(ZOOBRIX_SHIPPED_INI);
    ASSERT_TRUE(ini.loaded());
    const ProgramSettings shipped = ProgramSettings::fromIni(ini);
    const ProgramSettings defaults;
    for (const char* key : {"makerSiteHost", "productSiteHost", "shortenerHost"}) {
        // A missing key would fall back on the default and pass the comparisons below unnoticed,
        // so its presence is checked separately.
        EXPECT_TRUE(ini.value("Hosts", key).has_value()) << key;
    }
    EXPECT_EQ(shipped.makerSiteHost(), defaults.makerSiteHost());
    EXPECT_EQ(shipped.productSiteHost(), defaults.productSiteHost());
    EXPECT_EQ(shipped.shortenerHost(), defaults.shortenerHost());
}

} // namespace
} // namespace zoobrix
