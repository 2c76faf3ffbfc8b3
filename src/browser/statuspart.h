#pragma once

#include "browser/statusindicator.h"

#include <array>
#include <gtkmm/builder.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <sigc++/sigc++.h>

namespace zoobrix {

class AddressList;
class MainWindowHost;

// The status indicator on the screen: the child's picture on the navigation bar (Image9, Image12,
// Image13), the parents' twins on the theme area (toegestaan2, verboden2, kapot2, status2), the blinking
// of "forbidden", the review caption accepteerblokkeer and the parents' load gauge Gauge2.
class StatusPart
{
public:
    StatusPart(const Glib::RefPtr<Gtk::Builder>& builder, MainWindowHost& host, const AddressList& blocked);
    ~StatusPart();
    StatusPart(const StatusPart&) = delete;
    StatusPart& operator=(const StatusPart&) = delete;

    void setStatus(StatusState state);
    void setProgress(int percent);
    // The review's offers to add the page to a list (Label41, Label37 with their pictures) are hidden.
    void hideListOffers();

    const StatusIndicator& indicator() const { return m_status; }
    bool blinkTimerRunning() const { return m_blinkTimer.connected(); }

    // A state that shows the address asks for the address boxes to be filled with the page's address.
    sigc::signal<void()>& signalShowAddress() { return m_showAddress; }

private:
    void applyPictures();
    bool blinkTick();

    MainWindowHost& m_host;
    const AddressList& m_blocked;
    Gtk::Widget& m_image9;
    Gtk::Widget& m_image12;
    Gtk::Widget& m_image13;
    Gtk::Widget& m_toegestaan2;
    Gtk::Widget& m_verboden2;
    Gtk::Widget& m_kapot2;
    Gtk::Widget& m_status2;
    Gtk::Label& m_reviewCaption;
    Gtk::ProgressBar& m_gauge;
    std::array<Gtk::Widget*, 4> m_listOffers; // Label41, Image41, Label37, Image37
    StatusIndicator m_status;
    sigc::connection m_blinkTimer; // knipperverboden
    sigc::signal<void()> m_showAddress;
};

} // namespace zoobrix
