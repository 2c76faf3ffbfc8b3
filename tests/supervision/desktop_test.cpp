#include "browser/gtkenvironment.h"
#include "platform/desktop/x11desktoplock.h"
#include "platform/glibtimersource.h"
#include "profiles/userprofile.h"
#include "supervision/desktopguard.h"
#include "support/childprocess.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <gtkmm.h>
#include <memory>
#include <string>

// Xlib defines None and the like as macros: after the test framework, whose names they would break.
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace zoobrix {
namespace {

using test::runFor;
using test::runUntil;

// A second client of the display: the other program on the desktop.
class OtherProgram
{
public:
    OtherProgram() : m_display(XOpenDisplay(nullptr)) {}
    ~OtherProgram()
    {
        if (m_display != nullptr) {
            if (m_window != 0) {
                XDestroyWindow(m_display, m_window);
            }
            XCloseDisplay(m_display);
        }
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool connected() const { return m_display != nullptr; }
    Display* display() const { return m_display; }

    // A window of another program's process, with the given class.
    Window openWindow(const char* instance, const char* className, long pid)
    {
        m_window =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 100, 100, 300, 200, 0, 0, 0xffffff);
        XClassHint hint{const_cast<char*>(instance), const_cast<char*>(className)};
        XSetClassHint(m_display, m_window, &hint);
        XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
        XMapRaised(m_display, m_window);
        XFlush(m_display);
        return m_window;
    }

    // Asks the window manager to bring a window to the front, as a pager does.
    void activate(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, DefaultRootWindow(m_display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(m_display);
    }

    Window activeWindow()
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        Window active = 0;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display),
                               XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                               &type, &format, &items, &after, &data) == Success &&
            data != nullptr) {
            if (items == 1) {
                active = *reinterpret_cast<Window*>(data);
            }
            XFree(data);
        }
        return active;
    }

    // Whether this program can take the keyboard; a grab it got is given back at once.
    bool canGrabKeyboard()
    {
        const int result = XGrabKeyboard(m_display, DefaultRootWindow(m_display), False, GrabModeAsync,
                                         GrabModeAsync, CurrentTime);
        if (result == GrabSuccess) {
            XUngrabKeyboard(m_display, CurrentTime);
        }
        XSync(m_display, False);
        return result == GrabSuccess;
    }

    bool windowManagerRuns()
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const bool found =
            XGetWindowProperty(m_display, DefaultRootWindow(m_display),
                               XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                               XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
            items == 1;
        if (data != nullptr) {
            XFree(data);
        }
        return found;
    }

private:
    Display* m_display;
    Window m_window = 0;
};

// The main window under a real EWMH window manager (openbox), started by the tests once, with the real
// guard.
class DesktopTest : public ::testing::Test
{
protected:
    static void startWindowManager()
    {
        m_windowManager = std::make_unique<test::ChildProcess>(
            "openbox", std::vector<std::string>{"--sm-disable"}, test::ChildProcess::Options{});
    }

    static void SetUpTestSuite() { startWindowManager(); }

    static void TearDownTestSuite() { m_windowManager.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_other.connected());
        // A window manager that has ended is started again, so that one test's trouble with it does not
        // fail every test after it.
        if (m_windowManager && !m_windowManager->running()) {
            std::fprintf(stderr, "openbox had ended; it is started again\n");
            startWindowManager();
        }
        ASSERT_TRUE(m_windowManager && m_windowManager->started());
        ASSERT_TRUE(runUntil([this] { return m_other.windowManagerRuns(); }, std::chrono::seconds(20)))
            << "openbox did not start";

        m_window = std::make_unique<Gtk::Window>();
        m_window->set_title("Zoobrix 3.0");
        m_window->set_default_size(800, 600);
        m_guard = std::make_unique<DesktopGuard>(*m_window, std::make_unique<X11DesktopLock>(*m_window),
                                                 m_timers, m_profile);
        ASSERT_TRUE(m_guard->available());
        m_window->present();
        ASSERT_TRUE(runUntil(
            [this] {
                m_guard->lock().activateMainWindow();
                return ourWindowInFront();
            },
            std::chrono::seconds(20)))
            << "our window did not come to the front; openbox "
            << (m_windowManager->running() ? "runs" : "has ended");
    }

    void TearDown() override
    {
        m_guard.reset();
        m_window.reset();
        runFor(std::chrono::milliseconds(50));
    }

    bool ourWindowInFront()
    {
        const unsigned long ours = m_guard->lock().mainWindowId();
        return ours != 0 && m_other.activeWindow() == ours;
    }

    // A foreign window comes to the front (the watcher not running yet).
    Window foreignWindowInFront(const char* instance, const char* className)
    {
        const Window foreign = m_other.openWindow(instance, className, 1);
        EXPECT_TRUE(runUntil(
            [&] {
                m_other.activate(foreign);
                return m_other.activeWindow() == foreign;
            },
            std::chrono::seconds(20)))
            << "the foreign window did not come to the front";
        return foreign;
    }

    static inline std::unique_ptr<test::ChildProcess> m_windowManager;
    OtherProgram m_other;
    GlibTimerSource m_timers;
    UserProfile m_profile;
    std::unique_ptr<Gtk::Window> m_window;
    std::unique_ptr<DesktopGuard> m_guard;
};

