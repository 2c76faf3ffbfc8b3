/*
 * Checks an INI reader and writer that works on text in memory, with UTF-8 outside and
 * Windows-1252 on disk. Lookups go by section and key without regard to letter case. Changes are
 * made to the existing lines, so comments, unknown keys and order survive until toText or save
 * puts the text together again.
 */
#include "common/inifile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace zoobrix {
namespace {

TEST(IniFile, ReadsWithWindowsRules)
{
    // Blanks around section names, keys and values are dropped, and only the first "=" divides a
    // line, so "hint=a = b" gives "a = b". Of two equal keys the first one counts.
    const IniFile ini = IniFile::fromText("; a comment=1\r\n"
                                          "[LinkProp]\r\n"
                                          "  URL =   http://kids.example/  \r\n"
                                          "hint=a = b\r\n"
                                          "Empty=\r\n"
                                          "url=second is ignored\r\n"
                                          "[ Other ]\r\n"
                                          "URL=other\r\n");
    EXPECT_EQ(ini.value("linkprop", "url"), "http://kids.example/");
    EXPECT_EQ(ini.value("LINKPROP", "Hint"), "a = b");
    EXPECT_EQ(ini.value("LinkProp", "Empty"), "");
    EXPECT_EQ(ini.value("other", "URL"), "other");
    EXPECT_FALSE(ini.value("LinkProp", "missing").has_value());
    EXPECT_FALSE(ini.value("Missing", "URL").has_value());
    // The comment line contains "=" and stands before the first section, yet it must not turn into
    // a key of a nameless section.
    EXPECT_FALSE(ini.value("", "; a comment").has_value());
    EXPECT_EQ(ini.readString("LinkProp", "missing", "fallback"), "fallback");
    EXPECT_TRUE(ini.hasSection("other"));
}

TEST(IniFile, CutsValuesAt2047Characters)
{
    const std::string longValue(5000, 'x');
    // The limit counts characters, not bytes: 2046 letters and one é are 2047 characters but 2048
    // bytes. A cut at 2047 bytes would split that é.
    const std::string accented = std::string(2046, 'a') + "\xC3\xA9\xC3\xA9"; // 2048 characters
    const IniFile ini = IniFile::fromText("[S]\nlong=" + longValue + "\nacc=" + accented + "\n");
    EXPECT_EQ(ini.value("S", "long"), std::string(2047, 'x'));
    EXPECT_EQ(ini.value("S", "acc"), std::string(2046, 'a') + "\xC3\xA9");
}

TEST(IniFile, WritesInPlaceAppendsKeysAndSectionsAndKeepsTheRest)
{
    IniFile ini = IniFile::fromText("; kept comment\r\n"
                                    "[Beveiliging]\r\n"
                                    "Nieteruit=0\r\n"
                                    "Own=kept\r\n"
                                    "\r\n"
                                    "[Extra]\r\n"
                                    "X=1\r\n");
    // An existing key keeps its place in the file but takes over the spelling given here.
    ini.setValue("beveiliging", "NIETERUIT", "1");
    // A new key goes after the last key of its section and before the blank line that separates it
    // from the next one.
    ini.setValue("Beveiliging", "Restart", "0");
    // An unknown section is added at the end of the text.
    ini.setValue("Favorieten", "StartURL", "http://kids.example/");
    ini.setValue("Extra", "X", "2");
    EXPECT_EQ(ini.toText(), "; kept comment\r\n"
                            "[Beveiliging]\r\n"
                            "NIETERUIT=1\r\n"
                            "Own=kept\r\n"
                            "Restart=0\r\n"
                            "\r\n"
                            "[Extra]\r\n"
                            "X=2\r\n"
                            "[Favorieten]\r\n"
                            "StartURL=http://kids.example/\r\n");
}

TEST(IniFile, ValueCannotAddLines)
{
    IniFile ini;
    // Each CR and each LF becomes one blank, so the CR LF pair leaves two. Otherwise the value
    // would open a section of its own when read back.
    ini.setValue("LinkProp", "Hint", "line\r\n[Evil]\nURL=x");
    EXPECT_FALSE(ini.hasSection("Evil"));
    EXPECT_EQ(ini.value("LinkProp", "Hint"), "line  [Evil] URL=x");
}

TEST(IniFile, SavesWindows1252AndLoadsItBack)
{
    test::TempDir dir;
    IniFile ini;
    ini.setValue("LinkProp", "Hint", "caf\xC3\xA9 \xE2\x82\xAC");
    ASSERT_TRUE(ini.save(dir / "a.zld"));
    EXPECT_EQ(test::readBytes(dir / "a.zld"), "[LinkProp]\r\nHint=caf\xE9 \x80\r\n");

    const IniFile loaded = IniFile::load(dir / "a.zld");
    EXPECT_TRUE(loaded.loaded());
    EXPECT_EQ(loaded.value("LinkProp", "Hint"), "caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_FALSE(IniFile::load(dir / "missing.zld").loaded());
}

TEST(IniFile, BinaryJunkNeitherCrashesNorInventsKeys)
{
    std::string junk;
    for (int i = 0; i < 4096; ++i) {
        // As 7919 is odd, each run of 256 steps meets every byte value once. The 0, which would
        // come first at i = 0, is replaced by 1, so the junk holds no NUL.
        junk.push_back(static_cast<char>((i * 7919) % 256 ? (i * 7919) % 256 : 1));
    }
    const IniFile ini = IniFile::fromText(junk);
    EXPECT_FALSE(ini.value("Beveiliging", "Nieteruit").has_value());
}

} // namespace
} // namespace zoobrix
