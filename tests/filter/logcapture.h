#pragma once

#include <glib.h>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix::test {

// Catches what the program logs under its domain ("Zoobrix") while it lives, from any thread; the lines
// caught reach no terminal. The handler is removed again at its end.
class LogCapture
{
public:
    struct Line
    {
        GLogLevelFlags level;
        std::string message;
    };

    LogCapture()
        : m_handler(g_log_set_handler(
              "Zoobrix",
              static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
              &LogCapture::caught, this))
    {}
    ~LogCapture() { g_log_remove_handler("Zoobrix", m_handler); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Whether a warning was logged whose message holds every one of parts.
    bool warned(std::initializer_list<std::string_view> parts) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const Line& line : m_lines) {
            if ((line.level & G_LOG_LEVEL_WARNING) == 0) {
                continue;
            }
            bool all = true;
            for (const std::string_view part : parts) {
                all = all && line.message.find(part) != std::string::npos;
            }
            if (all) {
                return true;
            }
        }
        return false;
    }
    std::vector<Line> lines() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    static void caught(const gchar*, GLogLevelFlags level, const gchar* message, gpointer self)
    {
        auto* capture = static_cast<LogCapture*>(self);
        const std::lock_guard<std::mutex> lock(capture->m_mutex);
        capture->m_lines.push_back(Line{level, message ? message : ""});
    }

    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    guint m_handler;
};

} // namespace zoobrix::test
