/*
 * Holds the keyboard for the main window and reads or requests the active window, by talking to
 * the X server underneath GTK. The constructor tests the display once; on anything but X11 the
 * operations return early with an empty result. grabKeyboard() and releaseKeyboard() share
 * m_grabbed, blockCtrlKey() and unblockKeys() share m_blockedKeycodes, and the destructor undoes
 * both kinds of grab.
 */
#include "platform/desktop/x11desktoplock.h"

#include "base/ownedptr.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <array>
#include <cstring>
#include <gdk/x11/gdkx.h>
#include <memory>
#include <unistd.h>

namespace zoobrix {

namespace {

// What Xlib hands out, given back with XFree.
using XData = OwnedPtr<unsigned char, XFree>;

// X errors (a window that is gone by the time it is asked about) are expected here and ignored.
class ErrorTrap
{
public:
    // Errors from requests made between construction and destruction are dropped, so the scope of
    // the object must enclose the requests it covers.
    explicit ErrorTrap(GdkDisplay* display) : m_display(display)
    {
        gdk_x11_display_error_trap_push(m_display);
    }
    ~ErrorTrap() { gdk_x11_display_error_trap_pop_ignored(m_display); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    GdkDisplay* m_display;
};

// The lock keys that may be on while Ctrl and the key are pressed: each needs its own grab.
constexpr std::array<unsigned, 4> lockModifiers = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

GdkDisplay* gdkDisplayOf(Gtk::Window& window)
{
    return window.get_display()->gobj();
}

// One 32-bit item of a window's property (a window or a cardinal); 0 when there is none.
unsigned long cardinalProperty(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    // Asks for one 32-bit unit from offset 0. A property that is absent or of another type still
    // returns Success but with no items, which is why type, format and count are checked
    // afterwards.
    if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &actualFormat, &items,
                           &after, &raw) != Success) {
        return 0;
    }
    const XData data(raw);
    if (actualType != type || actualFormat != 32 || items < 1 || !data) {
        return 0;
    }
    // Format 32 items come as longs.
    unsigned long value = 0;
    // On a 64-bit system one item therefore takes 8 bytes, just what sizeof value copies.
    std::memcpy(&value, data.get(), sizeof value);
    return value;
}

} // namespace

X11DesktopLock::X11DesktopLock(Gtk::Window& mainWindow) : m_window(mainWindow)
{
    m_x11 = GDK_IS_X11_DISPLAY(gdkDisplayOf(m_window));
}

X11DesktopLock::~X11DesktopLock()
{
    releaseKeyboard();
    unblockKeys();
}

unsigned long X11DesktopLock::mainWindowId() const
{
    if (!m_x11) {
        return 0;
    }
    // The surface exists only once the window is realized, so 0 can also mean that it is too early
    // to ask.
    auto surface = m_window.get_surface();
    return surface ? gdk_x11_surface_get_xid(surface->gobj()) : 0;
}

bool X11DesktopLock::grabKeyboard()
{
    const Window window = mainWindowId();
    // X refuses a grab for a window that is not viewable, so an unmapped main window fails here
    // already.
    if (window == 0 || !m_window.get_mapped()) {
        return false;
    }
    GdkDisplay* gdkDisplay = gdkDisplayOf(m_window);
    GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(gdkDisplay));
    if (keyboard == nullptr) {
        return false;
    }
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    // One bit for each event type: XI_KeyPress is 2 and sets bit 2 of byte 0, XI_FocusIn is 9 and
    // sets bit 1 of byte 1.
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    XISetMask(bits.data(), XI_KeyPress);
    XISetMask(bits.data(), XI_KeyRelease);
    XISetMask(bits.data(), XI_FocusIn);
    XISetMask(bits.data(), XI_FocusOut);
    XIEventMask mask{};
    mask.deviceid = gdk_x11_device_get_id(keyboard);
    mask.mask_len = static_cast<int>(bits.size());
    mask.mask = bits.data();
    Status status = GrabFrozen;
    {
        ErrorTrap trap(gdkDisplay);
        // Owner events: a key for any window of this program goes to that window as usual; the grab only
        // keeps keys from everybody else, the window manager included.
        status = XIGrabDevice(display, mask.deviceid, window, CurrentTime, None, XIGrabModeAsync,
                              XIGrabModeAsync, True, &mask);
        XSync(display, False);
    }
    // Any other status counts as failure, for example AlreadyGrabbed while another client holds
    // the keyboard.
    m_grabbed = status == GrabSuccess;
    return m_grabbed;
}

