/*
 * Checks what the program's log functions hand to GLib. A writer function takes the place of
 * GLib's own output: each log call ends in keep, which appends the level, domain and message to
 * the list behind logged(), and the tests read that list. The fixture installs the writer for the
 * whole suite and empties the list before each test.
 */
#include "base/log.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

struct Logged
{
    GLogLevelFlags level;
    std::string domain;
    std::string message;
};

std::vector<Logged>& logged()
{
    static std::vector<Logged> lines;
    return lines;
}

GLogWriterOutput keep(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer)
{
    // The level may carry flag bits such as the fatal flag; the mask leaves the bare level, which
    // the tests compare for equality.
    Logged line{static_cast<GLogLevelFlags>(level & G_LOG_LEVEL_MASK), {}, {}};
    for (gsize i = 0; i < count; ++i) {
        const std::string key = fields[i].key;
        const auto* value = static_cast<const char*>(fields[i].value);
        // A negative length marks a NUL-terminated string; otherwise the value is exactly that
        // many bytes and need not end in a NUL.
        const std::string text = fields[i].length < 0
                                     ? std::string(value)
                                     : std::string(value, static_cast<std::size_t>(fields[i].length));
        if (key == "GLIB_DOMAIN") {
            line.domain = text;
        } else if (key == "MESSAGE") {
            line.message = text;
        }
    }
    logged().push_back(line);
    return G_LOG_WRITER_HANDLED;
}

class Log : public ::testing::Test
{
protected:
    // GLib lets a program set the writer function only once, so this can't move into SetUp, which
    // runs for each test.
    static void SetUpTestSuite() { g_log_set_writer_func(&keep, nullptr, nullptr); }
    void SetUp() override { logged().clear(); }

    static Logged only()
    {
        // A function that returns a value can't use ASSERT, so the next line guards front()
        // against an empty list.
        EXPECT_EQ(logged().size(), 1u);
        return logged().empty() ? Logged{} : logged().front();
    }
};

TEST_F(Log, WarningsAreWarningsOfTheProgramsDomain)
{
    logWarning("the profile %s could not be written: %d", "Anna.usr", 28);
    const Logged line = only();
    EXPECT_EQ(line.level, G_LOG_LEVEL_WARNING);
    EXPECT_EQ(line.domain, "Zoobrix");
    EXPECT_EQ(line.message, "the profile Anna.usr could not be written: 28");
}

TEST_F(Log, TracesAreDebugMessagesOfTheProgramsDomain)
{
    logDebug("view: load asked for %s", "http://a.example/");
    const Logged line = only();
    EXPECT_EQ(line.level, G_LOG_LEVEL_DEBUG);
    EXPECT_EQ(line.domain, "Zoobrix");
    EXPECT_EQ(line.message, "view: load asked for http://a.example/");
}

TEST_F(Log, AFailedHandlerIsAWarningThatNamesWhereAndWhat)
{
    try {
        throw std::runtime_error("disk full");
    } catch (...) {
        logHandlerFailure("saving the lists");
    }
    try {
        // An int is no std::exception and has no text to quote, and the null place below gives no
        // name, so the message is the general one.
        throw 42;
    } catch (...) {
        logHandlerFailure(nullptr);
    }
    ASSERT_EQ(logged().size(), 2u);
    EXPECT_EQ(logged()[0].level, G_LOG_LEVEL_WARNING);
    EXPECT_EQ(logged()[0].domain, "Zoobrix");
    EXPECT_EQ(logged()[0].message, "saving the lists ended on an error: disk full");
    EXPECT_EQ(logged()[1].level, G_LOG_LEVEL_WARNING);
    EXPECT_EQ(logged()[1].message, "a handler ended on an error");
}

} // namespace
} // namespace zoobrix
