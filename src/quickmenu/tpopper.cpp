/*
 * Puts the quick menu's panel as an overlay on the main window and connects its widgets to the
 * rules in QuickMenu and PopperPlacement. Clicks on the entries become commands of the main
 * window; a choice in the list and the block-or-allow entry go to m_menu, which calls back through
 * the QuickMenuWindow methods at the end. Whatever may change the mode is followed by showMode,
 * which copies it to the widgets. The list is refilled as a whole by fillList, with m_filling set
 * so that the refill does not count as a choice.
 */
#include "quickmenu/tpopper.h"

#include "base/log.h"
#include "core/commandnames.h"
#include "core/mainwindowhost.h"
#include "filter/addresslist.h"
#include "filter/subresourcefilter.h"
#include "platform/desktop/uiwidget.h"
#include "platform/engine/browserview.h"
#include "platform/handlerguard.h"
#include "quickmenu/quickmenuresources.h"

#include <array>
#include <glib.h>

namespace zoobrix {

namespace {

Glib::RefPtr<Gtk::Builder> loadLayout()
{
    registerQuickMenuResources();
    return Gtk::Builder::create_from_resource(std::string(quickMenuResourcePrefix) + "tpopper.ui");
}

std::string picture(const char* file)
{
    return std::string(quickMenuResourcePrefix) + "pictures/" + file;
}

// Ties an entry to its widget's id in the layout, the name handed to guarded, and the command it
// activates. An id must exist in tpopper.ui, since the constructor looks up each one.
struct EntryControl
{
    Tpopper::Entry entry;
    const char* id;
    const char* what;
    const char* command;
};

constexpr std::array<EntryControl, 6> entryControls = {{
    {Tpopper::Entry::user, "userEntry", "the quick menu's User", command::openUser},
    {Tpopper::Entry::theme, "themeEntry", "the quick menu's Theme", command::openTheme},
    {Tpopper::Entry::clocks, "clocksEntry", "the quick menu's Clocks", command::clocks},
    {Tpopper::Entry::help, "helpEntry", "the quick menu's Help", command::help},
    {Tpopper::Entry::userManager, "userManagerEntry", "the quick menu's User manager", command::userManager},
    {Tpopper::Entry::themeManager, "themeManagerEntry", "the quick menu's Theme manager",
     command::themeManager},
}};

} // namespace

Tpopper::Tpopper(const Glib::RefPtr<Gtk::Builder>& mainBuilder, MainWindowHost& host, BrowserView& browser,
                 Services services)
    : m_builder(loadLayout()), m_overlay(uiWidget<Gtk::Overlay>(mainBuilder, "TForm1overlay")),
      m_addressBox(uiWidget<Gtk::Entry>(mainBuilder, "Edit1")), m_host(host), m_browser(browser),
      m_services(services), m_menu(services.state, services.lists, services.rules, services.blocked, *this),
      m_panel(uiWidget<Gtk::Box>(m_builder, "popperpanel")),
      m_activeSite(uiWidget<Gtk::Label>(m_builder, "activeSiteLabel")),
      m_list(uiWidget<Gtk::DropDown>(m_builder, "visitedSites")),
      m_actionEntry(uiWidget(m_builder, "actionEntry")),
      m_actionIcon(uiWidget<Gtk::Image>(m_builder, "actionIcon")),
      m_actionTitle(uiWidget<Gtk::Label>(m_builder, "actionTitle"))
{
    m_style = Gtk::CssProvider::create();
    m_style->load_from_resource(std::string(quickMenuResourcePrefix) + "tpopper.css");
    // The style is added for the whole display, not just the panel, so it outlives the panel
    // unless the destructor removes it.
    Gtk::StyleContext::add_provider_for_display(m_overlay.get_display(), m_style,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    m_panel.set_visible(false);
    // The main window hides the mouse over its own surface; over the menu it shows.
    m_panel.set_cursor("default");
    m_panel.set_size_request(panelWidth, panelHeight);
    m_overlay.add_overlay(m_panel);

    for (const EntryControl& control : entryControls) {
        connectClick(uiWidget(m_builder, control.id), control.what,
                     [this, entry = control.entry] { entryClicked(entry); });
    }
    connectClick(m_actionEntry, "the quick menu's Block or Allow", [this] { actionClicked(); });
    connectClick(uiWidget(m_builder, "homepageEntry"), "the quick menu's Homepage",
                 [this] { homepageClicked(); });
    connectClick(uiWidget(m_builder, "closeLink"), "the quick menu's Close", [this] { closeClicked(); });
    setUpList();

    // The drag of the panel by its background; a press on an entry or the list is theirs.
    m_drag = Gtk::GestureDrag::create();
    m_drag->set_button(GDK_BUTTON_PRIMARY);
    // Walks from the widget under the press up to the panel. The list, or a widget with a cursor
    // of its own, which connectClick gives to whatever it makes clickable, denies the drag so that
    // the press stays with that widget. The panel has a cursor too, but the walk stops before
    // testing it.
    m_drag->signal_drag_begin().connect([this](double x, double y) {
        for (Gtk::Widget* widget = m_panel.pick(x, y); widget != nullptr && widget != &m_panel;
             widget = widget->get_parent()) {
            if (widget == &m_list || widget->get_cursor()) {
                m_drag->set_state(Gtk::EventSequenceState::DENIED);
                return;
            }
        }
        guarded("the quick menu's drag", [&] { dragBegun(x, y); });
    });
    m_drag->signal_drag_update().connect([this](double offsetX, double offsetY) {
        double startX = 0;
        double startY = 0;
        if (!m_drag->get_start_point(startX, startY)) {
            return;
        }
        guarded("the quick menu's drag", [&] {
            // The gesture's points are the panel's own, where the panel stands now.
            const PopperPlacement::Point corner = position();
            // Turns the mouse's point in the panel into one in the overlay. With the corner at
            // (100, 50), the press at (10, 10) and an offset of (5, 0) this gives (115, 60);
            // dragTo takes the press off again and the corner becomes (105, 50), if the panel
            // still fits there.
            draggedTo(corner.x + startX + offsetX, corner.y + startY + offsetY);
        });
    });
    m_panel.add_controller(m_drag);
}

// The overlay belongs to the main window's layout and must still exist here.
Tpopper::~Tpopper()
{
    m_overlay.remove_overlay(m_panel);
    Gtk::StyleContext::remove_provider_for_display(m_overlay.get_display(), m_style);
}

void Tpopper::connectClick(Gtk::Widget& widget, const char* what, std::function<void()> handler)
{
    auto click = Gtk::GestureClick::create();
    click->set_button(GDK_BUTTON_PRIMARY);
    // The cursor is more than looks: the drag handler recognises a clickable widget by it, and
    // without it a press here could also start a drag.
    widget.set_cursor("pointer");
    click->signal_released().connect(
        [what, handler = std::move(handler)](int, double, double) { guarded(what, handler); });
    widget.add_controller(click);
}

void Tpopper::setUpList()
{
    m_sites = Gtk::StringList::create({});
    // One line per address, two pixels taller than its text, coloured by the filter's verdict.
    auto factory = Gtk::SignalListItemFactory::create();
    factory->signal_setup().connect([](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto* label = Gtk::make_managed<Gtk::Label>();
        label->set_xalign(0);
        label->set_ellipsize(Pango::EllipsizeMode::END);
        // Together with the ellipsis this keeps the label's natural width small, so a long address
        // is cut off instead of widening the list; the size request below sets the real width.
        label->set_max_width_chars(1);
        label->set_size_request(activeSiteWidth - 30, -1);
        label->add_css_class("visited-line");
        item->set_child(*label);
    });
    factory->signal_bind().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) { bindLine(item); });
    m_list.set_factory(factory);
    m_list.set_model(m_sites);
    m_list.property_selected().signal_changed().connect([this] {
        // fillList changes the selection itself; without this test each refill would act as a
        // choice by the parent and could open a page.
        if (m_filling) {
            return;
        }
        guarded("a visited site chosen", [this] {
            m_menu.siteChosen(selectedSite());
            showMode();
        });
    });
}

