/*
 * Looks up the widget of each profile control once, at construction, and from then on shows, hides
 * or queries it by its enum value, which doubles as the index into the array of widgets.
 */
#include "browser/displaypart.h"

#include "platform/desktop/uiwidget.h"

namespace zoobrix {

const char* DisplayPart::controlName(Control control)
{
    switch (control) {
    case Control::printButton:
        return "ImgBtn7";
    case Control::exitButton:
        return "Panel13";
    case Control::addressBar:
        return "adrespanel";
    case Control::navigationArea:
        return "Panel9";
    case Control::navigationBar:
        return "navigatiebalk";
    case Control::miniMenu:
        return "minimenu";
    case Control::navigationButtons:
        return "navigatieknoppen";
    case Control::themePanel:
        return "categoriepanel";
    case Control::userPanel:
        return "userpanel";
    }
    return "";
}

DisplayPart::DisplayPart(const Glib::RefPtr<Gtk::Builder>& builder)
    : m_userLabel(uiWidget<Gtk::Label>(builder, "Label12"))
{
    // Relies on the Control values running from 0 without gaps. A control added to the enum needs
    // a case in controlName() and a larger controlCount.
    for (std::size_t i = 0; i < controlCount; ++i) {
        m_controls[i] = &uiWidget(builder, controlName(static_cast<Control>(i)));
    }
}

void DisplayPart::showControl(Control control, bool visible)
{
    // A value beyond the array makes at() throw std::out_of_range.
    m_controls.at(static_cast<std::size_t>(control))->set_visible(visible);
}

bool DisplayPart::controlShown(Control control) const
{
    return m_controls.at(static_cast<std::size_t>(control))->get_visible();
}

void DisplayPart::showUserLabel(const std::string& text)
{
    m_userLabel.set_text(text);
}

} // namespace zoobrix
