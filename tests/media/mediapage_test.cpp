// Real films on the real media page: an .avi and a .wmv made by GStreamer for the test, fetched from an
// FTP server on 127.0.0.1 and played headless on the virtual display, to their end and again from the
// start.

#include "browser/gtkenvironment.h"
#include "core/programstate.h"
#include "media/mediapagepart.h"
#include "media/mediaplayer.h"
#include "platform/desktop/systemplayer.h"
#include "platform/desktop/uiwidget.h"
#include "profiles/userprofile.h"
#include "support/quiethost.h"
#include "support/tempdir.h"
#include "support/transferservers.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <gtkmm/builder.h>
#include <gtkmm/button.h>
#include <gtkmm/picture.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>
#include <string>

// Declared by hand with C linkage. It has to run before any widget is built, because the fixture
// reads its form from a resource path and not from a file on disk.
extern "C" void zoobrix_browser_register_resource(void);

namespace zoobrix {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Switches the real stack instead of recording calls, so what the tests read back as the visible
// page is the state of the widget itself.
class PageHost final : public test::QuietHost
{
public:
    explicit PageHost(Gtk::Stack& pages) : m_pages(pages) {}
    void showCentrePage(CentrePage page) override
    {
        // Every page other than the video page maps to the one "BrowserPage" child.
        m_pages.set_visible_child(page == CentrePage::video ? "video" : "BrowserPage");
    }
    bool centrePageShowing(CentrePage page) const override
    {
        return page == CentrePage::video && m_pages.get_visible_child_name() == "video";
    }
    void setStatus(StatusState state) override { status = state; }

    // Holds only the latest state, so a state that was passed through on the way cannot be seen
    // here.
    StatusState status = StatusState::ready;

private:
    // Not owned: the stack comes from the fixture's builder and must outlive this host.
    Gtk::Stack& m_pages;
};

class MediaPageTest : public testing::Test
{
protected:
    // Runs once for each test suite, not once per program. FilmKindTest is a suite of its own
    // beside MediaPageTest, so the films are made afresh for both, through the one shared s_films
    // pointer.
    static void SetUpTestSuite()
    {
        s_films = new test::TempDir;
        // Two seconds of a test picture at 10 frames a second, in the two containers the page must play.
        const std::string size = "video/x-raw,width=160,height=120,framerate=10/1";
        const std::string avi =
            "gst-launch-1.0 -q videotestsrc num-buffers=20 ! " + size +
            " ! jpegenc ! avimux ! filesink location=" + (s_films->path() / "clip.avi").string();
        const std::string wmv =
            "gst-launch-1.0 -q videotestsrc num-buffers=20 ! " + size +
            " ! avenc_wmv2 ! asfmux ! filesink location=" + (s_films->path() / "clip.wmv").string();
        ASSERT_EQ(std::system(avi.c_str()), 0);
        ASSERT_EQ(std::system(wmv.c_str()), 0);
    }
    static void TearDownTestSuite()
    {
        delete s_films;
        s_films = nullptr;
    }

    MediaPageTest()
    {
        // A fixture object is built for each test, but the function-local static runs the
        // registration only on the first.
        static const bool registered = [] {
            zoobrix_browser_register_resource();
            return true;
        }();
        EXPECT_TRUE(registered);
        m_builder = Gtk::Builder::create_from_resource("/org/zoobrix/browser/tform1.ui");
        m_window = &uiWidget<Gtk::Window>(m_builder, "TForm1");
        m_pages = &uiWidget<Gtk::Stack>(m_builder, "PageControl1");
        m_host = std::make_unique<PageHost>(*m_pages);
        // The null stands in the place of the desktop's player: the tests here play films on the
        // page only.
        m_player = std::make_unique<MediaPlayer>(m_state, m_profile, m_video, nullptr);
        m_part = std::make_unique<MediaPagePart>(m_builder, *m_host, *m_player);
        fs::create_directories(m_video);
        m_window->present();
    }
    // The part goes first, while the widgets it was built on still exist. The window needs an
    // explicit destroy because GTK itself holds on to toplevel windows, so dropping the builder
    // would not close it.
    ~MediaPageTest() override
    {
        m_part.reset();
        m_window->destroy();
    }

    void SetUp() override
    {
        // The checks stand here and not in the constructor because the ASSERT macros return from
        // the function, which a constructor does not allow.
        ASSERT_NE(s_films, nullptr);
        ASSERT_TRUE(m_servers.ready()) << m_servers.output();
        for (const char* name : {"clip.avi", "clip.wmv"}) {
            fs::copy_file(s_films->path() / name, m_servers.ftpRoot() / name);
        }
    }