void Tpopper::bindLine(const Glib::RefPtr<Gtk::ListItem>& item)
{
    auto* label = dynamic_cast<Gtk::Label*>(item->get_child());
    auto line = std::dynamic_pointer_cast<Gtk::StringObject>(item->get_item());
    if (label == nullptr || !line) {
        return;
    }
    const std::string address = line->get_string();
    label->set_text(address);
    const bool red = m_menu.blockedNow(address);
    // The list reuses its labels for other addresses, so the class left by the previous one has to
    // go before the new one is added. The verdict is taken at binding time; a later change of the
    // lists shows once fillList has replaced the items.
    label->remove_css_class(red ? "visited-allowed" : "visited-blocked");
    label->add_css_class(red ? "visited-blocked" : "visited-allowed");
}

// Refills the list from the visited sites and selects the line given, or the same index as before
// when none is given.
void Tpopper::fillList(std::optional<unsigned> select)
{
    // Read before the splice, which replaces the items and can move the selection.
    const unsigned before = m_list.get_selected();
    std::vector<Glib::ustring> items;
    for (const std::string& address : m_services.visitedSites.items()) {
        items.emplace_back(address);
    }
    m_filling = true;
    m_sites->splice(0, m_sites->get_n_items(), items);
    const unsigned chosen = select.value_or(before);
    // An index past the end selects nothing: with index 2 selected before and two sites left, 2 is
    // not below 2. The same test covers an empty list and an earlier state without a selection.
    m_list.set_selected(chosen < items.size() ? chosen : GTK_INVALID_LIST_POSITION);
    m_filling = false;
    // The signal was held back, so the mode is brought up to date here, through selectionDrawn,
    // which never navigates. Without a selection the mode stays as it was.
    if (const std::optional<std::string> site = selectedSite()) {
        m_menu.selectionDrawn(*site);
    }
    showMode();
}

