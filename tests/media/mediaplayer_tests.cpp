// The media player against real transfers: an HTTP and an anonymous FTP server on 127.0.0.1, the page and
// the desktop's player as fakes that record what they were asked.

#include "core/programstate.h"
#include "media/mediapage.h"
#include "media/mediaplayer.h"
#include "platform/desktop/systemplayer.h"
#include "profiles/userprofile.h"
#include "support/quiethost.h"
#include "support/tempdir.h"
#include "support/transferservers.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <glib.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Runs the main loop until done() holds or a generous deadline passed; whether done() holds.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = 60s)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    const guint tick = g_timeout_add(
        10, [](gpointer) { return gboolean(G_SOURCE_CONTINUE); }, nullptr);
    while (!done() && std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
    return done();
}

class RecordingPage final : public MediaPage
{
public:
    void setQuickTimeLayout(bool quickTime) override { add(quickTime ? "layout:quicktime" : "layout:other"); }
    void setTitle(const std::string& title) override { add("title:" + title); }
    void showProgress(std::int64_t total) override { add("progress:" + std::to_string(total)); }
    void setProgress(std::int64_t received) override { lastProgress = received; }
    void hideProgress() override { add("hideProgress"); }
    void setBroken(bool broken) override { add(broken ? "broken:1" : "broken:0"); }
    void openFilm(const fs::path& file) override { add("open:" + file.filename().string()); }
    void closeFilm() override { add("close"); }
    void playFilm() override { add("play"); }
    void pauseFilm() override { add("pause"); }
    void rewindFilm() override { add("rewind"); }

    void add(const std::string& call) { calls.push_back(call); }
    bool called(const std::string& call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    Strings calls;
    std::int64_t lastProgress = 0;
};

class RecordingHost final : public test::QuietHost
{
public:
    void showCentrePage(CentrePage page) override { shown = page; }
    bool centrePageShowing(CentrePage page) const override { return shown == page; }
    void setStatus(StatusState state) override { statuses.push_back(state); }

    CentrePage shown = CentrePage::BrowserPage;
    std::vector<StatusState> statuses;
};

class RecordingSystemPlayer final : public SystemPlayer
{
public:
    std::optional<Started> open(const fs::path& file) override
    {
        opened.push_back(file.filename().string() + ":" + test::readBytes(file));
        return Started{4242};
    }
    Strings opened;
};

class MediaPlayerTest : public testing::Test
{
protected:
    MediaPlayerTest()
    {
        fs::create_directories(m_video);
        auto systemPlayer = std::make_unique<RecordingSystemPlayer>();
        m_system = systemPlayer.get();
        m_player = std::make_unique<MediaPlayer>(m_state, m_profile, m_video, std::move(systemPlayer));
        Transfer::Options direct;
        direct.httpProxy = ""; // the environment's, which the test empties
        m_player->setTransferOptions(direct);
        m_player->attachPage(m_page, m_host);
        m_player->setPlayerStarted(
            [this](int pid, bool UserProfile::*profileSwitch) { started.emplace_back(pid, profileSwitch); });
    }

