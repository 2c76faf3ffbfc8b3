/*
 * Keeps the indicator's state as plain data, without touching a widget or a timer. setStatus()
 * takes a fresh row from effectsOf() and remembers its pictures; tick() then inverts two of them
 * until the count is reached. The caller carries out the returned effects and calls tick() at its
 * own interval.
 */
#include "browser/statusindicator.h"

namespace zoobrix {

StatusEffects StatusIndicator::effectsOf(StatusState state, bool blockedListEmpty)
{
    StatusEffects e;
    StatusPictures& p = e.pictures;
    p.status2 = true;
    switch (state) {
    case StatusState::ready:
        p.toegestaan2 = true;
        e.reviewCaption = blockActiveSite;
        break;
    case StatusState::forbidden:
        p.image12 = true;
        p.verboden2 = true;
        e.startBlinking = true;
        e.playForbiddenSound = true;
        e.setAddressBoxes = true;
        e.reviewCaption = blockedListEmpty ? blockActiveSite : allowBlockedSite;
        break;
    case StatusState::loading:
        p.image13 = true;
        p.toegestaan2 = true;
        break;
    case StatusState::broken:
        p.image9 = true;
        p.kapot2 = true;
        e.setAddressBoxes = true;
        break;
    case StatusState::forbidden2:
        p.image12 = true;
        p.verboden2 = true;
        e.startBlinking = true;
        e.playForbiddenSound = true;
        e.setAddressBoxes = true;
        // Unlike forbidden, this state gives no caption, so the last one stays.
        break;
    }
    return e;
}

StatusEffects StatusIndicator::setStatus(StatusState state, bool blockedListEmpty)
{
    StatusEffects e = effectsOf(state, blockedListEmpty);
    m_state = state;
    m_pictures = e.pictures;
    m_blinking = e.startBlinking;
    // A state set in mid-blink gets its full run of ticks.
    m_blinkCount = 0;
    return e;
}

bool StatusIndicator::tick()
{
    if (!m_blinking) {
        return false;
    }
    ++m_blinkCount;
    m_pictures.image12 = !m_pictures.image12;
    m_pictures.verboden2 = !m_pictures.verboden2;
    // The last tick still inverts before it stops: shown at the start, the pictures are hidden
    // after ticks 1, 3 and 5 and shown after 6.
    if (m_blinkCount >= blinkTicks) {
        m_blinking = false;
    }
    return m_blinking;
}

} // namespace zoobrix
