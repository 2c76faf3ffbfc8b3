// Dialogs shown modal and waited for: when the wait ends, and waits opened from within another.

#include "platform/desktop/modalrun.h"
#include "support/programtoolkit.h"

#include <chrono>
#include <functional>
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>
#include <memory>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

using namespace std::chrono_literals;

// Runs action from the main loop after a time.
void after(std::chrono::milliseconds time, std::function<void()> action)
{
    Glib::signal_timeout().connect_once(std::move(action), static_cast<unsigned>(time.count()));
}

// Each case hides every window it leaves open when the wait does not end by itself, so that a fault fails
// the case instead of hanging the program. (A wait on a window that is gone cannot be ended so: there the
// time limit of the test fails the program.)
class ModalRunTest : public ::testing::Test
{
protected:
    void TearDown() override { m_rescue.disconnect(); }

    void rescueAfter(std::chrono::milliseconds time, std::vector<Gtk::Window*> windows)
    {
        // Shown and hidden again: a hide reaches every wait, also one on a window hidden already.
        rescueAfter(time, [windows] {
            for (Gtk::Window* window : windows) {
                window->set_visible(true);
                window->set_visible(false);
            }
        });
    }
    void rescueAfter(std::chrono::milliseconds time, std::function<void()> hide)
    {
        m_rescue = Glib::signal_timeout().connect(
            [this, hide] {
                m_rescued = true;
                hide();
                return false;
            },
            static_cast<unsigned>(time.count()));
    }

    Gtk::Window m_over;
    bool m_rescued = false;
    sigc::connection m_rescue;
};

TEST_F(ModalRunTest, ADialogShowsModalOverItsWindowWithTheFocusGivenAndEndsTheWaitWhenHidden)
{
    m_over.present();
    Gtk::Window dialog;
    Gtk::Entry field;
    dialog.set_child(field);
    rescueAfter(5s, {&dialog});
    bool shownAsAsked = false;
    after(100ms, [&] {
        // The entry's text inside it has the focus.
        const Gtk::Widget* focus = dialog.get_focus();
        shownAsAsked = dialog.get_visible() && dialog.get_modal() && dialog.get_transient_for() == &m_over &&
                       focus != nullptr && focus->is_ancestor(field);
        dialog.set_visible(false);
    });
    const auto start = std::chrono::steady_clock::now();
    runModal(dialog, &m_over, &field);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_TRUE(shownAsAsked);
    EXPECT_FALSE(m_rescued);
    m_over.set_visible(false);
}

TEST_F(ModalRunTest, TheWaitEndsWhenTheDialogIsDestroyed)
{
    auto dialog = std::make_unique<Gtk::Window>();
    rescueAfter(5s, [&dialog] {
        if (dialog) {
            dialog->set_visible(false);
        }
    });
    after(100ms, [&] { dialog.reset(); });
    runModal(*dialog, nullptr);
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(m_rescued);
}

TEST_F(ModalRunTest, AWindowThatIsNotShownIsNotWaitedFor)
{
    Gtk::Window window;
    Gtk::Window dialog;
    rescueAfter(1s, {&window, &dialog});

    // runUntilHidden does not show it.
    runUntilHidden(window);
    EXPECT_FALSE(m_rescued);
    EXPECT_FALSE(window.get_visible());

    // A dialog that hides while it is being shown.
    dialog.signal_show().connect([&dialog] { dialog.set_visible(false); });
    runModal(dialog, nullptr);
    EXPECT_FALSE(m_rescued);
    EXPECT_FALSE(dialog.get_visible());
}

TEST_F(ModalRunTest, RunUntilHiddenWaitsForAWindowShownAlready)
{
    Gtk::Window window;
    window.present();
    rescueAfter(5s, {&window});
    after(100ms, [&] { window.set_visible(false); });
    runUntilHidden(window);
    EXPECT_FALSE(m_rescued);
    EXPECT_FALSE(window.get_visible());
}

TEST_F(ModalRunTest, ADialogOpenedFromWithinAnotherEndsItsOwnWaitFirst)
{
    Gtk::Window outer;
    Gtk::Window inner;
    rescueAfter(5s, {&inner, &outer});
    std::vector<std::string> events;
    after(50ms, [&] {
        // Opened by a handler of the outer dialog, over it.
        after(50ms, [&] {
            // The outer dialog closes first: its wait ends only once the inner one has ended.
            outer.set_visible(false);
            events.push_back("outer hidden");
            after(50ms, [&] {
                events.push_back("inner hidden");
                inner.set_visible(false);
            });
        });
        runModal(inner, &outer);
        events.push_back("inner returned");
    });
    runModal(outer, nullptr);
    events.push_back("outer returned");
    EXPECT_EQ(events,
              (std::vector<std::string>{"outer hidden", "inner hidden", "inner returned", "outer returned"}));
    EXPECT_FALSE(m_rescued);
}

TEST_F(ModalRunTest, AnOuterDialogStillOpenWaitsOnAfterTheInnerOneCloses)
{
    Gtk::Window outer;
    Gtk::Window inner;
    rescueAfter(5s, {&inner, &outer});
    bool outerWaitedOn = false;
    after(50ms, [&] {
        after(50ms, [&] { inner.set_visible(false); });
        runModal(inner, &outer);
        after(100ms, [&] {
            outerWaitedOn = true;
            outer.set_visible(false);
        });
    });
    runModal(outer, nullptr);
    EXPECT_TRUE(outerWaitedOn);
    EXPECT_FALSE(m_rescued);
}

} // namespace
} // namespace zoobrix

int main(int argc, char** argv)
{
    return zoobrix::test::runTestsWithProgramToolkit(argc, argv);
}
