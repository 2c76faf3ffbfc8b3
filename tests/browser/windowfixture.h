#pragma once

#include "browser/appcontext.h"
#include "browser/framegeometry.h"
#include "browser/navigationbarspart.h"
#include "browser/statuspart.h"
#include "browser/tform1.h"
#include "filter/popuppart.h"
#include "gtkenvironment.h"
#include "platform/desktop/soundplayer.h"
#include "platform/engine/browserview.h"
#include "support/tempdir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zoobrix::test {

// The media player as the window sees it, counting the times playback is stopped.
class CountingMedia final : public MediaDecision
{
public:
    void probeMedia(const std::string&, ProbeAnswer answer) override { answer(MediaProbe{}); }
    MediaOutcome handleMediaAddress(const std::string&, const MediaProbe&) override
    {
        return MediaOutcome::none;
    }
    void stopMediaPlayback() override { ++stops; }
    void abandonMediaTransfer() override { ++abandons; }

    int stops = 0;
    int abandons = 0;
};

// The new-user wizard as the window sees it.
class FakeWizard final : public TForm1::NewUserWizard
{
public:
    void setTitle(const std::string& text) override { title = text; }
    void showModal() override { ++shown; }

    std::string title;
    int shown = 0;
};

// A real main window on the virtual display, with a program folder that holds the sounds, a fresh common
// data folder and the real web engine. Sounds started are recorded in `sounds`.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_programFolder = m_root / "program";
        std::filesystem::create_directories(m_programFolder);
        for (const char* sound : {"klik.wav", "verboden.wav", "fluit.wav"}) {
            std::filesystem::copy_file(std::filesystem::path(ZOOBRIX_DATA_DIR) / sound,
                                       m_programFolder / sound);
        }
        m_startPage = m_root / "common" / "zoobrix2" / "zoobrix.htm";
        writeBytes(m_startPage, "<html><body><h1>Zoobrix</h1></body></html>");

        auto media = std::make_unique<CountingMedia>();
        m_media = media.get();
        TForm1::Setup setup;
        setup.input.commonAppData = (m_root / "common").string();
        setup.input.programFolder = m_programFolder;
        setup.extensionFolder = ZOOBRIX_EXTENSION_DIR;
        createWindow(
            AppContext::Services{makeTimers(), std::move(media), m_root / "snapshot" / "blacklist.snapshot"},
            setup);
        if (HasFatalFailure()) {
            return;
        }
        window().sounds().signalStarted().connect(
            [this](const std::string& name) { sounds.push_back(name); });
        window().browser().signalLoadFinished().connect([this] { ++m_pagesFinished; });
        window().present();
        ASSERT_TRUE(runUntil([this] { return window().is_active() && window().get_width() > 0; },
                             std::chrono::seconds(10)));
        // The start page, the local page of the data folder, has been opened when the window was first shown.
        ASSERT_TRUE(waitForPages(1));
    }

    void TearDown() override
    {
        m_window.reset();
        runFor(std::chrono::milliseconds(20));
    }

    // Makes the context and the main window alone; a fixture that builds the whole program makes them
    // its way, and calls prepareContext() before the window exists.
    virtual void createWindow(AppContext::Services services, const TForm1::Setup& setup)
    {
        m_context = std::make_unique<AppContext>(std::move(services));
        prepareContext(*m_context);
        m_window = TForm1::create(*m_context, setup);
        m_window->setNewUserWizard(&m_wizard);
        m_shownContext = m_context.get();
        m_shownWindow = m_window.get();
    }
    void prepareContext(AppContext& context)
    {
        context.profile.StartURL = "file://" + m_startPage.string();
        beforeCreation(context);
    }

    // Changes the context before the window exists (the start user's profile, say).
    virtual void beforeCreation(AppContext&) {}
    // The timers of the clocks and the watcher; none: the main loop's.
    virtual std::unique_ptr<TimerSource> makeTimers() { return nullptr; }

    TForm1& window() { return *m_shownWindow; }
    AppContext& context() { return *m_shownContext; }
    ProgramState& state() { return m_shownContext->state; }
    const std::filesystem::path& dataFolder() const { return m_shownContext->folders.dataFolder; }

    bool shown(const char* control) { return window().control(control).get_visible(); }
    std::string text(const char* label) { return window().control<Gtk::Label>(label).get_text(); }
    std::string entryText(const char* entry) { return window().control<Gtk::Entry>(entry).get_text(); }
    void setEntry(const char* entry, const std::string& value)
    {
        window().control<Gtk::Entry>(entry).set_text(value);
    }
    // Clicks a button as the user does (the button must be sensitive) and waits until its click is over.
    void click(const char* button)
    {
        auto& widget = window().control<Gtk::Button>(button);
        ASSERT_TRUE(widget.is_sensitive()) << button;
        bool clicked = false;
        auto connection = widget.signal_clicked().connect([&] { clicked = true; }, false);
        ASSERT_TRUE(widget.activate()) << button;
        const bool done = runUntil([&] { return clicked; }, std::chrono::seconds(5));
        connection.disconnect();
        ASSERT_TRUE(done) << button;
    }

    // The box a control takes up as it is seen (its border box, padding and frame included), in the
    // coordinates of another control.
    struct Box
    {
        int x = -1;
        int y = -1;
        int width = -1;
        int height = -1;
    };
    static Box boxOf(Gtk::Widget& widget, Gtk::Widget& relativeTo)
    {
        graphene_rect_t bounds;
        if (!gtk_widget_compute_bounds(widget.gobj(), relativeTo.gobj(), &bounds)) {
            return {};
        }
        return {static_cast<int>(std::lround(graphene_rect_get_x(&bounds))),
                static_cast<int>(std::lround(graphene_rect_get_y(&bounds))),
                static_cast<int>(std::lround(graphene_rect_get_width(&bounds))),
                static_cast<int>(std::lround(graphene_rect_get_height(&bounds)))};
    }

    // Presses Enter in an address box: the key reaches the box's text field, which passes it on.
    void pressEnter(const char* entry)
    {
        auto& box = window().control<Gtk::Entry>(entry);
        for (Gtk::Widget* child = box.get_first_child(); child != nullptr;
             child = child->get_next_sibling()) {
            if (GTK_IS_TEXT(child->gobj())) {
                g_signal_emit_by_name(child->gobj(), "activate");
                return;
            }
        }
        FAIL() << entry << " has no text field";
    }

    // Runs the main loop until the browser has finished loading a page (count pages from now).
    bool waitForPages(int pages, std::chrono::milliseconds deadline = std::chrono::seconds(20))
    {
        return runUntil([&] { return m_pagesFinished >= pages; }, deadline);
    }

    TempDir m_root;
    std::filesystem::path m_programFolder;
    std::filesystem::path m_startPage;
    std::unique_ptr<AppContext> m_context;
    CountingMedia* m_media = nullptr;
    FakeWizard m_wizard;
    std::unique_ptr<TForm1> m_window;
    // The context and the main window the test works on, whoever made them.
    AppContext* m_shownContext = nullptr;
    TForm1* m_shownWindow = nullptr;
    std::vector<std::string> sounds;
    int m_pagesFinished = 0;
};

} // namespace zoobrix::test