    // Plays a film on the page until it ended; the film's duration in microseconds (0 when it did not
    // play to its end).
    gint64 playsToItsEnd()
    {
        if (!test::runUntil([&] { return m_part->film() && m_part->film()->get_playing(); }, 60s)) {
            return 0;
        }
        // Keeps a reference of its own, so the error, the video flag and the duration can still be
        // read after the part has let go of the film.
        const Glib::RefPtr<Gtk::MediaFile> film = m_part->film();
        // At the end the player unloads a film that is not QuickTime: Play loads it afresh.
        if (!test::runUntil([&] { return m_part->film() != film || film->get_ended(); }, 60s)) {
            return 0;
        }
        EXPECT_FALSE(film->get_error()) << film->get_error().what();
        EXPECT_TRUE(film->has_video());
        return film->get_ended() || m_part->film() != film ? film->get_duration() : 0;
    }

    inline static test::TempDir* s_films = nullptr;
    test::TempDir m_dir;
    // Initialised from m_dir, as m_servers is, so both must stay declared after it. Being
    // destroyed in reverse order, they are also gone before the folder is removed.
    fs::path m_video = m_dir / "video";
    test::TransferServers m_servers{ZOOBRIX_SYSTEM_PYTHON, ZOOBRIX_TRANSFER_SERVER, m_dir / "servers"};
    ProgramState m_state;
    UserProfile m_profile;
    Glib::RefPtr<Gtk::Builder> m_builder;
    Gtk::Window* m_window = nullptr;
    Gtk::Stack* m_pages = nullptr;
    std::unique_ptr<PageHost> m_host;
    std::unique_ptr<MediaPlayer> m_player;
    std::unique_ptr<MediaPagePart> m_part;
};

class FilmKindTest : public MediaPageTest, public testing::WithParamInterface<const char*>
{};

TEST_P(FilmKindTest, PlaysToItsEndAndAgainFromTheStart)
{
    const std::string name = GetParam();
    // Both films are asked for as avi, the .wmv too; only the address differs between the two
    // runs.
    m_player->playMediaOnPage(m_servers.ftp("/" + name), MediaKind::avi);
    EXPECT_EQ(m_pages->get_visible_child_name(), "video");
    const gint64 duration = playsToItsEnd();
    // 20 frames at 10 a second last 2,000,000 microseconds, so the bound leaves half a second of
    // slack. The 0 that stands for a film that never started or never ended fails here as well.
    EXPECT_GT(duration, 1'500'000) << "the film did not play to its end";
    EXPECT_EQ(m_host->status, StatusState::ready);
    EXPECT_TRUE(fs::exists(m_dir / "video" / name));
    EXPECT_TRUE(uiWidget<Gtk::Picture>(m_builder, "MediaPlayer1").get_visible());
    EXPECT_FALSE(uiWidget<Gtk::Picture>(m_builder, "BrokenFilm").get_visible());

    // Play, after the end: the film again from its start.
    uiWidget<Gtk::Button>(m_builder, "PlayButton").activate();
    // The film may have been unloaded at its end, so film() can be empty until Play has loaded it
    // again.
    ASSERT_TRUE(test::runUntil([&] { return bool(m_part->film()); }, 10s));
    // Read before waiting for the end: a position under half a second shows that the film began
    // again and did not resume near its end.
    EXPECT_LT(m_part->film()->get_timestamp(), 500'000);
    EXPECT_GT(playsToItsEnd(), 1'500'000) << "the film did not play again";
}

INSTANTIATE_TEST_SUITE_P(Films, FilmKindTest, testing::Values("clip.avi", "clip.wmv"));

TEST_F(MediaPageTest, AFileThatIsNoFilmShowsTheBrokenPicture)
{
    // The file exists and transfers normally, so the failure can only come from opening it as a
    // film, not from the fetch.
    test::writeBytes(m_servers.ftpRoot() / "notafilm.avi", std::string(4000, 'x'));
    m_player->playMediaOnPage(m_servers.ftp("/notafilm.avi"), MediaKind::avi);
    EXPECT_TRUE(
        test::runUntil([&] { return uiWidget<Gtk::Picture>(m_builder, "BrokenFilm").get_visible(); }, 60s));
    EXPECT_FALSE(uiWidget<Gtk::Picture>(m_builder, "MediaPlayer1").get_visible());
}

} // namespace
} // namespace zoobrix