void X11DesktopLock::releaseKeyboard()
{
    if (!m_x11 || !m_grabbed) {
        m_grabbed = false;
        return;
    }
    // Cleared first, so a later call, such as the destructor's, returns early.
    m_grabbed = false;
    GdkDisplay* gdkDisplay = gdkDisplayOf(m_window);
    GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(gdkDisplay));
    if (keyboard == nullptr) {
        return;
    }
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    ErrorTrap trap(gdkDisplay);
    XIUngrabDevice(display, gdk_x11_device_get_id(keyboard), CurrentTime);
    // Without this the request could wait in Xlib's output buffer; after it the server has handled
    // the release.
    XSync(display, False);
}

void X11DesktopLock::blockCtrlKey(unsigned keysym)
{
    if (!m_x11) {
        return;
    }
    GdkDisplay* gdkDisplay = gdkDisplayOf(m_window);
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    // Grabs work on physical keys, so the keysym is translated first. The result is 0 when no key
    // of the current keyboard map produces it, and then nothing is grabbed or recorded.
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    if (keycode == 0) {
        return;
    }
    ErrorTrap trap(gdkDisplay);
    // A passive grab matches the modifiers exactly: with Caps Lock on, the state is ControlMask |
    // LockMask, which a grab for ControlMask alone would miss. Each key therefore takes four
    // grabs.
    for (unsigned locks : lockModifiers) {
        XGrabKey(display, keycode, ControlMask | locks, DefaultRootWindow(display), False, GrabModeAsync,
                 GrabModeAsync);
    }
    XSync(display, False);
    m_blockedKeycodes.push_back(keycode);
}

void X11DesktopLock::unblockKeys()
{
    if (!m_x11 || m_blockedKeycodes.empty()) {
        return;
    }
    GdkDisplay* gdkDisplay = gdkDisplayOf(m_window);
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    ErrorTrap trap(gdkDisplay);
    // An ungrab must name the same key, modifiers and window as its grab, so these loops mirror
    // blockCtrlKey(). A key that was blocked twice is listed twice, and its second round has no
    // effect.
    for (unsigned keycode : m_blockedKeycodes) {
        for (unsigned locks : lockModifiers) {
            XUngrabKey(display, static_cast<int>(keycode), ControlMask | locks, DefaultRootWindow(display));
        }
    }
    XSync(display, False);
    m_blockedKeycodes.clear();
}

std::optional<ActiveWindow> X11DesktopLock::activeWindow()
{
    if (!m_x11) {
        return std::nullopt;
    }
    GdkDisplay* gdkDisplay = gdkDisplayOf(m_window);
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    ErrorTrap trap(gdkDisplay);
    const Window active = cardinalProperty(display, DefaultRootWindow(display),
                                           XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW);
    // Covers both a root window that names no active window and a property that could not be read.
    if (active == 0) {
        return std::nullopt;
    }
    ActiveWindow result;
    result.id = active;
    XClassHint hint{};
    if (XGetClassHint(display, active, &hint) != 0) {
        // Xlib allocates the two strings separately, so each needs its own XFree. They are freed
        // at the end of this block, after the assignments have read them.
        const XData name(reinterpret_cast<unsigned char*>(hint.res_name));
        const XData className(reinterpret_cast<unsigned char*>(hint.res_class));
        result.instanceName = hint.res_name != nullptr ? hint.res_name : "";
        result.className = hint.res_class != nullptr ? hint.res_class : "";
    }
    // The pid stays 0 when the window does not publish one.
    result.pid = static_cast<int>(
        cardinalProperty(display, active, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL));
    return result;
}

void X11DesktopLock::activateMainWindow()
{
    const Window window = mainWindowId();
    // A non-zero id also means that the surface used below exists.
    if (window == 0) {
        return;
    }
    GdkDisplay* gdkDisplay = gdkDisplayOf(m_window);
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    auto surface = m_window.get_surface();
    ErrorTrap trap(gdkDisplay);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    // Source indication 2: the request comes from a pager, which window managers with focus-stealing
    // prevention obey; with the server's current time.
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = static_cast<long>(gdk_x11_get_server_time(surface->gobj()));
    // The place for the requester's own active window; 0 names none.
    event.xclient.data.l[2] = 0;
    // EWMH wants this message sent to the root window with these two masks, which is how it
    // reaches the window manager. It is only a request: the window manager decides whether the
    // window comes to the front.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(display, False);
}

} // namespace zoobrix
