/*
 * Walks one of two figures a pixel per timer tick and swaps them at the strip's ends. Starting the
 * clock sets the timer going; each tick reads the minutes and the strip width anew, and when both
 * are usable it sets the next interval, moves the visible figure and hands the places to the view.
 * Listeners hear of starts, stops and pauses, not of ticks.
 */
#include "supervision/switchclock.h"

#include "supervision/minutestext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zoobrix {

namespace {

bool blank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

} // namespace

SwitchClock::SwitchClock(TimerSource& timers, std::function<std::string()> minutesText)
    : m_timer(timers.makeTimer(std::chrono::milliseconds(firstInterval), [this] { tick(); })),
      m_minutesText(std::move(minutesText))
{}

SwitchClock::~SwitchClock() = default;

void SwitchClock::setView(View* view)
{
    m_view = view;
    if (m_view != nullptr) {
        // The left-walking figure starts at a place that depends on the strip's width, so a new
        // view needs it worked out again.
        m_left = endPosition();
        m_view->showStrip(m_stripVisible);
        show();
    }
}

void SwitchClock::addListener(std::function<void()> listener)
{
    m_listeners.push_back(std::move(listener));
}

int SwitchClock::endPosition() const
{
    return (m_view != nullptr ? m_view->stripWidth() : 0) - endMargin;
}

bool SwitchClock::start(const std::string& fieldText)
{
    // Only a blank text is refused here. Whether it is a number shows at the first tick, which
    // reads m_minutesText and not this argument.
    if (blank(fieldText)) {
        return false;
    }
    applyProfile(true);
    return true;
}

void SwitchClock::applyProfile(bool on)
{
    if (!on) {
        stop();
        return;
    }
    showStrip(true);
    m_timer->start();
    m_right = rightStart;
    m_left = endPosition();
    show();
    changed();
}

void SwitchClock::stop()
{
    showStrip(false);
    m_timer->stop();
    changed();
}

void SwitchClock::figureClicked()
{
    // Unlike stop(), a pause leaves the strip showing and the places as they are.
    if (m_timer->running()) {
        m_timer->stop();
    } else {
        m_timer->start();
    }
    changed();
}

void SwitchClock::figureDoubleClicked(Figure figure)
{
    if (figure == Figure::rightWalking) {
        m_right = 0;
    } else {
        m_left = endPosition();
    }
    show();
}

void SwitchClock::tick()
{
    // 1. The minutes and the strip must make a walk.
    const std::optional<double> minutes = MinutesText::decimal(m_minutesText());
    const int end = endPosition();
    // The test on end also keeps the division below from a zero divisor: a strip 50 pixels wide
    // gives end 0.
    if (!minutes || end <= 0) {
        showStrip(false);
        return;
    }
    // 2. One walk from end to end takes the minutes.
    const double ms = std::floor(*minutes * 60.0 * 1000.0 / end);
    const double clamped = std::clamp(ms, 1.0, static_cast<double>(std::numeric_limits<int>::max()));
    m_timer->setInterval(std::chrono::milliseconds(static_cast<long long>(clamped)));

    bool whistle = false;
    if (m_visible == Figure::rightWalking) {
        // 3.
        if (m_right < end) {
            ++m_right;
        } else {
            // The turning tick only swaps the figures; the one that arrived goes back to its own
            // start, ready for its next walk.
            m_visible = Figure::leftWalking;
            m_right = 0;
            whistle = true;
        }
    } else if (m_left < 1) {
        // 4.
        m_visible = Figure::rightWalking;
        m_left = end;
        whistle = true;
    } else {
        --m_left;
    }
    show();
    if (whistle && m_view != nullptr) {
        m_view->whistle();
    }
}

void SwitchClock::showStrip(bool visible)
{
    m_stripVisible = visible;
    if (m_view != nullptr) {
        m_view->showStrip(visible);
    }
}

void SwitchClock::show()
{
    if (m_view != nullptr) {
        m_view->placeFigures(m_visible, m_right, m_left);
    }
}

void SwitchClock::changed()
{
    for (const auto& listener : m_listeners) {
        listener();
    }
}

} // namespace zoobrix
