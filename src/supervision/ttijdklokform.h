#pragma once

#include "platform/desktop/uiwidget.h"
#include "supervision/browsingclock.h"
#include "supervision/switchclock.h"

#include <functional>
#include <gtkmm.h>
#include <memory>
#include <string>

namespace zoobrix {

// The clock dialog "Clocks": the time clock and the switch clock, each with its minutes field and its
// Start and Stop buttons, chosen by a side bar. Closing it leaves the clocks running. Messages for the
// parent go through the function given (a modal message box in the program).
class Ttijdklokform final : public Gtk::Window
{
public:
    static constexpr const char* title = "Clocks";
    using Tell = std::function<void(const std::string&)>;

    static std::unique_ptr<Ttijdklokform> create(BrowsingClock& timeClock, SwitchClock& switchClock,
                                                 Tell tell);

    // For Gtk::Builder::get_widget_derived only; use create().
    Ttijdklokform(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, BrowsingClock& timeClock,
                  SwitchClock& switchClock, Tell tell);
    ~Ttijdklokform() override;
    Ttijdklokform(const Ttijdklokform&) = delete;
    Ttijdklokform& operator=(const Ttijdklokform&) = delete;

    // Shows the dialog over parent, on the time clock's page.
    void showOver(Gtk::Window& parent);
    // Chooses a page: 0 the time clock, 1 the switch clock.
    void selectPage(int page);
    int selectedPage() const;

    // The buttons of the pages.
    void startTimeClock();
    void stopTimeClock();
    void startSwitchClock();
    void stopSwitchClock();

    // The minutes fields: the profile puts its minutes into the time clock's field before it starts it;
    // the switch clock reads its field at each tick.
    void setTimeClockMinutes(const std::string& text);
    std::string timeClockMinutes() const;
    std::string switchClockMinutes() const;

    // For tests only: a control of the dialog's layout by its id.
    template <class T = Gtk::Widget> T& control(const char* name) const
    {
        return uiWidget<T>(m_builder, name);
    }

private:
    void updateTimeButtons();
    void updateSwitchButtons();

    Glib::RefPtr<Gtk::Builder> m_builder;
    BrowsingClock& m_timeClock;
    SwitchClock& m_switchClock;
    Tell m_tell;
    Gtk::Stack& m_pages;
    Gtk::Entry& m_timeMinutes;   // tijdklokedit
    Gtk::Entry& m_switchMinutes; // wisselklokedit
    Gtk::Button& m_timeStart;
    Gtk::Button& m_timeStop;
    Gtk::Button& m_switchStart;
    Gtk::Button& m_switchStop;
    Glib::RefPtr<Gtk::CssProvider> m_style;
    std::shared_ptr<bool> m_lifetime = std::make_shared<bool>(true);
};

} // namespace zoobrix
