/*
 * Checks the status indicator without a window or a real timer. A table gives, for each state, the
 * pictures and effects that setStatus() must return and the indicator must then hold. Two further
 * tests call tick() by hand in place of the timer, to follow the blinking through its six steps
 * and through a change of state in the middle.
 */
#include "browser/statusindicator.h"

#include <gtest/gtest.h>
#include <optional>
#include <string_view>

namespace zoobrix {
namespace {

// One row of the table: the first two fields are the input of setStatus(), the others what must
// come out. The values in the rows are given by position, so the order of the fields must not
// change without the rows.
struct StatusRow
{
    StatusState state;
    bool blockedListEmpty;
    // Image9, Image12, Image13, toegestaan2, verboden2, kapot2, status2
    StatusPictures pictures;
    bool blinking;
    bool sound;
    bool addressBoxes;
    // nullopt means that setStatus() gives no caption at all, which is different from giving an
    // empty one.
    std::optional<std::string_view> reviewCaption;
};

// GoogleTest finds this function by its name and the argument's type and uses it to describe the
// row when a test fails.
void PrintTo(const StatusRow& r, std::ostream* os)
{
    *os << static_cast<int>(r.state) << (r.blockedListEmpty ? " with empty list" : " with blocked addresses");
}

class StatusTableTest : public ::testing::TestWithParam<StatusRow>
{};

// Each row gets a new indicator, so no row depends on the one before. Pictures and blinking are
// checked twice, in the returned effects and in the indicator's own state, because the two must
// agree.
TEST_P(StatusTableTest, ShowsTheRowOfItsState)
{
    const StatusRow& r = GetParam();
    StatusIndicator indicator;
    const StatusEffects e = indicator.setStatus(r.state, r.blockedListEmpty);
    EXPECT_EQ(e.pictures, r.pictures);
    EXPECT_EQ(indicator.pictures(), r.pictures);
    EXPECT_EQ(e.startBlinking, r.blinking);
    EXPECT_EQ(indicator.blinking(), r.blinking);
    EXPECT_EQ(e.playForbiddenSound, r.sound);
    EXPECT_EQ(e.setAddressBoxes, r.addressBoxes);
    EXPECT_EQ(e.reviewCaption, r.reviewCaption);
    EXPECT_EQ(indicator.state(), r.state);
    // Setting a state never counts as a blink, even when it starts the blinking.
    EXPECT_EQ(indicator.blinkCount(), 0);
}

constexpr std::string_view block = "Block active site";
constexpr std::string_view allow = "Allow blocked site";

// The blocked list matters only to the caption: forbidden offers "Block active site" when the list
// is empty and "Allow blocked site" when it is not, while ready offers to block in both cases.
// Loading, broken and forbidden2 give no caption. Only the two forbidden states blink and play the
// sound; broken sets the address boxes as they do, but stays still and silent.
INSTANTIATE_TEST_SUITE_P(Status, StatusTableTest,
                         ::testing::Values(StatusRow{StatusState::ready,
                                                     true,
                                                     {false, false, false, true, false, false, true},
                                                     false,
                                                     false,
                                                     false,
                                                     block},
                                           StatusRow{StatusState::ready,
                                                     false,
                                                     {false, false, false, true, false, false, true},
                                                     false,
                                                     false,
                                                     false,
                                                     block},
                                           StatusRow{StatusState::forbidden,
                                                     true,
                                                     {false, true, false, false, true, false, true},
                                                     true,
                                                     true,
                                                     true,
                                                     block},
                                           StatusRow{StatusState::forbidden,
                                                     false,
                                                     {false, true, false, false, true, false, true},
                                                     true,
                                                     true,
                                                     true,
                                                     allow},
                                           StatusRow{StatusState::loading,
                                                     false,
                                                     {false, false, true, true, false, false, true},
                                                     false,
                                                     false,
                                                     false,
                                                     std::nullopt},
                                           StatusRow{StatusState::broken,
                                                     false,
                                                     {true, false, false, false, false, true, true},
                                                     false,
                                                     false,
                                                     true,
                                                     std::nullopt},
                                           StatusRow{StatusState::forbidden2,
                                                     false,
                                                     {false, true, false, false, true, false, true},
                                                     true,
                                                     true,
                                                     true,
                                                     std::nullopt}));

// Each tick turns the forbidden pictures over: the first hides them, the second shows them, and so
// on. Six is even, so the last tick shows them again and the pictures end as they began.
TEST(StatusIndicator, SixBlinksLeaveThePicturesAsTheyWereAndStop)
{
    StatusIndicator indicator;
    indicator.setStatus(StatusState::forbidden, false);
    // Kept as a copy, to compare with after the pictures have changed.
    const StatusPictures shown = indicator.pictures();

    EXPECT_TRUE(indicator.tick());
    EXPECT_FALSE(indicator.pictures().image12);
    EXPECT_FALSE(indicator.pictures().verboden2);
    EXPECT_TRUE(indicator.pictures().status2); // only the two forbidden pictures blink
    // Ticks 2 to 5 return true, which asks for the timer to go on.
    for (int i = 2; i <= 5; ++i) {
        EXPECT_TRUE(indicator.tick()) << i;
    }
    EXPECT_FALSE(indicator.tick()); // the sixth tick stops the timer
    EXPECT_EQ(indicator.blinkCount(), 6);
    EXPECT_EQ(indicator.pictures(), shown);
    EXPECT_FALSE(indicator.blinking());

    EXPECT_FALSE(indicator.tick()); // a late tick changes nothing
    EXPECT_EQ(indicator.pictures(), shown);
}

TEST(StatusIndicator, NewStateDuringBlinkingRestartsOrStopsIt)
{
    StatusIndicator indicator;
    indicator.setStatus(StatusState::forbidden, true);
    indicator.tick();
    indicator.tick();
    indicator.tick(); // pictures now hidden, count 3

    // The same state set again starts afresh: the hidden pictures are back and the count is 0.
    // Five more ticks can then return true; had the count gone on from 3, the third of them would
    // have been the sixth and returned false.
    indicator.setStatus(StatusState::forbidden, false);
    EXPECT_EQ(indicator.blinkCount(), 0);
    EXPECT_TRUE(indicator.pictures().image12);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(indicator.tick());
    }

    // After five ticks the pictures are hidden and one blink is still due. Ready must cancel it,
    // since a sixth tick would otherwise turn the forbidden pictures on again in a state that does
    // not show them.
    indicator.setStatus(StatusState::ready, false);
    EXPECT_FALSE(indicator.blinking());
    EXPECT_FALSE(indicator.tick());
    EXPECT_FALSE(indicator.pictures().image12);
    EXPECT_FALSE(indicator.pictures().verboden2);
}

} // namespace
} // namespace zoobrix
