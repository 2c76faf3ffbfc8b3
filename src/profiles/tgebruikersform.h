#pragma once

#include "platform/desktop/uiwidget.h"
#include "profiles/profileapplication.h"
#include "profiles/usermanagerrules.h"
#include "themes/themelistbox.h"

#include <array>
#include <functional>
#include <gtkmm.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zoobrix {

// The user manager "Users": the parents' window for users and the editor of the active profile. A side bar
// chooses one of eight pages; every switch and text of the record is shown by one control and changed in
// place. The rules are UserManagerRules'; this window shows pages and passes the clicks on.
class Tgebruikersform final : public Gtk::Window,
                              public ProfileApplication::UserManager,
                              private UserManagerRules::Questions
{
public:
    // The pages in their fixed order.
    enum class Page
    {
        security = 0,
        themes = 1,
        extra = 2,
        shortcut = 3,
        saveAs = 4,
        newUser = 5,
        openUser = 6,
        deleteUser = 7
    };

    using Tell = std::function<void(Gtk::Window& over, const std::string& text)>;
    using Ask = std::function<bool(Gtk::Window& over, const std::string& question)>;

    struct Services
    {
        ProgramState& state;
        UserProfile& profile;
        const Folders& folders;
        ProfileApplication& profiles;
        DesktopLauncher::Target launcher;
        std::function<void()> applyMenuLock;
        Tell tell;
        Ask ask;
        // The side bar's "Wizard": the new-user wizard opens beside this window.
        std::function<void()> openWizard;
        // Whether the wizard is showing (coming back from it reloads the profile).
        std::function<bool()> wizardShowing;
    };

    static std::unique_ptr<Tgebruikersform> create(Services services);

    // For Gtk::Builder::get_widget_derived only; use create().
    Tgebruikersform(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, Services services);
    ~Tgebruikersform() override;
    Tgebruikersform(const Tgebruikersform&) = delete;
    Tgebruikersform& operator=(const Tgebruikersform&) = delete;

    // Shows the window modal over parent (on the page chosen last, the open-user page at first). The
    // profile is read again and the changed flag cleared.
    void showOver(Gtk::Window& parent);
    void selectPage(Page page);
    std::optional<Page> selectedPage() const;

    // ProfileApplication::UserManager
    void fillThemeList() override;
    void setProfileChanged(bool changed) override { m_rules.setProfileChanged(changed); }
    bool profileChanged() const { return m_rules.profileChanged(); }

    // The controls show the active record.
    void showRecord();

    // The parent's clicks (public so that tests act as the parent does).
    void saveClicked();
    void saveAsClicked();
    void createClicked();
    void openClicked();
    void deleteClicked();
    void startSwitchClicked();
    void iconClicked(std::size_t index);
    void createShortcutClicked();
    void addThemeClicked();
    void removeThemeClicked();
    void moveThemeClicked(int step);

    const std::string& chosenIcon() const { return m_icon; }
    UserManagerRules& rules() { return m_rules; }
    ThemeListBox& openList() { return m_openList; }
    ThemeListBox& deleteList() { return m_deleteList; }
    ThemeListBox& availableList() { return m_availableList; }
    ThemeListBox& allowedList() { return m_allowedList; }
    ThemeListBox& saveAsList() { return m_saveAsList; }
    ThemeListBox& newList() { return m_newList; }

    // For tests only: a control of the window's layout by its id.
    template <class T = Gtk::Widget> T& control(const char* name) const
    {
        return uiWidget<T>(m_builder, name);
    }

private:
    struct SwitchControl
    {
        const char* id;
        bool UserProfile::*field;
    };
    struct TextControl
    {
        const char* id;
        std::string UserProfile::*field;
    };
    static const std::array<SwitchControl, 30>& switchControls();
    static const std::array<TextControl, 3>& textControls();

    // UserManagerRules::Questions
    void tell(const std::string& text) override;
    bool ask(const std::string& question) override;

    void connectControls();
    void connectSideBar();
    void pageShown(Page page);
    void showActiveUserLine(Page page);
    void activeChanged();
    bool closeRequested();
    void fillUserList(ThemeListBox& list, Gtk::Label& status);
    std::optional<std::size_t> selectedAllowed();
    void showAllowed(std::optional<std::size_t> selected);
    void resetNamePage(Gtk::Entry& field, Gtk::Button& button, ThemeListBox& list, Gtk::Widget& panel);

    Glib::RefPtr<Gtk::Builder> m_builder;
    Services m_services;
    UserManagerRules m_rules;
    Gtk::Stack& m_pages;
    ThemeListBox m_availableList;
    ThemeListBox m_allowedList;
    ThemeListBox m_openList;
    ThemeListBox m_deleteList;
    ThemeListBox m_saveAsList;
    ThemeListBox m_newList;
    Gtk::Label& m_openStatus;
    Gtk::Label& m_deleteStatus;
    Gtk::CheckButton& m_startSwitch;
    Gtk::Entry& m_saveAsField;
    Gtk::Entry& m_newField;
    std::string m_icon = UserManagerRules::redIcon;
    bool m_gone = false;    // the window is being destroyed: its lists empty themselves
    bool m_loading = false; // the controls are being filled: no edit of the record
    bool m_asking = false;  // a message or question of this window shows
    bool m_reload = false;  // the next activation reads the profile again
    Glib::RefPtr<Gtk::CssProvider> m_style;
};

} // namespace zoobrix