void Tpopper::showMode()
{
    const bool block = m_menu.mode() == QuickMenu::Mode::block;
    m_actionTitle.set_text(std::string(QuickMenu::captionFor(m_menu.mode())));
    m_actionIcon.set_from_resource(picture(block ? "block.svg" : "allow.svg"));
    m_actionEntry.set_visible(m_menu.actionVisible());
}

// --- Showing -----------------------------------------------------------------------------------------

PopperPlacement::Size Tpopper::area() const
{
    return {m_overlay.get_width(), m_overlay.get_height()};
}

void Tpopper::placeAt(PopperPlacement::Point corner)
{
    m_panel.set_margin_start(corner.x);
    m_panel.set_margin_top(corner.y);
}

// Places the panel for the window's present size and selects the first site before the panel
// becomes visible. Selecting it this way sets the mode but does not open the site.
void Tpopper::showMenu()
{
    placeAt(m_placement.placeForShow(area()));
    fillList(0U);
    m_panel.set_visible(true);
}

bool Tpopper::showing() const
{
    return m_panel.get_visible();
}

// Gives (0, 0) until the menu has been placed for the first time.
PopperPlacement::Point Tpopper::position() const
{
    return m_placement.position().value_or(PopperPlacement::Point{});
}

void Tpopper::updateActiveSite()
{
    const std::string address = m_host.currentAddress();
    // Without an address the label keeps the last one shown.
    if (address.empty()) {
        return;
    }
    m_activeSite.set_text(address);
    int width = 0;
    int height = 0;
    // Measures the full text in the label's own font, in pixels. Only an address at least as wide
    // as the space for it gets a hint; for a shorter one the hint of an earlier address is
    // switched off.
    m_activeSite.create_pango_layout(address)->get_pixel_size(width, height);
    if (width >= activeSiteWidth) {
        m_activeSite.set_tooltip_text(address);
    } else {
        m_activeSite.set_has_tooltip(false);
    }
}

void Tpopper::pageFinished()
{
    updateActiveSite();
    fillList(0U);
}

// --- The parent's clicks -----------------------------------------------------------------------------

void Tpopper::entryClicked(Entry entry)
{
    // Help leaves the menu open; the dialogs open once it has closed.
    if (entry != Entry::help) {
        m_panel.set_visible(false);
    }
    for (const EntryControl& control : entryControls) {
        if (control.entry == entry) {
            activateCommand(control.command);
        }
    }
}

void Tpopper::activateCommand(const char* name)
{
    const std::string qualified = command::qualified(name);
    // The action is looked up from the panel upwards through its parents. Hiding the panel first,
    // as entryClicked does, does not hinder this, because the panel remains in the overlay.
    if (!m_panel.activate_action(qualified)) {
        logWarning("the quick menu's command %s is missing", qualified.c_str());
    }
}

