/*
 * Runs repeating timers on GLib's default main loop, with one source id as a timer's whole running
 * state: starting, stopping and interval changes replace or clear it, and the dispatch callback
 * checks after a tick whether its own source goes on.
 */
#include "platform/glibtimersource.h"

#include "platform/handlerguard.h"

#include <algorithm>
#include <glib.h>
#include <limits>
#include <utility>

namespace zoobrix {

namespace {

class GlibTimer final : public RepeatingTimer
{
public:
    GlibTimer(std::chrono::milliseconds interval, std::function<void()> tick)
        : m_interval(interval), m_tick(std::move(tick))
    {}
    ~GlibTimer() override { stop(); }
    GlibTimer(const GlibTimer&) = delete;
    GlibTimer& operator=(const GlibTimer&) = delete;

    void start() override
    {
        // Without this a second start would overwrite the old id, and that source could no longer
        // be removed.
        stop();
        // The cast to guint would wrap a negative interval into a huge one; here -5 and 0 both
        // become 1 ms.
        const auto ms = std::clamp<long long>(m_interval.count(), 1, std::numeric_limits<guint>::max());
        m_source = g_timeout_add(static_cast<guint>(ms), &GlibTimer::fire, this);
    }

    void stop() override
    {
        if (m_source != 0) {
            g_source_remove(m_source);
            m_source = 0;
        }
    }

    bool running() const override { return m_source != 0; }

    void setInterval(std::chrono::milliseconds interval) override
    {
        // An equal interval leaves the countdown alone; a new one restarts it: going from 1000 to
        // 200 ms at 900 ms puts the next tick at about 1100.
        if (interval == m_interval) {
            return;
        }
        m_interval = interval;
        if (running()) {
            start();
        }
    }

    std::chrono::milliseconds interval() const override { return m_interval; }

private:
    static gboolean fire(gpointer data)
    {
        auto* self = static_cast<GlibTimer*>(data);
        // Read before the tick, since a restart inside it overwrites the field.
        const guint source = self->m_source;
        guarded("a timer", [self] { self->m_tick(); });
        // The tick may have stopped the timer or started it anew with another source: this source then
        // ends. (Once stopped, the timer object itself may be gone: it is not touched again then.)
        if (g_main_current_source() != nullptr && g_source_is_destroyed(g_main_current_source())) {
            return G_SOURCE_REMOVE;
        }
        return self->m_source == source ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }

    std::chrono::milliseconds m_interval;
    std::function<void()> m_tick;
    guint m_source = 0;
};

} // namespace

std::unique_ptr<RepeatingTimer> GlibTimerSource::makeTimer(std::chrono::milliseconds interval,
                                                           std::function<void()> tick)
{
    return std::make_unique<GlibTimer>(interval, std::move(tick));
}

} // namespace zoobrix
