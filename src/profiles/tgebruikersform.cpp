/*
 * Runs the user manager window: it ties the widgets of a layout to the shared user profile and
 * hands the decisions to m_rules. An edit in a switch or text field goes straight into
 * m_services.profile and marks it changed; showRecord carries the record the other way, with
 * m_loading raised so that those handlers stay quiet. create builds the window, and showOver loads
 * the active user's profile before presenting it. Choosing a page goes through selectPage, which
 * also refreshes it. Closing goes through closeRequested, which can keep the window open on the
 * page that needs attention.
 */
#include "profiles/tgebruikersform.h"

#include "base/log.h"
#include "core/folders.h"
#include "core/programstate.h"
#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"
#include "platform/mainloopwait.h"
#include "profiles/profilesresources.h"
#include "profiles/userdirectory.h"
#include "profiles/userprofile.h"
#include "themes/themestorage.h"

#include <chrono>
#include <glib.h>
#include <utility>

namespace zoobrix {

namespace {

// The side bar's entries that choose a page.
constexpr std::array<std::pair<const char*, Tgebruikersform::Page>, 8> sideBarPages = {{
    {"zijnieuw", Tgebruikersform::Page::newUser},
    {"zijopen", Tgebruikersform::Page::openUser},
    {"zijverwijder", Tgebruikersform::Page::deleteUser},
    {"zijbeveiliging", Tgebruikersform::Page::security},
    {"zijthema", Tgebruikersform::Page::themes},
    {"zijextra", Tgebruikersform::Page::extra},
    {"zijsnelkoppeling", Tgebruikersform::Page::shortcut},
    {"zijopslaanals", Tgebruikersform::Page::saveAs},
}};

// The stack's children are named after the number of their enum value, so Page value 2 is the
// child "2". selectedPage turns the name back into a Page, and showActiveUserLine builds label ids
// from it; renumbering the enum therefore means renaming widgets in the layout.
std::string pageName(Tgebruikersform::Page page)
{
    return std::to_string(static_cast<int>(page));
}

} // namespace

// One row serves both directions: connectControls writes the field from the box, showRecord sets
// the box from the field. Several ids do not resemble their field (CBHQX drives Toonmpg, CBEXE
// drives Toonasf), so the pairing here is what counts, not the names.
const std::array<Tgebruikersform::SwitchControl, 30>& Tgebruikersform::switchControls()
{
    static const std::array<SwitchControl, 30> controls = {{
        {"CBZOU", &UserProfile::Kindonvriendelijk},
        {"CBZVU", &UserProfile::Kindvriendelijk},
        {"CBALT", &UserProfile::Nieteruit},
        {"CBDIA", &UserProfile::Geendialoog},
        {"CBMENU", &UserProfile::Blokmenu},
        {"CBrestart", &UserProfile::Restart},
        {"CBDOC", &UserProfile::Blokdoc},
        {"CBPDF", &UserProfile::Blokpdf},
        {"CBXLS", &UserProfile::Blokxls},
        {"CBTXT", &UserProfile::Bloktxt},
        {"CBPPT", &UserProfile::Blokppt},
        {"CBHQX", &UserProfile::Toonmpg},
        {"CBVBS", &UserProfile::Toonmpeg},
        {"CBEXE", &UserProfile::Toonasf},
        {"CBWMV", &UserProfile::Toonwmv},
        {"CBTAR", &UserProfile::Toonmov},
        {"CBjs", &UserProfile::Toonavi},
        {"CBPS", &UserProfile::Toonrealmedia},
        {"CBZIP", &UserProfile::ToonWindowsMedia},
        {"CBREG", &UserProfile::ToonQuickTime},
        {"CBNavigatieknop", &UserProfile::Hidenavigatieknoppen},
        {"CBthema", &UserProfile::Hidethema},
        {"CBgebruiker", &UserProfile::Hideuser},
        {"CBnavigatiebalk", &UserProfile::Hidenavbalk},
        {"CBSLUIT", &UserProfile::Toonsluit},
        {"CBADRES", &UserProfile::Hideadres},
        {"CBPRINTTOON", &UserProfile::Hideprint},
        {"CBTIJD", &UserProfile::StartTijdKlok},
        {"CBWISSEL", &UserProfile::StartWisselKlok},
        {"CBHINT", &UserProfile::ToonHint},
    }};
    return controls;
}

// The two clock fields are kept as text, so whatever is typed lands in the record unconverted.
// closeRequested leads back to these same two entries when m_rules objects to their minutes.
const std::array<Tgebruikersform::TextControl, 3>& Tgebruikersform::textControls()
{
    static const std::array<TextControl, 3> controls = {{
        {"tijdedit", &UserProfile::MinTijdKlok},
        {"wisseledit", &UserProfile::MinWisselKlok},
        {"startURL", &UserProfile::StartURL},
    }};
    return controls;
}

std::unique_ptr<Tgebruikersform> Tgebruikersform::create(Services services)
{
    // The layout is itself part of the resource bundle, so the bundle has to be registered before
    // the builder can find it.
    registerProfilesResources();
    auto builder =
        Gtk::Builder::create_from_resource(std::string(profilesResourcePrefix) + "tgebruikersform.ui");
    // A top-level window from the builder belongs to the caller, who must delete it; the
    // unique_ptr takes over that duty at once.
    std::unique_ptr<Tgebruikersform> window(
        Gtk::Builder::get_widget_derived<Tgebruikersform>(builder, "Tgebruikersform", std::move(services)));
    if (!window) {
        throw std::runtime_error("the user manager's layout holds no Tgebruikersform");
    }
    return window;
}

// The rules are built from the members of m_services, not from the parameter, which has been moved
// from by then; m_services must therefore be declared before m_rules in the class. The window
// passes itself along while still under construction, so the rules' constructor must not call back
// through it.
Tgebruikersform::Tgebruikersform(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
                                 Services services)
    : Gtk::Window(object), m_builder(builder), m_services(std::move(services)),
      m_rules(UserManagerRules::Services{m_services.state, m_services.profile, m_services.folders,
                                         m_services.profiles, *this, m_services.launcher,
                                         m_services.applyMenuLock}),
      m_pages(uiWidget<Gtk::Stack>(builder, "paginas")),
      m_availableList(uiWidget<Gtk::ListBox>(builder, "beschikbaarlijst")),
      m_allowedList(uiWidget<Gtk::ListBox>(builder, "toegestaanlijst")),
      m_openList(uiWidget<Gtk::ListBox>(builder, "openlijst")),
      m_deleteList(uiWidget<Gtk::ListBox>(builder, "verwijderlijst")),
      m_saveAsList(uiWidget<Gtk::ListBox>(builder, "opslaanalslijst")),
      m_newList(uiWidget<Gtk::ListBox>(builder, "nieuwlijst")),
      m_openStatus(uiWidget<Gtk::Label>(builder, "openstatus")),
      m_deleteStatus(uiWidget<Gtk::Label>(builder, "verwijderstatus")),
      m_startSwitch(uiWidget<Gtk::CheckButton>(builder, "CBstart")),
      m_saveAsField(uiWidget<Gtk::Entry>(builder, "opslaanalsedit")),
      m_newField(uiWidget<Gtk::Entry>(builder, "nieuwedit"))
{
    set_title(UserManagerRules::title);
    m_style = Gtk::CssProvider::create();
    m_style->load_from_resource(std::string(profilesResourcePrefix) + "profiles.css");
    // The style is attached to the display rather than to this window, so it outlives the window
    // unless the destructor removes it.
    Gtk::StyleContext::add_provider_for_display(get_display(), m_style,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    // The six icons of a launcher show their pictures from the program folder.
    for (std::size_t i = 0; i < UserManagerRules::iconFiles().size(); ++i) {
        const std::string id = "icoonbeeld" + std::to_string(i);
        uiWidget<Gtk::Image>(builder, id.c_str())
            .set(pngTwin(m_services.folders.programFolder / UserManagerRules::iconFiles()[i]).string());
    }
    connectControls();
    connectSideBar();
    uiWidget<Gtk::CheckButton>(builder, "CBactiveer").set_active(true);
    // From here on the profiles service can reach this window; the destructor withdraws the
    // pointer again.
    m_services.profiles.setUserManager(this);
    fillThemeList();
    selectPage(Page::openUser);
}

Tgebruikersform::~Tgebruikersform()
{
    // The child widgets are torn down after this body has run and may still emit signals then,
    // such as a row losing its selection. Handlers that look at this flag return before touching
    // members that are already destroyed.
    m_gone = true;
    m_services.profiles.setUserManager(nullptr);
    if (m_style) {
        Gtk::StyleContext::remove_provider_for_display(get_display(), m_style);
    }
}

void Tgebruikersform::connectControls()
{
    for (const SwitchControl& entry : switchControls()) {
        auto& box = uiWidget<Gtk::CheckButton>(m_builder, entry.id);
        // Capturing the reference binds to the widget itself, not to the loop's local name, so it
        // stays valid after the loop for as long as the widget lives. The member pointer is copied
        // for the same reason.
        box.signal_toggled().connect([this, &box, field = entry.field] {
            // Without the m_loading check, showing a freshly loaded profile would mark it as
            // changed.
            if (m_loading || m_gone) {
                return;
            }
            // There is no separate edit buffer: the shared record changes at the click, before
            // anything is saved. Dropping an edit means loading the profile again.
            m_services.profile.*field = box.get_active();
            m_rules.setProfileChanged(true);
        });
    }
    for (const TextControl& entry : textControls()) {
        auto& field = uiWidget<Gtk::Entry>(m_builder, entry.id);
        field.signal_changed().connect([this, &field, member = entry.field] {
            if (m_loading || m_gone) {
                return;
            }
            m_services.profile.*member = field.get_text();
            m_rules.setProfileChanged(true);
        });
    }
    // The buttons of the name pages work only while their field holds a name.
    auto& saveAsButton = uiWidget<Gtk::Button>(m_builder, "opslaanalsknop");
    m_saveAsField.signal_changed().connect(
        [this, &saveAsButton] { saveAsButton.set_sensitive(!m_saveAsField.get_text().empty()); });
    saveAsButton.signal_clicked().connect([this] { guarded("Save as", [this] { saveAsClicked(); }); });
    auto& createButton = uiWidget<Gtk::Button>(m_builder, "maakknop");
    m_newField.signal_changed().connect(
        [this, &createButton] { createButton.set_sensitive(!m_newField.get_text().empty()); });
    createButton.signal_clicked().connect([this] { guarded("Create", [this] { createClicked(); }); });

    m_openList.box().signal_row_selected().connect([this](Gtk::ListBoxRow* row) {
        if (m_gone) {
            return;
        }
        guarded("a user selected", [this, row] {
            // The signal also comes with a null row when the selection is cleared; then the button
            // goes off and the rest is skipped.
            uiWidget<Gtk::Button>(m_builder, "openknop").set_sensitive(row != nullptr);
            if (row == nullptr) {
                return;
            }
            const std::string name = m_openList.selected();
            m_openStatus.set_text(UserManagerRules::selectedUserText(name));
            // An empty result leaves the switch as it stood. Otherwise the switch is set under
            // m_loading, because its toggled handler would take a change to on for a click and
            // make this user the start user merely for being selected.
            if (const auto starts = m_rules.startsWith(name)) {
                m_loading = true;
                m_startSwitch.set_active(*starts);
                m_loading = false;
            }
        });
    });
    uiWidget<Gtk::Button>(m_builder, "openknop").signal_clicked().connect([this] {
        guarded("Open", [this] { openClicked(); });
    });
    m_startSwitch.signal_toggled().connect([this] {
        if (!m_loading) {
            guarded("the start-user switch", [this] { startSwitchClicked(); });
        }
    });
    m_deleteList.box().signal_row_selected().connect([this](Gtk::ListBoxRow* row) {
        if (m_gone) {
            return;
        }
        uiWidget<Gtk::Button>(m_builder, "verwijderknop").set_sensitive(row != nullptr);
        if (row != nullptr) {
            m_deleteStatus.set_text(UserManagerRules::selectedUserText(m_deleteList.selected()));
        }
    });
    uiWidget<Gtk::Button>(m_builder, "verwijderknop").signal_clicked().connect([this] {
        guarded("Delete", [this] { deleteClicked(); });
    });

    uiWidget<Gtk::Button>(m_builder, "naarrechts").signal_clicked().connect([this] {
        guarded("add a theme", [this] { addThemeClicked(); });
    });
    uiWidget<Gtk::Button>(m_builder, "naarlinks").signal_clicked().connect([this] {
        guarded("remove a theme", [this] { removeThemeClicked(); });
    });
    uiWidget<Gtk::Button>(m_builder, "omhoog").signal_clicked().connect([this] {
        guarded("a theme up", [this] { moveThemeClicked(-1); });
    });
    uiWidget<Gtk::Button>(m_builder, "omlaag").signal_clicked().connect([this] {
        guarded("a theme down", [this] { moveThemeClicked(1); });
    });

    for (std::size_t i = 0; i < UserManagerRules::iconFiles().size(); ++i) {
        // The same index links three things: the button "icoon0", the picture "icoonbeeld0" and
        // the first entry of iconFiles().
        const std::string id = "icoon" + std::to_string(i);
        uiWidget<Gtk::Button>(m_builder, id.c_str()).signal_clicked().connect([this, i] { iconClicked(i); });
    }
    uiWidget<Gtk::Button>(m_builder, "maaksnelkoppeling").signal_clicked().connect([this] {
        guarded("Create a shortcut", [this] { createShortcutClicked(); });
    });

    // The false at the end connects this ahead of GTK's default handler, so returning true stops
    // the window from being closed.
    signal_close_request().connect(
        [this] {
            bool refuse = false;
            guarded("closing the user manager", [this, &refuse] { refuse = closeRequested(); });
            return refuse;
        },
        false);
    // The property changes both on gaining and on losing the focus; activeChanged tells the two
    // apart.
    property_is_active().signal_changed().connect(
        [this] { guarded("activation", [this] { activeChanged(); }); });
}

void Tgebruikersform::connectSideBar()
{
    for (const auto& [id, page] : sideBarPages) {
        uiWidget<Gtk::Button>(m_builder, id).signal_clicked().connect([this, page = page] {
            guarded("a user manager page", [this, page] { selectPage(page); });
        });
    }
    uiWidget<Gtk::Button>(m_builder, "zijopslaan").signal_clicked().connect([this] {
        guarded("Save", [this] { saveClicked(); });
    });
    uiWidget<Gtk::Button>(m_builder, "zijwizard").signal_clicked().connect([this] {
        if (m_services.openWizard) {
            guarded("the wizard", [this] { m_services.openWizard(); });
        }
    });
    // Going through close() raises the close request, so this button meets the same checks as the
    // window's own close control.
    uiWidget<Gtk::Button>(m_builder, "zijsluit").signal_clicked().connect([this] { close(); });
}

void Tgebruikersform::tell(const std::string& text)
{
    // While the message is up this window is no longer the active one. The flag keeps
    // activeChanged from taking that for a departure to the wizard and reloading the profile
    // afterwards.
    m_asking = true;
    m_services.tell(*this, text);
    m_asking = false;
}

bool Tgebruikersform::ask(const std::string& question)
{
    m_asking = true;
    const bool answer = m_services.ask(*this, question);
    m_asking = false;
    return answer;
}

void Tgebruikersform::showOver(Gtk::Window& parent)
{
    set_transient_for(parent);
    set_modal(true);
    // Opening reads the profile afresh: edits that were not saved are lost now.
    fillThemeList();
    m_services.profiles.loadProfile(m_services.state.activeUser);
    // Has to follow the load, since it copies the record into the widgets.
    showRecord();
    m_services.profiles.hideThemeSelector();
    // The mark may still stand from edits of an earlier showing, which the load has just replaced.
    m_rules.setProfileChanged(false);
    // Cleared before present(), whose activation would otherwise load everything a second time.
    m_reload = false;
    if (const auto page = selectedPage()) {
        selectPage(*page);
    }
    present();
    logDebug("the user manager is shown for \"%s\"", m_services.state.activeUser.c_str());
}

// Works in two steps. Losing the focus while the wizard is showing sets m_reload; the next
// activation finds it set and reads themes and profile again, because the wizard may have changed
// them. Edits in the record that were not saved are replaced by that load.
void Tgebruikersform::activeChanged()
{
    if (!get_visible()) {
        return;
    }
    if (!is_active()) {
        // Left for another window of the program (the wizard); a message of this window does not count.
        if (!m_asking && m_services.wizardShowing && m_services.wizardShowing()) {
            m_reload = true;
        }
        return;
    }
    if (m_reload) {
        // Lowered before the work starts, so that a further focus change during the load does not
        // begin another one.
        m_reload = false;
        fillThemeList();
        m_services.profiles.loadProfile(m_services.state.activeUser);
        showRecord();
        m_services.profiles.hideThemeSelector();
        if (const auto page = selectedPage()) {
            // The stack already shows this page, so its contents are refreshed without choosing it
            // again. On the two name pages this also empties the field.
            pageShown(*page);
        }
    }
}

void Tgebruikersform::showRecord()
{
    // Setting the widgets fires the same signals as the parent's edits; the flag makes the
    // handlers ignore them.
    m_loading = true;
    for (const SwitchControl& entry : switchControls()) {
        uiWidget<Gtk::CheckButton>(m_builder, entry.id).set_active(m_services.profile.*entry.field);
    }
    for (const TextControl& entry : textControls()) {
        uiWidget<Gtk::Entry>(m_builder, entry.id).set_text(m_services.profile.*entry.field);
    }
    m_allowedList.fill(m_services.profile.gebruikfav);
    m_loading = false;
}

void Tgebruikersform::fillThemeList()
{
    const ThemeStorage themes(m_services.folders.themesFolder, m_services.folders.downloadsFolder);
    m_availableList.fill(themes.listThemes());
}

void Tgebruikersform::selectPage(Page page)
{
    // No handler listens to the stack itself, so a page switched with set_visible_child alone
    // would keep stale lists, labels and button states. Use this method to change pages.
    m_pages.set_visible_child(pageName(page));
    pageShown(page);
}

std::optional<Tgebruikersform::Page> Tgebruikersform::selectedPage() const
{
    const std::string name = m_pages.get_visible_child_name();
    // The search relies on deleteUser being the highest page number; a page numbered after it
    // would not be recognised until this bound is moved.
    for (int i = 0; i <= static_cast<int>(Page::deleteUser); ++i) {
        if (name == std::to_string(i)) {
            return static_cast<Page>(i);
        }
    }
    return std::nullopt;
}

void Tgebruikersform::showActiveUserLine(Page page)
{
    const std::string id = "actief" + pageName(page);
    uiWidget<Gtk::Label>(m_builder, id.c_str())
        .set_text(UserManagerRules::activeUserLine(m_services.state.activeUser));
}

void Tgebruikersform::resetNamePage(Gtk::Entry& field, Gtk::Button& button, ThemeListBox& list,
                                    Gtk::Widget& panel)
{
    field.set_text("");
    // Set directly, so the button is off whether or not emptying the field raised the changed
    // signal.
    button.set_sensitive(false);
    list.fill({});
    // Hidden until the first name is written during this visit to the page; saveAsClicked and
    // createClicked show it again.
    panel.set_visible(false);
}

void Tgebruikersform::pageShown(Page page)
{
    // The comparison depends on the order of the enum: pages numbered above saveAs get no
    // active-user line.
    if (static_cast<int>(page) <= static_cast<int>(Page::saveAs)) {
        showActiveUserLine(page);
    }
    switch (page) {
    case Page::themes:
        fillThemeList();
        break;
    case Page::shortcut:
        // Each showing of the page starts again from index 3, the fourth icon, so m_icon is
        // already filled when the shortcut button is pressed.
        iconClicked(3);
        break;
    case Page::saveAs:
        resetNamePage(m_saveAsField, uiWidget<Gtk::Button>(m_builder, "opslaanalsknop"), m_saveAsList,
                      uiWidget<Gtk::Widget>(m_builder, "opslaanalspanel"));
        break;
    case Page::newUser:
        resetNamePage(m_newField, uiWidget<Gtk::Button>(m_builder, "maakknop"), m_newList,
                      uiWidget<Gtk::Widget>(m_builder, "nieuwpanel"));
        break;
    case Page::openUser:
        fillUserList(m_openList, m_openStatus);
        // The status line now says that no user is selected, and the button has to agree until a
        // row is chosen.
        uiWidget<Gtk::Button>(m_builder, "openknop").set_sensitive(false);
        break;
    case Page::deleteUser:
        fillUserList(m_deleteList, m_deleteStatus);
        uiWidget<Gtk::Button>(m_builder, "verwijderknop").set_sensitive(false);
        break;
    default:
        break;
    }
}

void Tgebruikersform::fillUserList(ThemeListBox& list, Gtk::Label& status)
{
    list.fill(visibleUsers(m_services.folders.usersFolder));
    status.set_text(UserManagerRules::noUserSelected);
}

// --- The parent's clicks ---------------------------------------------------------------------------

void Tgebruikersform::saveClicked()
{
    if (m_services.state.activeUser.empty()) {
        m_rules.save();
        selectPage(Page::saveAs);
        // Must come after selectPage, which writes the active-user line as part of showing the
        // page and would overwrite this text.
        uiWidget<Gtk::Label>(m_builder, "actief4").set_text(UserManagerRules::noUserNameEntered);
        return;
    }
    // The hourglass for a moment, so that the parent sees that something was saved.
    set_cursor("wait");
    MainLoopWait::pause(std::chrono::milliseconds(500));
    m_rules.save();
    // An empty pointer takes the window's own cursor away, so the usual one shows again.
    set_cursor(Glib::RefPtr<Gdk::Cursor>());
}

void Tgebruikersform::saveAsClicked()
{
    const std::string name = m_saveAsField.get_text();
    // Noted before saveAs, which may set the active user. The label is rewritten below only when
    // there was no user before the call.
    const bool hadUser = !m_services.state.activeUser.empty();
    // An invalid name is cleared and the cursor put back for another try; a refused one stays in
    // the field so that it can be edited; only a written one goes on to the list below.
    switch (m_rules.saveAs(name)) {
    case UserManagerRules::NameOutcome::invalid:
        m_saveAsField.set_text("");
        m_saveAsField.grab_focus();
        return;
    case UserManagerRules::NameOutcome::refused:
        return;
    case UserManagerRules::NameOutcome::written:
        break;
    }
    std::vector<std::string> names = m_saveAsList.names();
    names.push_back(name);
    m_saveAsList.fill(names);
    if (!hadUser) {
        uiWidget<Gtk::Label>(m_builder, "actief4").set_text(UserManagerRules::activeUserLine(name));
    }
    // Emptying the field also switches the button off through the changed handler, so the same
    // name is not submitted by a second click.
    m_saveAsField.set_text("");
    uiWidget<Gtk::Widget>(m_builder, "opslaanalspanel").set_visible(true);
}

void Tgebruikersform::createClicked()
{
    const std::string name = m_newField.get_text();
    const bool activate = uiWidget<Gtk::CheckButton>(m_builder, "CBactiveer").get_active();
    // The outcomes are handled as in saveAsClicked: invalid clears the field, refused keeps the
    // text, written adds the name to the list of this visit.
    switch (m_rules.createUser(name, activate)) {
    case UserManagerRules::NameOutcome::invalid:
        m_newField.set_text("");
        m_newField.grab_focus();
        return;
    case UserManagerRules::NameOutcome::refused:
        return;
    case UserManagerRules::NameOutcome::written:
        break;
    }
    std::vector<std::string> names = m_newList.names();
    names.push_back(name);
    m_newList.fill(names);
    m_newField.set_text("");
    uiWidget<Gtk::Widget>(m_builder, "nieuwpanel").set_visible(true);
}

void Tgebruikersform::openClicked()
{
    // Having no selection is passed on as an empty value, leaving it to the rules to deal with;
    // the widgets are refreshed only when they report success.
    std::optional<std::string> selected;
    if (m_openList.box().get_selected_row() != nullptr) {
        selected = m_openList.selected();
    }
    if (m_rules.openUser(selected)) {
        showRecord();
    }
}

void Tgebruikersform::startSwitchClicked()
{
    // With no user selected there is nobody to make the start user, so the switch springs back.
    // m_loading keeps that from calling this method again.
    if (m_openList.box().get_selected_row() == nullptr) {
        m_loading = true;
        m_startSwitch.set_active(false);
        m_loading = false;
        return;
    }
    // Switching off writes nothing: the start user is replaced by choosing another one, not by
    // clearing this switch.
    if (m_startSwitch.get_active()) {
        m_rules.makeStartUser(m_openList.selected());
    }
}

void Tgebruikersform::deleteClicked()
{
    if (m_deleteList.box().get_selected_row() == nullptr) {
        return;
    }
    // Copied before the deletion, because the name is still needed to take the row out of the list
    // afterwards.
    const std::string name = m_deleteList.selected();
    if (!m_rules.deleteUser(name)) {
        return;
    }
    m_deleteList.remove(name);
    m_deleteStatus.set_text(UserManagerRules::noUserSelected);
    uiWidget<Gtk::Button>(m_builder, "verwijderknop").set_sensitive(false);
    // The deletion may have altered the shared record, so the widgets are brought in line with it.
    showRecord();
}

// The row's index doubles as the position in gebruikfav, which the rules work with. That holds
// because the list is filled straight from that vector, so code that changes the vector must
// refill the list.
std::optional<std::size_t> Tgebruikersform::selectedAllowed()
{
    const Gtk::ListBoxRow* row = m_allowedList.box().get_selected_row();
    if (row == nullptr) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(row->get_index());
}

void Tgebruikersform::showAllowed(std::optional<std::size_t> selected)
{
    m_allowedList.fill(m_services.profile.gebruikfav);
    if (selected) {
        // A position past the end yields no row and leaves nothing selected: with three themes,
        // index 2 finds the last one and index 3 finds none.
        if (Gtk::ListBoxRow* row = m_allowedList.box().get_row_at_index(static_cast<int>(*selected))) {
            m_allowedList.box().select_row(*row);
        }
    }
}

void Tgebruikersform::addThemeClicked()
{
    std::optional<std::string> available;
    if (m_availableList.box().get_selected_row() != nullptr) {
        available = m_availableList.selected();
    }
    // Read before the list is refilled, since the refill replaces the rows; showAllowed then
    // selects the same position again.
    const auto selected = selectedAllowed();
    m_rules.addAllowed(available);
    showAllowed(selected);
}

void Tgebruikersform::removeThemeClicked()
{
    // The argument is evaluated first, while the old rows still stand. The rules answer with the
    // position to select after the removal, or with none.
    showAllowed(m_rules.removeAllowed(selectedAllowed()));
}

void Tgebruikersform::moveThemeClicked(int step)
{
    // A step of -1 is up and 1 is down. The selection follows the position the rules return, so
    // repeated clicks can carry on with the same theme.
    showAllowed(m_rules.moveAllowed(selectedAllowed(), step));
}

void Tgebruikersform::iconClicked(std::size_t index)
{
    const auto& files = UserManagerRules::iconFiles();
    // An index outside the list leaves the earlier choice and its picture as they were.
    if (index >= files.size()) {
        return;
    }
    // The listed file name is kept for createShortcut; the pngTwin path serves just for the
    // picture on the page.
    m_icon = files[index];
    uiWidget<Gtk::Image>(m_builder, "gekozenicoon")
        .set(pngTwin(m_services.folders.programFolder / m_icon).string());
}

void Tgebruikersform::createShortcutClicked()
{
    m_rules.createShortcut(m_icon);
}

// Returns true to keep the window open. Each refusal first brings up the page concerned, and for
// the clock minutes also puts the cursor in the entry to correct.
bool Tgebruikersform::closeRequested()
{
    switch (m_rules.checkClose()) {
    case UserManagerRules::CloseCheck::timeClockMinutes:
        selectPage(Page::extra);
        uiWidget<Gtk::Entry>(m_builder, "tijdedit").grab_focus();
        return true;
    case UserManagerRules::CloseCheck::switchClockMinutes:
        selectPage(Page::extra);
        uiWidget<Gtk::Entry>(m_builder, "wisseledit").grab_focus();
        return true;
    case UserManagerRules::CloseCheck::newUserPage:
        selectPage(Page::newUser);
        return true;
    case UserManagerRules::CloseCheck::close:
        break;
    }
    // Reached only once the check has let the close through, so a refused close applies nothing.
    m_rules.applyOnClose();
    logDebug("the user manager closed; the active user is \"%s\"", m_services.state.activeUser.c_str());
    // The next opening starts on the open-user page.
    selectPage(Page::openUser);
    return false;
}

} // namespace zoobrix
