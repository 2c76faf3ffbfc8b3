#include "platform/desktop/modalrun.h"

#include "platform/mainloopwait.h"

#include <gtkmm/window.h>

namespace zoobrix {

namespace {

// A wait that ends when its window is hidden, or goes without being hidden (destroyed with the program);
// the window's signals are let go with the wait.
class WaitForWindow
{
public:
    explicit WaitForWindow(Gtk::Window& window)
        : m_hidden(window.signal_hide().connect([this] { m_wait.quit(); })),
          m_destroyed(window.signal_destroy().connect([this] { m_wait.quit(); }))
    {}
    ~WaitForWindow()
    {
        m_hidden.disconnect();
        m_destroyed.disconnect();
    }
    WaitForWindow(const WaitForWindow&) = delete;
    WaitForWindow& operator=(const WaitForWindow&) = delete;

    void run() { m_wait.run(); }

private:
    MainLoopWait m_wait;
    sigc::connection m_hidden;
    sigc::connection m_destroyed;
};

} // namespace

void runModal(Gtk::Window& dialog, Gtk::Window* over, Gtk::Widget* focus)
{
    if (over != nullptr) {
        dialog.set_transient_for(*over);
    }
    dialog.set_modal(true);
    // Watched from before it shows: a dialog that closes while it is being shown ends the wait at once.
    WaitForWindow wait(dialog);
    dialog.present();
    if (focus != nullptr) {
        focus->grab_focus();
    }
    if (dialog.get_visible()) {
        wait.run();
    }
}

void runUntilHidden(Gtk::Window& window)
{
    if (!window.get_visible()) {
        return;
    }
    WaitForWindow wait(window);
    wait.run();
}

} // namespace zoobrix
