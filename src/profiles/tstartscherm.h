#pragma once

#include "platform/desktop/uiwidget.h"
#include "profiles/newuserwizardrules.h"

#include <functional>
#include <gtkmm.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace zoobrix {

// The new-user wizard: a name, an age, the profile copied from the template for that age, a launcher on
// the desktop if the parent wants one, more users the same way, the user the browser starts with, and at
// the end the active user and the parents' password. One page at a time; "Close" at the bottom ends it on
// any page. The rules are NewUserWizardRules'.
class Tstartscherm final : public Gtk::Window
{
public:
    enum class Page
    {
        welcome,
        name,
        age,
        shortcut,
        anotherUser,
        defaultUser,
        finish
    };

    using Tell = std::function<void(Gtk::Window& over, const std::string& text)>;

    static std::unique_ptr<Tstartscherm> create(NewUserWizardRules::Services services, Tell tell);

    // For Gtk::Builder::get_widget_derived only; use create().
    Tstartscherm(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
                 NewUserWizardRules::Services services, Tell tell);
    ~Tstartscherm() override;
    Tstartscherm(const Tstartscherm&) = delete;
    Tstartscherm& operator=(const Tstartscherm&) = delete;

    // The first run: shown modal over parent (on the welcome page); returns when the wizard has closed.
    void showModalOver(Gtk::Window& parent);
    // From the user manager: beside it, not modal, on the name page with its fields reset.
    void showFromUserManager(Gtk::Window& userManager);

    void selectPage(Page page);
    std::optional<Page> selectedPage() const;

    // The parent's clicks (public so that tests act as the parent does).
    void nameNextClicked();
    void shortcutSwitchClicked();
    void iconClicked(std::size_t index);
    void shortcutNextClicked();
    void addAnotherClicked();
    void defaultUserChosen();
    void defaultNextClicked();
    void finishClicked();

    const std::string& chosenIcon() const { return m_icon; }
    NewUserWizardRules& rules() { return m_rules; }

    // For tests only: a control of the window's layout by its id.
    template <class T = Gtk::Widget> T& control(const char* name) const
    {
        return uiWidget<T>(m_builder, name);
    }

private:
    void connectControls();
    void pageShown(Page page);
    void activeChanged();
    void resetFields();
    void tell(const std::string& text);
    int age();
    std::string name() const;

    Glib::RefPtr<Gtk::Builder> m_builder;
    NewUserWizardRules::Services m_services;
    NewUserWizardRules m_rules;
    Tell m_tell;
    Gtk::Stack& m_pages;
    Gtk::Entry& m_nameField;
    Gtk::SpinButton& m_ageField;
    Gtk::CheckButton& m_shortcutSwitch;
    Gtk::ComboBoxText& m_defaultUser;
    std::string m_icon;
    bool m_gone = false;   // the window is being destroyed
    bool m_asking = false; // a message of this window shows
    bool m_left = true;    // the wizard was left for another window (or was hidden)
    Glib::RefPtr<Gtk::CssProvider> m_style;
};

} // namespace zoobrix
