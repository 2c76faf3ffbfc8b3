#pragma once

#include "filter/gateservices.h"

#include <optional>
#include <string_view>

namespace zoobrix {

// Which of the indicator's pictures are shown: the child's three pictures at one place on the navigation
// bar (Image9 broken, Image12 forbidden, Image13 loading) and the parents' twins (toegestaan2 allowed,
// verboden2 forbidden, kapot2 broken) with the status label status2.
struct StatusPictures
{
    bool image9 = false;
    bool image12 = false;
    bool image13 = false;
    bool toegestaan2 = false;
    bool verboden2 = false;
    bool kapot2 = false;
    bool status2 = false;

    bool operator==(const StatusPictures&) const = default;
};

// What the window does for one setStatus call.
struct StatusEffects
{
    StatusPictures pictures;
    bool startBlinking = false;      // start the blink timer; otherwise it is stopped
    bool playForbiddenSound = false; // "verboden.wav"
    bool setAddressBoxes = false;    // Edit1 := the current address, then adresedit := Edit1's text
    std::optional<std::string_view> reviewCaption; // the caption of accepteerblokkeer; none: left as it is
};

// The status indicator as data: the pictures of each state, the sound and the blink counter. The window
// shows what this says and runs the blink timer while blinking() holds.
class StatusIndicator
{
public:
    static constexpr int blinkIntervalMs = 200;
    static constexpr int blinkTicks = 6; // six inversions leave the pictures as they were
    static constexpr std::string_view forbiddenSound = "verboden.wav";
    static constexpr std::string_view blockActiveSite = "Block active site";
    static constexpr std::string_view allowBlockedSite = "Allow blocked site";

    // The row of the state table; blockedListEmpty decides the review caption of "forbidden".
    static StatusEffects effectsOf(StatusState state, bool blockedListEmpty);

    // Shows state: takes its pictures, sets the blink counter to 0 and starts or stops blinking.
    StatusEffects setStatus(StatusState state, bool blockedListEmpty);

    // One tick of the blink timer: inverts Image12 and verboden2. Returns whether the timer goes on;
    // after the sixth tick it stops. A tick while not blinking changes nothing.
    bool tick();

    StatusState state() const { return m_state; }
    const StatusPictures& pictures() const { return m_pictures; }
    bool blinking() const { return m_blinking; }
    int blinkCount() const { return m_blinkCount; }

private:
    StatusState m_state = StatusState::ready;
    StatusPictures m_pictures;
    bool m_blinking = false;
    int m_blinkCount = 0;
};

} // namespace zoobrix