// The watcher looks every second; how soon the window manager then shows our window depends on the machine's
// load, so the test asks that it happens, not by when.
TEST_F(DesktopTest, AForeignWindowInFrontIsPushedBack)
{
    const Window foreign = foreignWindowInFront("xterm", "XTerm");
    m_guard->startWindowWatcher();
    ASSERT_TRUE(runUntil([this] { return ourWindowInFront(); }, std::chrono::seconds(10)));
    EXPECT_NE(m_other.activeWindow(), foreign);
}

TEST_F(DesktopTest, AToleratedPlayerStaysInFront)
{
    m_profile.ToonWindowsMedia = true;
    const Window player = foreignWindowInFront("winamp", "Winamp");
    m_guard->startWindowWatcher();
    runFor(std::chrono::milliseconds(2500));
    EXPECT_EQ(m_other.activeWindow(), player);

    // The same window is pushed back once its switch is off.
    m_profile.ToonWindowsMedia = false;
    EXPECT_TRUE(runUntil([this] { return ourWindowInFront(); }, std::chrono::seconds(10)));
}

TEST_F(DesktopTest, TheKeyboardGrabOutlivesOurPopUpAndEndsWithTheLockdown)
{
    ASSERT_TRUE(m_other.canGrabKeyboard());
    m_guard->lockDown();
    m_guard->startWindowWatcher();
    ASSERT_TRUE(runUntil([this] { return !m_other.canGrabKeyboard(); }, std::chrono::seconds(10)))
        << "the lockdown took no grab";

    // A pop-up of our own takes the keyboard for itself and gives it back when it closes.
    auto* button = Gtk::make_managed<Gtk::MenuButton>();
    auto* popover = Gtk::make_managed<Gtk::Popover>();
    popover->set_child(*Gtk::make_managed<Gtk::Label>("A menu"));
    button->set_popover(*popover);
    m_window->set_child(*button);
    popover->popup();
    ASSERT_TRUE(runUntil([&] { return popover->get_mapped(); }, std::chrono::seconds(10)));
    popover->popdown();
    ASSERT_TRUE(runUntil([&] { return !popover->get_mapped(); }, std::chrono::seconds(10)));
    // Held again at the latest with the next tick of the watcher.
    EXPECT_TRUE(runUntil([this] { return !m_other.canGrabKeyboard(); }, std::chrono::seconds(3)));
    runFor(std::chrono::milliseconds(1200));
    EXPECT_FALSE(m_other.canGrabKeyboard());

    m_guard->liftLockdown();
    EXPECT_TRUE(runUntil([this] { return m_other.canGrabKeyboard(); }, std::chrono::seconds(5)));
    runFor(std::chrono::milliseconds(1200));
    EXPECT_TRUE(m_other.canGrabKeyboard()) << "the watcher took the grab again after liftLockdown";
}

TEST_F(DesktopTest, BlockedKeysAreHeldForTheDesktopUntilTheLockdownIsLifted)
{
    m_guard->blockKey(GDK_KEY_n);
    Display* other = m_other.display();
    const KeyCode n = XKeysymToKeycode(other, XK_n);
    // A passive grab of the same key by another client fails while ours holds it.
    auto otherCanGrabCtrlN = [&] {
        static bool failed;
        failed = false;
        auto previous = XSetErrorHandler([](Display*, XErrorEvent* error) {
            failed = error->error_code == BadAccess;
            return 0;
        });
        XGrabKey(other, n, ControlMask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
        XSync(other, False);
        XUngrabKey(other, n, ControlMask, DefaultRootWindow(other));
        XSync(other, False);
        XSetErrorHandler(previous);
        return !failed;
    };
    EXPECT_FALSE(otherCanGrabCtrlN());
    m_guard->liftLockdown();
    EXPECT_TRUE(runUntil(otherCanGrabCtrlN, std::chrono::seconds(5)));
}

} // namespace
} // namespace zoobrix
