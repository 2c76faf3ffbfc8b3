// The parents' menu behind its password, end to end on the real program with a locked-down desktop.

#include "glimmerwicktest.h"

#include <charconv>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;

// The password "Mama zegt Ja" as the password file holds it: PBKDF2-HMAC-SHA256 with 1000 iterations and
// the salt 00 01 ... 0F, worked out with Python's hashlib.
constexpr const char* passwordLine =
    "$pbkdf2-sha256$i=1000$AAECAwQFBgcICQoLDA0ODw$ywzuffoGEqS9Fte3CYBnqqgB7YrJ3sLTcAgYE476qLw";

class ParentsMenuEndToEnd : public GlimmerwickTest
{
protected:
    void writeMoreData() override
    {
        writeBytes(dataFolder() / "temp0201.zwr", std::string(passwordLine) + "\r\n");
    }

    // The place of a menu bar entry's label, as the program traced it when it laid the bar out.
    std::optional<int> entryLeft(std::string_view label) const
    {
        const std::string output = programOutput();
        const std::string marker = std::string(label) + " at ";
        const std::size_t at = output.find(marker, output.find("the parents' menu bar:"));
        if (at == std::string::npos) {
            return std::nullopt;
        }
        const char* begin = output.data() + at + marker.size();
        int left = 0;
        const auto [end, ec] = std::from_chars(begin, output.data() + output.size(), left);
        return ec == std::errc() && end != begin ? std::optional<int>(left) : std::nullopt;
    }

    // Answers the message box that is showing.
    void answerMessage()
    {
        ASSERT_TRUE(focusWindow("^Zoobrix$"));
        ASSERT_TRUE(pressKey("Return"));
    }
};

TEST_F(ParentsMenuEndToEnd, WrongPasswordRefusedRightOneOpensTheMenuAndExitEndsDespiteTheLockdown)
{
    const Rules rules{.whitelist = false, .blacklist = true, .blockDocuments = true, .lockDown = true};
    ASSERT_NO_FATAL_FAILURE(startProgram(rules, {}));
    ASSERT_TRUE(waitForOutput("the parents' menu bar:"));

    // The menu is locked ("Blokmenu" is on by default): the parents' button asks for the password.
    ASSERT_TRUE(clickParentsButton());
    ASSERT_TRUE(focusWindow("^Unlock menu\\?$"));
    ASSERT_TRUE(typeText("mama zegt ja") && pressKey("Return"));
    EXPECT_TRUE(waitForOutput("Unlock menu?: \"      Wrong password!      \""));
    ASSERT_NO_FATAL_FAILURE(answerMessage());
    EXPECT_EQ(programOutput().find("the parents' menu bar is shown"), std::string::npos);

    // The field kept the wrong text: it is typed over.
    ASSERT_TRUE(focusWindow("^Unlock menu\\?$"));
    ASSERT_TRUE(pressKey("ctrl+a") && typeText("Mama zegt Ja") && pressKey("Return"));
    ASSERT_TRUE(waitForOutput("the parents' menu bar is shown"));
    EXPECT_EQ(programOutput().find("Wrong password!", programOutput().find("the parents' menu bar is shown")),
              std::string::npos);

    // The bar's Exit ends the program, although "Nieteruit" refuses every other way of closing it.
    const std::optional<int> exitLeft = entryLeft("Exit Zoobrix");
    ASSERT_TRUE(exitLeft);
    ASSERT_TRUE(waitForOutput("the parents' menu bar is drawn"));
    ASSERT_TRUE(clickScreen(*exitLeft + 12, 12));
    const std::optional<int> status = waitForEnd(15s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
}

} // namespace
} // namespace zoobrix::test