    void SetUp() override
    {
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "ftp_proxy"}) {
            unsetenv(name);
        }
        setenv("no_proxy", "127.0.0.1", 1);
        ASSERT_TRUE(m_servers.ready()) << m_servers.output();
    }

    // The status the page ends at once the player is done with an address.
    bool waitForStatus(StatusState state)
    {
        return runUntil([&] {
            return !m_host.statuses.empty() && m_host.statuses.back() == state && !m_player->fetching();
        });
    }

    Strings videoFiles() const
    {
        Strings names;
        for (const auto& entry : fs::directory_iterator(m_video)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir m_dir;
    test::TransferServers m_servers{ZOOBRIX_SYSTEM_PYTHON, ZOOBRIX_TRANSFER_SERVER, m_dir / "servers"};
    fs::path m_video = m_dir / "video";
    ProgramState m_state;
    UserProfile m_profile;
    RecordingPage m_page;
    RecordingHost m_host;
    RecordingSystemPlayer* m_system = nullptr;
    std::unique_ptr<MediaPlayer> m_player;
    std::vector<std::pair<int, bool UserProfile::*>> started;
};

// A film is fetched once, with its progress, then played; the second time it plays from the video folder
// at once, without a transfer.
TEST_F(MediaPlayerTest, AFilmIsFetchedOnceAndPlayedFromTheFolderAfterwards)
{
    const std::string address = m_servers.http("/file/30000");
    m_player->playMediaOnPage(address, MediaKind::avi);
    EXPECT_EQ(m_host.shown, CentrePage::video);
    ASSERT_TRUE(waitForStatus(StatusState::ready));
    EXPECT_EQ(m_host.statuses, (std::vector{StatusState::ready, StatusState::loading, StatusState::ready}));
    EXPECT_EQ(m_page.calls, (Strings{"title:", "broken:0", "layout:other", "title:30000", "progress:30000",
                                     "hideProgress", "broken:0", "close", "open:30000", "play"}));
    EXPECT_EQ(m_page.lastProgress, 30000);
    EXPECT_EQ(videoFiles(), Strings{"30000"});
    EXPECT_EQ(m_player->currentMediaFile(), m_video / "30000");
    const auto written = fs::last_write_time(m_video / "30000");

    m_page.calls.clear();
    m_host.statuses.clear();
    m_player->playMediaOnPage(address, MediaKind::avi);
    // Nothing to wait for: no transfer, no progress, no loading.
    EXPECT_FALSE(m_player->fetching());
    EXPECT_EQ(m_host.statuses, (std::vector{StatusState::ready, StatusState::ready}));
    EXPECT_EQ(m_page.calls, (Strings{"title:", "broken:0", "layout:other", "title:30000", "broken:0", "close",
                                     "open:30000", "play"}));
    EXPECT_EQ(fs::last_write_time(m_video / "30000"), written);
}

TEST_F(MediaPlayerTest, AFilmOverFtpShowsItsSizeAndArrivesWhole)
{
    test::writeBytes(m_servers.ftpRoot() / "Films" / "Dier Film.MOV", std::string(50000, 'f'));
    m_player->playMediaOnPage(m_servers.ftp("/Films/Dier%20Film.MOV"), MediaKind::mov);
    ASSERT_TRUE(waitForStatus(StatusState::ready));
    EXPECT_TRUE(m_page.called("layout:quicktime"));
    EXPECT_TRUE(m_page.called("title:dier film.mov"));
    EXPECT_TRUE(m_page.called("progress:50000"));
    EXPECT_EQ(test::readBytes(m_video / "dier film.mov"), std::string(50000, 'f'));
    // A QuickTime film is opened as it is, without a fresh graph.
    EXPECT_EQ(std::vector(m_page.calls.end() - 2, m_page.calls.end()),
              (Strings{"open:dier film.mov", "play"}));
    EXPECT_TRUE(m_player->isQuickTimeMedia());
}

// A failed transfer leaves the status at broken, plays nothing and keeps no file that could later be
// taken for the film.
TEST_F(MediaPlayerTest, AFailedTransferIsBrokenAndLeavesNoFile)
{
    for (const std::string path : {"/missing.avi", "/drop/100000"}) {
        SCOPED_TRACE(path);
        m_page.calls.clear();
        m_host.statuses.clear();
        m_player->playMediaOnPage(m_servers.http(path), MediaKind::avi);
        ASSERT_TRUE(waitForStatus(StatusState::broken));
        EXPECT_FALSE(m_page.called("play"));
        EXPECT_TRUE(videoFiles().empty());
    }
    m_player->playMediaOnPage(m_servers.ftp("/nothing-here.avi"), MediaKind::avi);
    ASSERT_TRUE(waitForStatus(StatusState::broken));
    EXPECT_TRUE(videoFiles().empty());
}

TEST_F(MediaPlayerTest, ANameThatWouldLeaveTheFolderIsNeverFetched)
{
    m_player->playMediaOnPage(m_servers.http("/films/%2e%2e"), MediaKind::avi);
    EXPECT_FALSE(m_player->fetching());
    EXPECT_EQ(m_host.statuses.back(), StatusState::broken);
    EXPECT_TRUE(videoFiles().empty());
    EXPECT_TRUE(fs::is_empty(m_dir / "servers" / "ftp"));
}

// Going elsewhere while a film is fetched ends the transfer at once: its partial file goes and nothing
// plays, even when the page is shown again.
TEST_F(MediaPlayerTest, AbandoningAFetchDeletesThePartialFile)
{
    m_player->playMediaOnPage(m_servers.http("/slow/4000000"), MediaKind::avi);
    ASSERT_TRUE(runUntil([&] { return m_page.lastProgress > 0; }));
    ASSERT_FALSE(videoFiles().empty()); // the partial file
    m_player->abandonMediaTransfer();
    EXPECT_TRUE(m_state.mediaTransferAbandoned);
    EXPECT_FALSE(m_player->fetching());
    EXPECT_TRUE(videoFiles().empty());
    runUntil([] { return false; }, 300ms); // nothing arrives later
    EXPECT_FALSE(m_page.called("play"));
    EXPECT_TRUE(videoFiles().empty());
}

// A newer film replaces one still being fetched.
TEST_F(MediaPlayerTest, ANewFilmReplacesOneBeingFetched)
{
    m_player->playMediaOnPage(m_servers.http("/slow/4000000"), MediaKind::avi);
    ASSERT_TRUE(runUntil([&] { return m_page.lastProgress > 0; }));
    m_player->playMediaOnPage(m_servers.http("/file/1000"), MediaKind::avi);
    ASSERT_TRUE(waitForStatus(StatusState::ready));
    EXPECT_EQ(videoFiles(), Strings{"1000"});
    EXPECT_EQ(m_page.calls.back(), "play");
}

// A film fetched while the child went to another page is kept but not played.
TEST_F(MediaPlayerTest, AFilmFetchedWhileAnotherPageShowsIsKeptButNotPlayed)
{
    m_player->playMediaOnPage(m_servers.http("/file/2000"), MediaKind::avi);
    m_host.shown = CentrePage::BrowserPage;
    ASSERT_TRUE(waitForStatus(StatusState::ready));
    EXPECT_FALSE(m_page.called("play"));
    EXPECT_EQ(videoFiles(), Strings{"2000"});
}

// A small descriptor goes to the desktop's player as "temp." and its extension, every time fetched anew,
// and the player started is reported with the switch that allowed it.
TEST_F(MediaPlayerTest, ADescriptorIsFetchedAsTempAndOpenedByTheDesktopsPlayer)
{
    m_profile.ToonWindowsMedia = true;
    const MediaProbe probe{"video/x-ms-asf", true};
    EXPECT_EQ(m_player->handleMediaAddress(m_servers.http("/file/150"), probe), MediaOutcome::handled);
    ASSERT_TRUE(runUntil([&] { return !m_system->opened.empty(); }));
    EXPECT_EQ(m_system->opened.front().substr(0, 9), "temp.asx:");
    EXPECT_EQ(m_system->opened.front().size(), 9U + 150U);
    ASSERT_EQ(started.size(), 1U);
    EXPECT_EQ(started.front().first, 4242);
    EXPECT_EQ(started.front().second, &UserProfile::ToonWindowsMedia);
    EXPECT_EQ(m_host.statuses.back(), StatusState::ready);

    EXPECT_EQ(m_player->handleMediaAddress(m_servers.http("/file/120"), probe), MediaOutcome::handled);
    ASSERT_TRUE(runUntil([&] { return m_system->opened.size() == 2; }));
    EXPECT_EQ(m_system->opened.back().size(), 9U + 120U);
    EXPECT_EQ(videoFiles(), Strings{"temp.asx"});
}

TEST_F(MediaPlayerTest, AnAbandonedDescriptorIsNeitherKeptNorOpened)
{
    m_profile.ToonQuickTime = true;
    m_player->handleMediaAddress(m_servers.http("/slow/400000"), MediaProbe{"video/quicktime", true});
    m_player->abandonMediaTransfer();
    runUntil([] { return false; }, 300ms);
    EXPECT_TRUE(m_system->opened.empty());
    EXPECT_TRUE(videoFiles().empty());
}

// The probe asks the server for the headers alone; abandoning it answers that it was abandoned.
TEST_F(MediaPlayerTest, ProbesReadTheServersAnswer)
{
    struct Case
    {
        std::string address;
        std::string type;
        bool small;
    };
    for (const Case& c :
         {Case{m_servers.http("/final"), "video/quicktime", true},
          Case{m_servers.http("/file/5000"), "video/mpeg", false},
          Case{m_servers.http("/nolength"), "video/x-ms-asf", true},
          Case{m_servers.http("/badlength"), "video/x-ms-asf", true},
          Case{m_servers.http("/missing.wmv"), "", false}, Case{m_servers.ftp("/clip.avi"), "", false}}) {
        SCOPED_TRACE(c.address);
        std::optional<std::optional<MediaProbe>> answer;
        m_player->probeMedia(c.address, [&](const std::optional<MediaProbe>& probe) { answer = probe; });
        ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
        ASSERT_TRUE(answer->has_value());
        EXPECT_EQ((*answer)->contentType, c.type);
        EXPECT_EQ((*answer)->small, c.small);
    }

    std::optional<std::optional<MediaProbe>> answer;
    m_player->probeMedia(m_servers.http("/slow/1000000"),
                         [&](const std::optional<MediaProbe>& probe) { answer = probe; });
    m_player->abandonMediaTransfer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
}

// The buttons: Stop unloads a film that is not QuickTime, and Play loads it again from its start; so does
// the end of the film. A QuickTime film is taken back to its start instead.
TEST_F(MediaPlayerTest, ButtonsAndTheEndOfAFilm)
{
    test::writeBytes(m_video / "clip.avi", "film");
    m_player->playMediaOnPage("http://kids.example/clip.avi", MediaKind::avi);
    m_page.calls.clear();
    m_player->filmEnded();
    m_player->playClicked();
    m_player->pauseClicked();
    m_player->stopClicked();
    m_player->playClicked();
    EXPECT_EQ(m_page.calls, (Strings{"close", "open:clip.avi", "play", "pause", "pause", "close",
                                     "open:clip.avi", "play"}));

    test::writeBytes(m_video / "clip.mov", "film");
    m_player->playMediaOnPage("http://kids.example/clip.mov", MediaKind::mov);
    m_page.calls.clear();
    m_player->filmEnded();
    m_player->playClicked();
    m_player->stopClicked();
    m_player->stopMediaPlayback();
    EXPECT_EQ(m_page.calls,
              (Strings{"rewind", "play", "pause", "rewind", "pause", "rewind", "hideProgress"}));
}

TEST_F(MediaPlayerTest, AFilmThatCannotBePlayedShowsTheBrokenPicture)
{
    test::writeBytes(m_video / "clip.avi", "not a film");
    m_player->playMediaOnPage("http://kids.example/clip.avi", MediaKind::avi);
    m_player->filmFailed();
    EXPECT_EQ(m_page.calls.back(), "broken:1");
    EXPECT_EQ(m_host.statuses.back(), StatusState::ready);
}

} // namespace
} // namespace zoobrix
