/*
 * Fills the box Panel33 with icon and label pairs and a close picture, and turns clicks into named
 * actions or the close signal. The constructor loads the style, builds the widgets and only then
 * measures the labels to place them. Showing the bar also starts a frame callback that logs when
 * the bar is drawn; hiding or destroying it removes the callback. m_drawnTick holds the callback's
 * id, 0 when none is pending.
 */
#include "supervision/parentsmenupart.h"

#include "base/log.h"
#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"
#include "supervision/menubarlayout.h"
#include "supervision/supervisionresources.h"

#include <glib.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/stylecontext.h>
#include <vector>

namespace zoobrix {

namespace {

// In the order of Entry, like labelTexts and commandNames, since one index picks all three: 5
// gives lock.svg, "Lock menu" and command::lockMenu.
constexpr std::array<const char*, ParentsMenuPart::entryCount> iconFiles = {
    "themes.svg", "users.svg", "clocks.svg", "help.svg", "homepage.svg", "lock.svg", "exit.svg"};

std::string picture(const char* file)
{
    return std::string(supervisionResourcePrefix) + "pictures/" + file;
}

} // namespace

ParentsMenuPart::ParentsMenuPart(const Glib::RefPtr<Gtk::Builder>& builder)
    : m_bar(uiWidget<Gtk::Box>(builder, "Panel33"))
{
    // Comes before the first use of a resource path, here for the style sheet and in build for the
    // pictures.
    registerSupervisionResources();
    m_style = Gtk::CssProvider::create();
    m_style->load_from_resource(std::string(supervisionResourcePrefix) + "parentsmenu.css");
    Gtk::StyleContext::add_provider_for_display(m_bar.get_display(), m_style,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    build();
    // The style provider is in place and the labels have their class by now, so a font set by the
    // style sheet counts in the measured widths.
    layOut();
    m_bar.set_visible(false);
}

ParentsMenuPart::~ParentsMenuPart()
{
    // The callback captures this, so it must not outlive the part.
    stopDrawnTrace();
    // The icons, labels, m_entries and the close picture are members, while m_bar is only
    // referenced; each is taken out of its parent before the members are destroyed.
    for (std::size_t i = 0; i < entryCount; ++i) {
        m_entries.remove(*m_icons[i]);
        m_entries.remove(*m_labels[i]);
    }
    m_bar.remove(m_entries);
    m_bar.remove(m_closePicture);
    Gtk::StyleContext::remove_provider_for_display(m_bar.get_display(), m_style);
}

void ParentsMenuPart::build()
{
    m_bar.add_css_class("ouderbalk");
    m_bar.set_size_request(-1, MenuBarLayout::barHeight);
    m_entries.set_hexpand(true);
    m_entries.set_size_request(-1, MenuBarLayout::barHeight);
    m_bar.append(m_entries);

    for (std::size_t i = 0; i < entryCount; ++i) {
        const auto entry = static_cast<Entry>(i);
        m_icons[i] = std::make_unique<Gtk::Image>();
        m_icons[i]->set_from_resource(picture(iconFiles[i]));
        m_icons[i]->set_pixel_size(MenuBarLayout::iconSize);
        m_icons[i]->set_size_request(MenuBarLayout::iconSize, MenuBarLayout::iconSize);
        m_labels[i] = std::make_unique<Gtk::Label>(labelTexts[i]);
        m_labels[i]->add_css_class("menulabel");
        // Icon and label are separate children of m_entries, so each needs its own click gesture
        // for the same entry.
        for (Gtk::Widget* widget :
             {static_cast<Gtk::Widget*>(m_icons[i].get()), static_cast<Gtk::Widget*>(m_labels[i].get())}) {
            widget->set_cursor("pointer");
            connectClick(*widget, [this, entry] { entryClicked(entry); });
            m_entries.put(*widget, 0, 0);
        }
    }

    m_closePicture.set_from_resource(picture("close.svg"));
    m_closePicture.set_pixel_size(MenuBarLayout::iconSize);
    m_closePicture.set_tooltip_text(closeHint);
    m_closePicture.set_cursor("pointer");
    m_closePicture.set_valign(Gtk::Align::CENTER);
    m_closePicture.set_margin_end(6);
    connectClick(m_closePicture, [this] { closeClicked(); });
    m_bar.append(m_closePicture);
}

void ParentsMenuPart::connectClick(Gtk::Widget& widget, std::function<void()> handler)
{
    auto click = Gtk::GestureClick::create();
    click->set_button(GDK_BUTTON_PRIMARY);
    click->signal_released().connect([handler = std::move(handler)](int, double, double) { handler(); });
    // The widget keeps the gesture from here on, so the local reference may end.
    widget.add_controller(click);
}

// Once, when the window is made: the labels' widths as the bar's font gives them decide the places.
void ParentsMenuPart::layOut()
{
    std::vector<int> widths;
    for (const auto& label : m_labels) {
        int minimum = 0;
        int natural = 0;
        int minimumBaseline = 0;
        int naturalBaseline = 0;
        // The natural width is the one at which the label shows its whole text; -1 leaves the
        // height open.
        label->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, minimumBaseline, naturalBaseline);
        widths.push_back(natural);
    }
    const std::vector<MenuBarLayout::Place> places = MenuBarLayout::place(widths);
    std::string trace;
    for (std::size_t i = 0; i < entryCount; ++i) {
        m_entries.move(*m_icons[i], places[i].iconLeft, MenuBarLayout::iconTop);
        m_entries.move(*m_labels[i], places[i].labelLeft, MenuBarLayout::labelTop);
        // If the first two labels were placed at 30 and 110, the trace would begin "Theme's at 30,
        // Users at 110".
        trace +=
            std::string(i == 0 ? "" : ", ") + labelTexts[i] + " at " + std::to_string(places[i].labelLeft);
    }
    logDebug("the parents' menu bar: %s", trace.c_str());
}

void ParentsMenuPart::show(bool visible)
{
    // Compared before set_visible, so that only a real change is logged. A repeated show(true)
    // still starts a trace unless one is pending.
    if (visible != m_bar.get_visible()) {
        logDebug("the parents' menu bar is %s", visible ? "shown" : "hidden");
    }
    m_bar.set_visible(visible);
    if (visible) {
        traceWhenDrawn();
    } else {
        stopDrawnTrace();
    }
}

// Traces the first frame that begins after the shown bar was laid out and drawn: from then on a click on
// the bar reaches its entries (one that comes earlier meets the window as it was before).
void ParentsMenuPart::traceWhenDrawn()
{
    // A second callback would overwrite the id of the first, which could then no longer be
    // removed.
    if (m_drawnTick != 0) {
        return;
    }
    // The first tick makes frames 1 and the callback stays; the second ends it if the width is
    // above 0, otherwise a later tick does.
    m_drawnTick =
        m_entries.add_tick_callback([this, frames = 0](const Glib::RefPtr<Gdk::FrameClock>&) mutable {
            // The first frame with the bar on the screen lays it out (a width kept from an earlier showing
            // says nothing); the frame after it finds it drawn.
            if (++frames < 2 || m_entries.get_width() <= 0) {
                return true;
            }
            // Returning false removes the callback, so its id is cleared here; stopDrawnTrace
            // would otherwise try to remove it again.
            m_drawnTick = 0;
            logDebug("the parents' menu bar is drawn");
            return false;
        });
}

void ParentsMenuPart::stopDrawnTrace()
{
    if (m_drawnTick != 0) {
        m_entries.remove_tick_callback(m_drawnTick);
        m_drawnTick = 0;
    }
}

bool ParentsMenuPart::showing() const
{
    return m_bar.get_visible();
}

void ParentsMenuPart::setLockEntryText(const std::string& text)
{
    label(Entry::lockMenu).set_text(text);
}

void ParentsMenuPart::entryClicked(Entry entry)
{
    const std::size_t index = static_cast<std::size_t>(entry);
    const std::string name = command::qualified(commandNames.at(index));
    guarded(labelTexts.at(index), [this, &name] {
        // GTK looks the action up from the bar through the widgets that contain it, and false
        // means that it was not activated.
        if (!m_bar.activate_action(name)) {
            logWarning("the menu entry's command %s is missing", name.c_str());
        }
    });
}

void ParentsMenuPart::closeClicked()
{
    // The bar does not hide itself: ParentsMenu passes the signal to the lock, which can call back
    // to showMenuBar.
    guarded("closing the parents' menu bar", [this] { m_close.emit(); });
}

} // namespace zoobrix
