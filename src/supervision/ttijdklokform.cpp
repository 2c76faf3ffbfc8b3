/*
 * Puts two independent clocks behind one window with two pages. Buttons and the Enter key lead to
 * the same start methods, which hand the field's text to the clock and pass any complaint to the
 * Tell function. The clocks own the running state: the window keeps no copy but asks them again
 * whenever a field changes, a page is chosen or a clock reports a change. The clocks are held by
 * reference and must outlive the window, while their listeners may outlive it in turn.
 */
#include "supervision/ttijdklokform.h"

#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"
#include "supervision/supervisionresources.h"

namespace zoobrix {

namespace {

constexpr const char* resourcePrefix = supervisionResourcePrefix;

void registerResources()
{
    registerSupervisionResources();
}

bool blank(const Glib::ustring& text)
{
    return std::string(text).find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

} // namespace

std::unique_ptr<Ttijdklokform> Ttijdklokform::create(BrowsingClock& timeClock, SwitchClock& switchClock,
                                                     Tell tell)
{
    registerResources();
    auto builder = Gtk::Builder::create_from_resource(std::string(resourcePrefix) + "ttijdklokform.ui");
    // A top-level window from the builder belongs to the caller, so the unique_ptr takes it over.
    // The arguments after the id go on to the constructor.
    std::unique_ptr<Ttijdklokform> dialog(Gtk::Builder::get_widget_derived<Ttijdklokform>(
        builder, "Ttijdklokform", timeClock, switchClock, std::move(tell)));
    if (!dialog) {
        throw std::runtime_error("the clock dialog's layout holds no Ttijdklokform");
    }
    return dialog;
}

// The widget references are bound from the builder here and cannot be rebound, so the layout must
// hold each of these ids with the matching widget type.
Ttijdklokform::Ttijdklokform(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
                             BrowsingClock& timeClock, SwitchClock& switchClock, Tell tell)
    : Gtk::Window(object), m_builder(builder), m_timeClock(timeClock), m_switchClock(switchClock),
      m_tell(std::move(tell)), m_pages(uiWidget<Gtk::Stack>(builder, "klokpagina")),
      m_timeMinutes(uiWidget<Gtk::Entry>(builder, "tijdklokedit")),
      m_switchMinutes(uiWidget<Gtk::Entry>(builder, "wisselklokedit")),
      m_timeStart(uiWidget<Gtk::Button>(builder, "tijdstart")),
      m_timeStop(uiWidget<Gtk::Button>(builder, "tijdstop")),
      m_switchStart(uiWidget<Gtk::Button>(builder, "wisselstart")),
      m_switchStop(uiWidget<Gtk::Button>(builder, "wisselstop"))
{
    set_title(title);
    m_style = Gtk::CssProvider::create();
    m_style->load_from_resource(std::string(resourcePrefix) + "ttijdklokform.css");
    // The provider applies to the whole display and not just to this window, which is why the
    // destructor has to take it off again.
    Gtk::StyleContext::add_provider_for_display(get_display(), m_style,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    uiWidget<Gtk::Button>(builder, "tijdklokknop").signal_clicked().connect([this] { selectPage(0); });
    uiWidget<Gtk::Button>(builder, "wisselklokknop").signal_clicked().connect([this] { selectPage(1); });
    uiWidget<Gtk::Button>(builder, "sluitknop").signal_clicked().connect([this] { close(); });
    m_timeStart.signal_clicked().connect([this] { guarded("Start clock", [this] { startTimeClock(); }); });
    m_timeStop.signal_clicked().connect([this] { guarded("Stop clock", [this] { stopTimeClock(); }); });
    m_switchStart.signal_clicked().connect(
        [this] { guarded("Start clock", [this] { startSwitchClock(); }); });
    m_switchStop.signal_clicked().connect([this] { guarded("Stop clock", [this] { stopSwitchClock(); }); });
    m_timeMinutes.signal_changed().connect([this] { updateTimeButtons(); });
    m_switchMinutes.signal_changed().connect([this] { updateSwitchButtons(); });
    // Enter in the time clock's field starts the time clock; in the switch clock's field, the switch clock.
    m_timeMinutes.signal_activate().connect([this] { guarded("Enter", [this] { startTimeClock(); }); });
    m_switchMinutes.signal_activate().connect([this] { guarded("Enter", [this] { startSwitchClock(); }); });

    // The clocks change by themselves too (a time clock that runs out, a paused switch clock).
    std::weak_ptr<bool> alive = m_lifetime;
    m_timeClock.addListener([this, alive] {
        if (!alive.expired()) {
            updateTimeButtons();
        }
    });
    m_switchClock.addListener([this, alive] {
        if (!alive.expired()) {
            updateSwitchButtons();
        }
    });
    // The clocks may already be running when the dialog is built, so the buttons are set once
    // without waiting for a change.
    updateTimeButtons();
    updateSwitchButtons();
}

Ttijdklokform::~Ttijdklokform()
{
    // Dropping the only shared owner makes the weak pointers in the clock listeners expire; a
    // later change of a clock then no longer reaches this window.
    m_lifetime.reset();
    if (m_style) {
        Gtk::StyleContext::remove_provider_for_display(get_display(), m_style);
    }
}

void Ttijdklokform::showOver(Gtk::Window& parent)
{
    set_transient_for(parent);
    // The page is chosen before the window is presented, so a dialog last left on the switch clock
    // opens on the time clock again.
    selectPage(0);
    present();
}

void Ttijdklokform::selectPage(int page)
{
    // Any number other than 1 chooses the time clock. The names must match the page names in the
    // layout, and selectedPage() compares with the same one.
    if (page == 1) {
        m_pages.set_visible_child("wisselklok");
        updateSwitchButtons();
        m_switchMinutes.grab_focus();
    } else {
        m_pages.set_visible_child("tijdklok");
        updateTimeButtons();
        m_timeMinutes.grab_focus();
    }
}

int Ttijdklokform::selectedPage() const
{
    return m_pages.get_visible_child_name() == "wisselklok" ? 1 : 0;
}

void Ttijdklokform::startTimeClock()
{
    switch (m_timeClock.start(m_timeMinutes.get_text())) {
    case BrowsingClock::StartResult::started:
        break;
    case BrowsingClock::StartResult::emptyMinutes:
        m_tell(BrowsingClock::emptyMessage);
        break;
    case BrowsingClock::StartResult::notWholeNumber:
        m_tell(BrowsingClock::notWholeMessage);
        return;
    }
    updateTimeButtons();
}

void Ttijdklokform::stopTimeClock()
{
    m_timeClock.stop();
    updateTimeButtons();
}

void Ttijdklokform::startSwitchClock()
{
    // A refusal means that the field was blank and the clock is unchanged, so the focus goes back
    // to the field. On success the clock still takes its minutes from its own source at each tick,
    // not from the text passed here.
    if (!m_switchClock.start(m_switchMinutes.get_text())) {
        m_tell(SwitchClock::emptyMessage);
        m_switchMinutes.grab_focus();
        return;
    }
    updateSwitchButtons();
}

void Ttijdklokform::stopSwitchClock()
{
    m_switchClock.stop();
    updateSwitchButtons();
}

void Ttijdklokform::setTimeClockMinutes(const std::string& text)
{
    m_timeMinutes.set_text(text);
}

std::string Ttijdklokform::timeClockMinutes() const
{
    return m_timeMinutes.get_text();
}

std::string Ttijdklokform::switchClockMinutes() const
{
    return m_switchMinutes.get_text();
}

void Ttijdklokform::updateTimeButtons()
{
    const bool running = m_timeClock.running();
    m_timeStop.set_sensitive(running);
    // Start needs a text and a clock at rest: "10" with the clock stopped enables Start and
    // disables Stop, and once it runs the two swap. Whether the text is a whole number is left to
    // start().
    m_timeStart.set_sensitive(!blank(m_timeMinutes.get_text()) && !running);
}

void Ttijdklokform::updateSwitchButtons()
{
    // A paused switch clock counts as not running, so Start is available then and puts the figures
    // back at their starting places.
    const bool running = m_switchClock.running();
    m_switchStop.set_sensitive(running);
    m_switchStart.set_sensitive(!blank(m_switchMinutes.get_text()) && !running);
}

} // namespace zoobrix
