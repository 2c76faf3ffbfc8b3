#include "supervision/restartwatchdog.h"
#include "support/tempdir.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zoobrix {
namespace {

// A browser that ends in one of two ways, watched by the real zoobrix-watchdog. The browser is a child
// process of the test that switches the watchdog on; the program the watchdog restarts is a small script
// that writes down the arguments it was started with.
class WatchdogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_restarted = m_root.path() / "restarted.txt";
        m_browser = m_root.path() / "browser.sh";
        std::ofstream(m_browser) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << m_restarted.string()
                                 << ".part'\n"
                                 << "mv '" << m_restarted.string() << ".part' '" << m_restarted.string()
                                 << "'\n";
        std::filesystem::permissions(m_browser, std::filesystem::perms::owner_all);
    }

    // Forks the browser: it starts the watchdog, says so on a pipe, and then either waits to be killed or
    // ends normally.
    pid_t startBrowser(bool endNormally)
    {
        int ready[2];
        if (pipe(ready) != 0) {
            return -1;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            {
                RestartWatchdog watchdog(ZOOBRIX_PROGRAM_FOLDER, m_browser);
                const char answer = watchdog.setWatchdog(true, "Anna Lena") ? '1' : '0';
                [[maybe_unused]] const auto written = write(ready[1], &answer, 1);
                if (!endNormally) {
                    for (;;) {
                        pause();
                    }
                }
            }
            _exit(0);
        }
        close(ready[1]);
        char answer = 0;
        const bool told = read(ready[0], &answer, 1) == 1;
        close(ready[0]);
        EXPECT_TRUE(told && answer == '1') << "the watchdog did not start";
        return pid;
    }

    bool waitForRestart(std::chrono::seconds deadline)
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            if (std::filesystem::exists(m_restarted)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::filesystem::exists(m_restarted);
    }

    std::string restartedWith()
    {
        std::ifstream in(m_restarted);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    test::TempDir m_root;
    std::filesystem::path m_browser;
    std::filesystem::path m_restarted;
};

TEST_F(WatchdogTest, RestartsAKilledBrowserForTheSameUser)
{
    const pid_t browser = startBrowser(false);
    ASSERT_GT(browser, 0);
    ASSERT_EQ(kill(browser, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(browser, &status, 0), browser);
    ASSERT_TRUE(waitForRestart(std::chrono::seconds(20)));
    EXPECT_EQ(restartedWith(), "Anna#&#$#Lena\n");
}

TEST_F(WatchdogTest, LetsABrowserThatEndedNormallyGo)
{
    const pid_t browser = startBrowser(true);
    ASSERT_GT(browser, 0);
    int status = 0;
    ASSERT_EQ(waitpid(browser, &status, 0), browser);
    ASSERT_TRUE(WIFEXITED(status));
    // The watchdog has heard "quit" and is gone; give a wrong restart ample time to show.
    EXPECT_FALSE(waitForRestart(std::chrono::seconds(3)));
}

TEST_F(WatchdogTest, AMissingWatchdogProgramIsReported)
{
    RestartWatchdog watchdog(m_root.path(), m_browser);
    EXPECT_FALSE(watchdog.setWatchdog(true, "Anna"));
    EXPECT_TRUE(watchdog.setWatchdog(false, "Anna"));
}

} // namespace
} // namespace zoobrix
