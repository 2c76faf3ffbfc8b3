/*
 * Turns a number of minutes into a bar of fullPosition steps and reports when it is full. start
 * sets the timer's interval from the minutes, each tick moves m_position one step, and the last
 * step stops the timer and makes timeIsUp true until start or stop puts the position back to 0.
 * The state is kept here, so the clock also runs without a view.
 */
#include "supervision/browsingclock.h"

#include "supervision/minutestext.h"

#include <utility>

namespace zoobrix {

BrowsingClock::BrowsingClock(TimerSource& timers)
    : m_timer(timers.makeTimer(std::chrono::milliseconds(msPerMinuteStep), [this] { tick(); }))
{}

BrowsingClock::~BrowsingClock() = default;

void BrowsingClock::setView(View* view)
{
    // A view attached late is brought up to date at once; null detaches it.
    m_view = view;
    if (m_view != nullptr) {
        m_view->showTimeBar(m_barVisible);
        m_view->setTimeBarPosition(m_position);
    }
}

void BrowsingClock::addListener(std::function<void()> listener)
{
    m_listeners.push_back(std::move(listener));
}

BrowsingClock::StartResult BrowsingClock::start(const std::string& minutesText)
{
    const MinutesText::WholeReading minutes = MinutesText::whole(minutesText);
    if (minutes.kind == MinutesText::Whole::empty) {
        return StartResult::emptyMinutes;
    }
    if (minutes.kind != MinutesText::Whole::valid) {
        return StartResult::notWholeNumber;
    }
    m_timer->stop();
    // For 15 minutes a step lasts 15 × 60 = 900 ms, and 1000 steps make 900 seconds. The widening
    // to long long comes before the multiplication.
    m_timer->setInterval(
        std::chrono::milliseconds(static_cast<long long>(minutes.minutes) * msPerMinuteStep));
    m_timer->start();
    m_position = 0;
    m_barVisible = true;
    if (m_view != nullptr) {
        m_view->setTimeBarPosition(0);
        m_view->showTimeBar(true);
        // This is how a "Time's up!" page is left.
        m_view->showBrowserPage();
    }
    changed();
    return StartResult::started;
}

void BrowsingClock::stop()
{
    m_timer->stop();
    m_position = 0;
    m_barVisible = false;
    if (m_view != nullptr) {
        m_view->showTimeBar(false);
        m_view->setTimeBarPosition(0);
    }
    changed();
}

void BrowsingClock::tick()
{
    // A tick after the run-out must not move the position on, since timeIsUp tests for equality.
    if (m_position >= fullPosition) {
        m_timer->stop();
        return;
    }
    ++m_position;
    if (m_view != nullptr) {
        m_view->setTimeBarPosition(m_position);
    }
    if (m_position == fullPosition) {
        m_timer->stop();
        if (m_view != nullptr) {
            m_view->showTimeUpPage();
        }
        // Listeners hear of the run-out, not of the single steps.
        changed();
    }
}

void BrowsingClock::changed()
{
    for (const auto& listener : m_listeners) {
        listener();
    }
}

} // namespace zoobrix