void Tpopper::siteSelected(unsigned index)
{
    if (m_list.get_selected() == index) {
        // Chosen again: the list does not tell of an unchanged selection.
        m_menu.siteChosen(selectedSite());
        showMode();
        return;
    }
    // A different index raises the selection signal, whose handler calls siteChosen and showMode.
    m_list.set_selected(index);
}

void Tpopper::actionClicked()
{
    // With nothing selected the rules get an empty address.
    m_menu.actionClicked(selectedSite().value_or(std::string()));
    showMode();
}

void Tpopper::homepageClicked()
{
    activateCommand(command::createHomepage);
}

void Tpopper::closeClicked()
{
    m_panel.set_visible(false);
}

void Tpopper::dragBegun(double x, double y)
{
    // The press is kept in the panel's coordinates, cut to whole pixels; draggedTo relies on it,
    // so this must come first in a drag.
    m_placement.beginDrag({static_cast<int>(x), static_cast<int>(y)});
}

void Tpopper::draggedTo(double overlayX, double overlayY)
{
    placeAt(m_placement.dragTo({static_cast<int>(overlayX), static_cast<int>(overlayY)}, area()));
}

// --- What tests read ---------------------------------------------------------------------------------

std::optional<std::string> Tpopper::selectedSite() const
{
    // Nothing selected gives a null item, so the cast fails and the result is empty.
    auto line = std::dynamic_pointer_cast<Gtk::StringObject>(m_list.get_selected_item());
    if (!line) {
        return std::nullopt;
    }
    return std::string(line->get_string());
}

std::vector<std::pair<std::string, bool>> Tpopper::lines() const
{
    std::vector<std::pair<std::string, bool>> result;
    for (unsigned i = 0; i < m_sites->get_n_items(); ++i) {
        const std::string address = m_sites->get_string(i);
        // Asks the filter again instead of reading the labels, which exist only for lines the list
        // has built.
        result.emplace_back(address, m_menu.blockedNow(address));
    }
    return result;
}

std::string Tpopper::activeSiteText() const
{
    return m_activeSite.get_text();
}

std::string Tpopper::activeSiteHint() const
{
    return m_activeSite.get_has_tooltip() ? std::string(m_activeSite.get_tooltip_text()) : std::string();
}

std::string Tpopper::actionCaption() const
{
    return m_actionTitle.get_text();
}

bool Tpopper::actionShowing() const
{
    return m_actionEntry.get_visible();
}

// --- QuickMenuWindow ---------------------------------------------------------------------------------

void Tpopper::navigateTo(const std::string& address)
{
    m_host.navigateTo(address);
}

void Tpopper::goBack()
{
    m_browser.goBack();
}

std::string Tpopper::currentAddress() const
{
    return m_host.currentAddress();
}

void Tpopper::setStatus(StatusState state)
{
    m_host.setStatus(state);
}

std::string Tpopper::addressBoxText() const
{
    return m_addressBox.get_text();
}

void Tpopper::showMessage(const std::string& text)
{
    // The root is a window only while the overlay is inside one; otherwise the text goes to the
    // log alone.
    auto* window = dynamic_cast<Gtk::Window*>(m_overlay.get_root());
    if (window == nullptr) {
        logDebug("the quick menu's message has no window: %s", text.c_str());
        return;
    }
    // The dialog is a member because show returns at once and the dialog has to live on until it
    // is answered. The response only hides it, so it is not destroyed inside its own signal; the
    // next message replaces it. The text is passed as plain text, not markup.
    m_message = std::make_unique<Gtk::MessageDialog>(*window, text, false, Gtk::MessageType::INFO,
                                                     Gtk::ButtonsType::OK, true);
    m_message->signal_response().connect([this](int) { m_message->hide(); });
    m_message->show();
}

bool Tpopper::saveUrlLists()
{
    if (m_services.subresourceFilter.saveUrlLists()) {
        return true;
    }
    logDebug("the quick menu's change of the lists was not saved");
    // The caller gets false only after the parent has been told, as QuickMenuWindow requires.
    showMessage(std::string(BlockedReview::listsNotSaved));
    return false;
}

void Tpopper::redrawVisitedSites()
{
    // Keeps the selected line, so that its colour and the entry's caption turn over in place: a
    // site just blocked stays selected, becomes red and is offered for allowing.
    fillList(std::nullopt);
}

} // namespace zoobrix
