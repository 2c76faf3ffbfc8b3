/*
 * Runs a paged window that adds users one by one. A button handler passes the input of its page to
 * m_rules where that is needed and then calls selectPage, which switches the stack and lets
 * pageShown prepare the new page. Name and age stay in their widgets and are read from there when
 * a later page needs them; copyTemplate is called only when the shortcut page is left. Activation
 * signals meet in activeChanged, where m_left asks for a restart at the first page, while m_asking
 * keeps the wizard's own messages from counting as leaving.
 */
#include "profiles/tstartscherm.h"

#include "core/folders.h"
#include "core/programstate.h"
#include "platform/desktop/modalrun.h"
#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"
#include "profiles/profilesresources.h"
#include "profiles/startuserfile.h"
#include "profiles/userdirectory.h"
#include "profiles/usermanagerrules.h"

#include <array>
#include <utility>

namespace zoobrix {

namespace {

// These names must match the child names of the stack in the layout, since selectPage searches by
// page and selectedPage by name. A page without a row here would leave the stack where it is while
// pageShown already prepares the new page.
constexpr std::array<std::pair<Tstartscherm::Page, const char*>, 7> pageNames = {{
    {Tstartscherm::Page::welcome, "welkom"},
    {Tstartscherm::Page::name, "naam"},
    {Tstartscherm::Page::age, "leeftijd"},
    {Tstartscherm::Page::shortcut, "snelkoppeling"},
    {Tstartscherm::Page::anotherUser, "nogeen"},
    {Tstartscherm::Page::defaultUser, "standaard"},
    {Tstartscherm::Page::finish, "klaar"},
}};

} // namespace

std::unique_ptr<Tstartscherm> Tstartscherm::create(NewUserWizardRules::Services services, Tell tell)
{
    // The layout is read from the compiled-in resources, so they must be registered before the
    // builder asks for it.
    registerProfilesResources();
    auto builder =
        Gtk::Builder::create_from_resource(std::string(profilesResourcePrefix) + "tstartscherm.ui");
    // The builder hands the extra arguments to the constructor after its own two. A toplevel
    // window made this way belongs to the caller, hence the unique_ptr.
    std::unique_ptr<Tstartscherm> window(Gtk::Builder::get_widget_derived<Tstartscherm>(
        builder, "Tstartscherm", std::move(services), std::move(tell)));
    if (!window) {
        throw std::runtime_error("the wizard's layout holds no Tstartscherm");
    }
    return window;
}

// The parameter services has been moved from when m_rules is built, so m_rules takes the member
// m_services. This relies on m_services being declared before m_rules in the class.
Tstartscherm::Tstartscherm(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
                           NewUserWizardRules::Services services, Tell tell)
    : Gtk::Window(object), m_builder(builder), m_services(std::move(services)), m_rules(m_services),
      m_tell(std::move(tell)), m_pages(uiWidget<Gtk::Stack>(builder, "wizardpaginas")),
      m_nameField(uiWidget<Gtk::Entry>(builder, "naamedit")),
      m_ageField(uiWidget<Gtk::SpinButton>(builder, "leeftijdedit")),
      m_shortcutSwitch(uiWidget<Gtk::CheckButton>(builder, "CBsnelkoppeling")),
      m_defaultUser(uiWidget<Gtk::ComboBoxText>(builder, "standaardlijst"))
{
    set_title(NewUserWizardRules::wizardTitle);
    m_style = Gtk::CssProvider::create();
    m_style->load_from_resource(std::string(profilesResourcePrefix) + "profiles.css");
    // The style sheet applies to the whole display, not just to this window, and stays there until
    // the destructor removes it.
    Gtk::StyleContext::add_provider_for_display(get_display(), m_style,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    uiWidget<Gtk::Picture>(builder, "welkombeeld")
        .set_resource(std::string(profilesResourcePrefix) + "welkom.svg");
    // The layout needs one image for each icon file, numbered from 0: with six files, wicoonbeeld0
    // to wicoonbeeld5.
    for (std::size_t i = 0; i < UserManagerRules::iconFiles().size(); ++i) {
        const std::string id = "wicoonbeeld" + std::to_string(i);
        uiWidget<Gtk::Image>(builder, id.c_str())
            .set(pngTwin(m_services.folders.programFolder / UserManagerRules::iconFiles()[i]).string());
    }
    connectControls();
    resetFields();
    selectPage(Page::welcome);
}

Tstartscherm::~Tstartscherm()
{
    // Set before the members and widgets are torn down, because a combo box that empties or a
    // window that loses activation still emits signals; the handlers that test m_gone then stay
    // out of a half-destroyed object.
    m_gone = true;
    if (m_style) {
        Gtk::StyleContext::remove_provider_for_display(get_display(), m_style);
    }
}

void Tstartscherm::connectControls()
{
    const auto onClick = [this](const char* id, const char* what, std::function<void()> handler) {
        // The handler keeps the pointer what for as long as the button lives, so callers must pass
        // a string literal or something equally lasting. The id is needed only during this call.
        uiWidget<Gtk::Button>(m_builder, id).signal_clicked().connect([what, handler = std::move(handler)] {
            guarded(what, handler);
        });
    };
    onClick("startknop", "Start", [this] { selectPage(Page::name); });
    onClick("naamverder", "Next on the name page", [this] { nameNextClicked(); });
    m_nameField.signal_activate().connect(
        [this] { guarded("Enter on the name page", [this] { nameNextClicked(); }); });
    m_nameField.signal_changed().connect([this] {
        uiWidget<Gtk::Button>(m_builder, "naamverder").set_sensitive(!m_nameField.get_text().empty());
    });
    onClick("leeftijdterug", "Back on the age page", [this] { selectPage(Page::name); });
    onClick("leeftijdverder", "Next on the age page", [this] { selectPage(Page::shortcut); });
    // A text that is not a number counts as the youngest age.
    m_ageField.signal_input().connect(
        [this](double& value) {
            // Returning true tells the spin button that value already holds the converted text, so
            // GTK's own number parsing is skipped. The false below connects this handler before
            // the default one.
            value = NewUserWizardRules::ageFromText(m_ageField.get_text());
            return true;
        },
        false);
    m_shortcutSwitch.signal_toggled().connect(
        [this] { guarded("the shortcut switch", [this] { shortcutSwitchClicked(); }); });
    for (std::size_t i = 0; i < UserManagerRules::iconFiles().size(); ++i) {
        const std::string id = "wicoon" + std::to_string(i);
        uiWidget<Gtk::Button>(m_builder, id.c_str()).signal_clicked().connect([this, i] { iconClicked(i); });
    }
    onClick("snelkoppelingterug", "Back on the shortcut page", [this] { selectPage(Page::age); });
    onClick("snelkoppelingverder", "Next on the shortcut page", [this] { shortcutNextClicked(); });
    onClick("nogeenknop", "Add another user", [this] { addAnotherClicked(); });
    onClick("nogeenverder", "Next on the another-user page", [this] { selectPage(Page::defaultUser); });
    // This fires for typed text as well as for a picked row, and also while pageShown refills the
    // list.
    m_defaultUser.signal_changed().connect([this] {
        if (!m_gone) {
            guarded("a default user", [this] { defaultUserChosen(); });
        }
    });
    onClick("standaardverder", "Next on the default-user page", [this] { defaultNextClicked(); });
    // A combo box has an entry only if the layout gives it one, so the pointer is tested here and
    // in pageShown.
    if (auto* entry = m_defaultUser.get_entry()) {
        entry->signal_activate().connect(
            [this] { guarded("Enter on the default-user page", [this] { defaultNextClicked(); }); });
    }
    onClick("klaarterug", "Back on the finish page", [this] { selectPage(Page::defaultUser); });
    onClick("klaarknop", "Finish", [this] { finishClicked(); });
    onClick("sluitlink", "Close", [this] { close(); });
    // The property changes both when the window gains activation and when it loses it;
    // activeChanged tells the two apart.
    property_is_active().signal_changed().connect([this] {
        if (!m_gone) {
            guarded("activation", [this] { activeChanged(); });
        }
    });
    signal_hide().connect([this] { m_left = true; });
}

void Tstartscherm::tell(const std::string& text)
{
    // Showing a message takes the activation away from the wizard. Without this flag activeChanged
    // would set m_left, and closing the message about a refused name would restart the wizard.
    m_asking = true;
    m_tell(*this, text);
    m_asking = false;
}

void Tstartscherm::resetFields()
{
    m_nameField.set_text("");
    m_ageField.set_value(NewUserWizardRules::startAge);
    m_shortcutSwitch.set_active(false);
    // The toggled signal comes only when the switch really changes. If it was off already,
    // shortcutSwitchClicked does not run, so the panel and the icon are reset here too.
    uiWidget<Gtk::Widget>(m_builder, "icoonpanel").set_visible(false);
    iconClicked(3);
}

void Tstartscherm::showModalOver(Gtk::Window& parent)
{
    // The window is not visible yet, so activeChanged passes its first test and, with m_left set,
    // chooses the starting page before the window appears.
    m_left = true;
    activeChanged();
    runModal(*this, &parent);
}

void Tstartscherm::showFromUserManager(Gtk::Window& userManager)
{
    set_title(NewUserWizardRules::wizardTitle);
    resetFields();
    set_transient_for(userManager);
    set_modal(false);
    m_left = true;
    activeChanged();
    // activeChanged chooses the welcome page while state.firstRun is set; this call puts the name
    // page in front in that case too.
    selectPage(Page::name);
    present();
}

// Losing activation only marks the wizard as left; the next activation does the restart. With
// firstRun false, a parent who goes from the age page to another window and back lands on the name
// page, with the typed name and age still in their fields.
void Tstartscherm::activeChanged()
{
    if (!is_active() && get_visible()) {
        // Left for another window; a message of the wizard itself does not count.
        if (!m_asking) {
            m_left = true;
        }
        return;
    }
    if (!m_left) {
        return;
    }
    m_left = false;
    selectPage(m_services.state.firstRun ? Page::welcome : Page::name);
    // Choosing the first row also puts its text in the entry and triggers defaultUserChosen; an
    // empty list has no row 0 to choose.
    if (m_defaultUser.get_model() && m_defaultUser.get_model()->children().size() > 0) {
        m_defaultUser.set_active(0);
    }
}

void Tstartscherm::selectPage(Page page)
{
    for (const auto& [value, id] : pageNames) {
        if (value == page) {
            m_pages.set_visible_child(id);
        }
    }
    // Runs even when the page was showing already, so its heading, list and focus are brought up
    // to date each time.
    pageShown(page);
}

std::optional<Tstartscherm::Page> Tstartscherm::selectedPage() const
{
    const std::string shown = m_pages.get_visible_child_name();
    for (const auto& [value, id] : pageNames) {
        if (shown == id) {
            return value;
        }
    }
    return std::nullopt;
}

std::string Tstartscherm::name() const
{
    return m_nameField.get_text();
}

int Tstartscherm::age()
{
    // Makes the spin button convert its typed text now, through the input handler above. Without
    // it the value could still be the one from before the last typing.
    m_ageField.update();
    return m_ageField.get_value_as_int();
}

void Tstartscherm::pageShown(Page page)
{
    // The button that goes on has the keyboard focus, so that Enter goes on (the name page's field
    // excepted).
    const auto focus = [this](const char* id) { uiWidget<Gtk::Widget>(m_builder, id).grab_focus(); };
    switch (page) {
    case Page::welcome:
        focus("startknop");
        break;
    case Page::finish:
        focus("klaarknop");
        break;
    case Page::name:
        uiWidget<Gtk::Button>(m_builder, "naamverder").set_sensitive(!m_nameField.get_text().empty());
        m_nameField.grab_focus();
        break;
    case Page::age:
        uiWidget<Gtk::Label>(m_builder, "leeftijdkop").set_text(NewUserWizardRules::ageHeading(name()));
        focus("leeftijdverder");
        break;
    case Page::shortcut:
        uiWidget<Gtk::Label>(m_builder, "snelkoppelingkop")
            .set_text(NewUserWizardRules::shortcutHeading(name()));
        focus("snelkoppelingverder");
        break;
    case Page::anotherUser:
        uiWidget<Gtk::Label>(m_builder, "nogeenkop").set_text(NewUserWizardRules::addedHeading(name()));
        focus("nogeenverder");
        break;
    case Page::defaultUser: {
        // The entry gets this text only after the list has been refilled, so that emptying and
        // filling the list cannot replace it.
        const std::string text = m_rules.startUser();
        m_defaultUser.remove_all();
        for (const std::string& user : visibleUsers(m_services.folders.usersFolder)) {
            m_defaultUser.append(user);
        }
        if (auto* entry = m_defaultUser.get_entry()) {
            entry->set_text(text);
        }
        // Refilling the list and setting the text can run defaultUserChosen, which may show these
        // lines, so they are hidden after that.
        uiWidget<Gtk::Widget>(m_builder, "standaardregel1").set_visible(false);
        uiWidget<Gtk::Widget>(m_builder, "standaardregel2").set_visible(false);
        // The parent picks a name or types one; Enter goes on.
        if (auto* entry = m_defaultUser.get_entry()) {
            entry->grab_focus();
        }
        break;
    }
    default:
        break;
    }
}

void Tstartscherm::nameNextClicked()
{
    // Enter in the field gets here even while the Next button is insensitive.
    if (m_nameField.get_text().empty()) {
        m_nameField.grab_focus();
        return;
    }
    if (!m_rules.testName(name())) {
        tell(NewUserWizardRules::invalidNameMessage);
        m_nameField.set_text("");
        m_nameField.grab_focus();
        return;
    }
    selectPage(Page::age);
}

void Tstartscherm::shortcutSwitchClicked()
{
    // Switching in either direction also returns the icon to index 3, Zrood2.ico, so an earlier
    // choice is not kept.
    uiWidget<Gtk::Widget>(m_builder, "icoonpanel").set_visible(m_shortcutSwitch.get_active());
    iconClicked(3);
}

void Tstartscherm::iconClicked(std::size_t index)
{
    const auto& files = UserManagerRules::iconFiles();
    if (index >= files.size()) {
        return;
    }
    // m_icon keeps the .ico name, which shortcutNextClicked passes on; only the picture uses the
    // .png beside it.
    m_icon = files[index];
    uiWidget<Gtk::Image>(m_builder, "wgekozenicoon")
        .set(pngTwin(m_services.folders.programFolder / m_icon).string());
}

void Tstartscherm::shortcutNextClicked()
{
    // The profile is made before the launcher that refers to the user. A launcher that fails gives
    // a message but does not hold the wizard on this page.
    m_rules.copyTemplate(name(), age());
    if (m_shortcutSwitch.get_active() && !m_rules.createShortcut(name(), m_icon)) {
        tell(NewUserWizardRules::shortcutFailedMessage);
    }
    selectPage(Page::anotherUser);
}

void Tstartscherm::addAnotherClicked()
{
    resetFields();
    selectPage(Page::name);
}

void Tstartscherm::defaultUserChosen()
{
    const std::string chosen = m_defaultUser.get_active_text();
    // A typed name has no active row (-1), so the two lines show only for a name picked from the
    // list. Picking a user and then editing the text hides them again.
    const bool shown = m_defaultUser.get_active_row_number() >= 0 && !trimmedBlanks(chosen).empty();
    uiWidget<Gtk::Label>(m_builder, "standaardregel2").set_text(NewUserWizardRules::defaultUserLine(chosen));
    uiWidget<Gtk::Widget>(m_builder, "standaardregel1").set_visible(shown);
    uiWidget<Gtk::Widget>(m_builder, "standaardregel2").set_visible(shown);
}

void Tstartscherm::defaultNextClicked()
{
    const std::string text = m_defaultUser.get_active_text();
    // The text may be typed rather than picked. An empty one leaves the start user as it was, and
    // a failure is reported without keeping the parent on this page.
    if (!text.empty() && !m_rules.makeStartUser(text)) {
        tell(StartUserFile::noRightsMessage);
    }
    selectPage(Page::finish);
}

void Tstartscherm::finishClicked()
{
    const std::string chosen = m_defaultUser.get_active_text();
    // Set before hide, because hiding can end the modal run and return control to the code that
    // waits for the wizard.
    m_services.state.activeUser = chosen;
    hide();
    m_rules.finish(chosen);
}

} // namespace zoobrix
