/*
 * Shows the favourites column and the theme selector as GTK widgets. User events go through
 * guarded handlers to m_panel or m_menu, which decide what happens. m_panel answers through the
 * View methods, which redraw a place, scroll the area or pass a request on as a signal. m_menu is
 * not given that view, so after a change to it showThemeMenu must run to bring label, arrows and
 * list in line. Places are numbered from 1, while m_places is indexed from 0.
 */
#include "themes/favouritespart.h"

#include "core/mainwindowhost.h"
#include "core/programstate.h"
#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"
#include "themes/thintform.h"
#include "themes/widgetpictures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <gdkmm/memorytexture.h>
#include <glibmm/bytes.h>
#include <graphene.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/listboxrow.h>
#include <pangomm/attrlist.h>

namespace zoobrix {
namespace {

// The theme picture's frame, left and right together.
constexpr int themeBarFrame = 4;

} // namespace

FavouritesPart::PlaceWidgets::PlaceWidgets() : square(Gtk::Orientation::VERTICAL)
{
    square.set_size_request(FavouritePanel::squareSize, FavouritePanel::squareSize);
    square.add_css_class("favplek");
    picture.set_size_request(FavouritePanel::pictureSize, FavouritePanel::pictureSize);
    // Without shrinking, the picture asks for at least its texture's size; vexpand below hands it
    // the square's spare height, within which it is centred.
    picture.set_can_shrink(false);
    picture.set_halign(Gtk::Align::CENTER);
    picture.set_valign(Gtk::Align::CENTER);
    picture.set_vexpand(true);
    picture.set_cursor("pointer");
    square.append(picture);
}

// The picture is declared after the square and so is destroyed first. Taking it out here keeps the
// box from holding a child that is already gone.
FavouritesPart::PlaceWidgets::~PlaceWidgets()
{
    square.remove(picture);
}

// Member order matters: m_services comes first because m_panel and m_menu are built from it, and
// the parameter has been moved from by then. m_panel receives this part as its view while m_places
// is still empty, so showPlace may not run before createSlots has filled it.
FavouritesPart::FavouritesPart(const Glib::RefPtr<Gtk::Builder>& builder, MainWindowHost& host,
                               Services services)
    : m_services(std::move(services)), m_panel6(uiWidget<Gtk::Box>(builder, "Panel6")),
      m_root(uiWidget(builder, "TForm1overlay")), m_image2(uiWidget(builder, "Image2")),
      m_label3(uiWidget<Gtk::Label>(builder, "Label3")), m_image14(uiWidget(builder, "Image14")),
      m_image15(uiWidget(builder, "Image15")), m_popuppanel(uiWidget(builder, "popuppanel")),
      m_listBox2(uiWidget<Gtk::ListBox>(builder, "ListBox2")),
      m_panel(m_services.storage, m_services.state, host, *this), m_menu(m_services.state, host)
{
    createSlots();
    m_panel6.append(m_area);

    for (auto [name, handler] : {std::pair{"ImgBtn8", &FavouritesPart::imgBtn8Pressed},
                                 std::pair{"ImgBtn9", &FavouritesPart::imgBtn9Pressed}}) {
        // The arrows page when the mouse button goes down; the click itself does nothing.
        auto press = Gtk::GestureClick::create();
        press->set_button(GDK_BUTTON_PRIMARY);
        // In the capture phase the press arrives before the arrow's own bubble-phase gestures or
        // its children could claim it.
        press->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
        press->signal_pressed().connect([this, name = name, handler = handler](int, double, double) {
            guarded(name, [this, handler] { (this->*handler)(); });
        });
        uiWidget(builder, name).add_controller(press);
    }
    connectSelector(builder);
    // What can be clicked shows the hand.
    for (const char* name : {"ImgBtn8", "ImgBtn9", "Image2", "Image14", "Image15", "ListBox2"}) {
        uiWidget(builder, name).set_cursor("pointer");
    }
    // A widget without a cursor of its own shows its parent's, so the panel gets the plain arrow
    // while the list keeps its hand.
    m_popuppanel.set_cursor("default");
    showThemeMenu();
}

// Both steps need m_area alive: the hint window lets go of it, then Panel6 does, before the member
// is destroyed. A hint window that dies earlier must first be unset with setHintWindow(nullptr).
FavouritesPart::~FavouritesPart()
{
    setHintWindow(nullptr);
    m_panel6.remove(m_area);
}

// The 200 places, made once: a square with the picture on it, placed one under the other. Each starts
// empty: its square hidden, its picture without a picture and not clickable.
void FavouritesPart::createSlots()
{
    m_places.reserve(FavouritePanel::placeCount);
    for (int number = 1; number <= FavouritePanel::placeCount; ++number) {
        auto widgets = std::make_unique<PlaceWidgets>();
        Gtk::Picture& picture = widgets->picture;

        auto click = Gtk::GestureClick::create();
        click->set_button(GDK_BUTTON_PRIMARY);
        click->signal_released().connect([this, number](int, double, double) {
            guarded("a favourite", [this, number] { placeClicked(number); });
        });
        picture.add_controller(click);

        auto motion = Gtk::EventControllerMotion::create();
        motion->signal_enter().connect([this, number](double, double) {
            guarded("the mouse over a favourite", [this, number] { placeEntered(number); });
        });
        motion->signal_leave().connect([this, number] {
            guarded("the mouse leaving a favourite", [this, number] { placeLeft(number); });
        });
        picture.add_controller(motion);

        // Place 1 lies at top 0 and place 3 at twice the pitch. Scrolling goes through the area's
        // offset in showScroll, not through new positions here.
        m_area.put(widgets->square, FavouritePanel::squareLeft(), FavouritePanel::pitch * (number - 1));
        // Stored before showPlace is called, because that looks the widgets up at index number -
        // 1.
        m_places.push_back(std::move(widgets));
        showPlace(number);
    }
}

void FavouritesPart::connectSelector(const Glib::RefPtr<Gtk::Builder>& builder)
{
    auto pictureClick = Gtk::GestureClick::create();
    pictureClick->signal_released().connect(
        [this](int, double, double) { guarded("Image2", [this] { image2Click(); }); });
    m_image2.add_controller(pictureClick);

    uiWidget<Gtk::Button>(builder, "Image14").signal_clicked().connect([this] {
        guarded("Image14", [this] { image14Click(); });
    });
    uiWidget<Gtk::Button>(builder, "Image15").signal_clicked().connect([this] {
        guarded("Image15", [this] { image15Click(); });
    });
    // The row's child is the label that showThemeMenu appended, and its text is the theme's name.
    // The handler gets a copy of the text, so the name stays valid even if the list is rebuilt and
    // the label removed meanwhile.
    m_listBox2.signal_row_activated().connect([this](Gtk::ListBoxRow* row) {
        guarded("ListBox2", [this, row] {
            if (auto* name = row != nullptr ? dynamic_cast<Gtk::Label*>(row->get_child()) : nullptr) {
                listBox2Click(name->get_text());
            }
        });
    });
}

// The old window is detached before the new one is attached, so this part never leaves two windows
// on the area.
void FavouritesPart::setHintWindow(Thintform* hint)
{
    if (m_hint != nullptr) {
        m_hint->detach();
    }
    m_hint = hint;
    if (m_hint != nullptr) {
        m_hint->attachTo(m_area);
    }
}

Gtk::Widget& FavouritesPart::square(int place)
{
    static_cast<void>(m_panel.place(place)); // throws for a number that is no place
    // The index is not checked here, and place 0 would wrap round to a huge one, so the check
    // above must come first.
    return m_places[static_cast<std::size_t>(place - 1)]->square;
}

Gtk::Picture& FavouritesPart::picture(int place)
{
    static_cast<void>(m_panel.place(place));
    return m_places[static_cast<std::size_t>(place - 1)]->picture;
}

// Read from Panel6 at each call, so paging follows a resized window; it is 0 until GTK has laid
// the panel out.
int FavouritesPart::areaHeight() const
{
    return m_panel6.get_height();
}

// --- Operations --------------------------------------------------------------------------------------

void FavouritesPart::fillPanel(const std::string& theme, bool resetScroll)
{
    // On a false result the label and menu stay as they were. The label text comes from the state,
    // not from the theme argument.
    if (m_panel.fillPanel(theme, resetScroll)) {
        m_menu.setLabel(m_services.state.activeTheme);
        showThemeMenu();
    }
}

void FavouritesPart::reloadSlot(std::size_t position)
{
    m_panel.reloadSlot(position);
}

void FavouritesPart::selectFavourite(int slot)
{
    m_panel.selectFavourite(slot);
}

void FavouritesPart::scrollUp()
{
    m_panel.scrollUp(areaHeight());
}

void FavouritesPart::scrollDownPast(int slot)
{
    m_panel.scrollDownPast(slot, areaHeight());
}

void FavouritesPart::resetScroll()
{
    m_panel.resetScroll();
}

void FavouritesPart::refreshThemeMenu()
{
    m_menu.refresh(m_services.storage.listThemes(), m_services.allowedThemes);
    m_themeTitle.emit();
    showThemeMenu();
}

void FavouritesPart::useThemeList(const std::vector<std::string>& allowedThemes)
{
    m_menu.useThemeList(allowedThemes);
    showThemeMenu();
}

void FavouritesPart::applyThemeList(const std::vector<std::string>& allowedThemes)
{
    m_menu.applyThemeList(allowedThemes);
    showThemeMenu();
}

void FavouritesPart::hideThemeSelector()
{
    m_menu.hideSelector();
    showThemeMenu();
}

void FavouritesPart::showThemeLabel(const std::string& text)
{
    m_menu.setLabel(text);
    showThemeMenu();
}

// --- Handlers ----------------------------------------------------------------------------------------

void FavouritesPart::placeClicked(int place)
{
    m_panel.openFavourite(place);
}

void FavouritesPart::placeEntered(int place)
{
    const std::optional<HintPlacement> hint = m_panel.mouseEnter(place, m_services.showHints);
    if (hint && m_hint != nullptr) {
        m_hint->showAt(hint->text, hint->left, hint->top);
    }
}

void FavouritesPart::placeLeft(int place)
{
    // mouseLeave stands first in the condition because the panel must hear of the leave even when
    // there is no hint window.
    if (m_panel.mouseLeave(place, m_services.showHints) && m_hint != nullptr) {
        m_hint->hide();
    }
}

void FavouritesPart::imgBtn8Pressed()
{
    m_panel.upArrowPressed(areaHeight());
}

void FavouritesPart::imgBtn9Pressed()
{
    m_panel.downArrowPressed(areaHeight());
}

void FavouritesPart::image2Click()
{
    m_menu.pictureClicked();
    showThemeMenu();
}

void FavouritesPart::image14Click()
{
    m_menu.openArrowClicked();
    showThemeMenu();
}

void FavouritesPart::image15Click()
{
    m_menu.closeArrowClicked();
    showThemeMenu();
}

void FavouritesPart::listBox2Click(const std::string& name)
{
    m_menu.nameClicked(name, [this] { themeChosen(); });
    showThemeMenu();
}

// Relies on state.activeTheme already naming the chosen theme when ThemeMenu calls back. The check
// for reloadUrlLists is needed because calling an empty std::function throws.
void FavouritesPart::themeChosen()
{
    fillPanel(m_services.state.activeTheme, true);
    if (m_services.reloadUrlLists) {
        m_services.reloadUrlLists();
    }
    refreshThemeMenu();
}

// --- Showing -----------------------------------------------------------------------------------------

void FavouritesPart::showPlace(int place)
{
    const FavouritePlace& shown = m_panel.place(place);
    PlaceWidgets& widgets = *m_places[static_cast<std::size_t>(place - 1)];
    // A new texture is made only when the version differs from the one last shown, so a mere
    // change of colour or enabled state does not rebuild it.
    if (widgets.pictureVersion != shown.pictureVersion) {
        widgets.picture.set_paintable(pictureTexture(FavouritePanel::shownPicture(shown.picture)));
        widgets.pictureVersion = shown.pictureVersion;
    }
    widgets.picture.set_sensitive(shown.enabled);
    widgets.square.set_visible(shown.squareShown);
    // At most one of the two classes remains. For hover, "selected" goes and "hover" is added; for
    // a selected place it is the reverse; for normal, this line removes "hover" and the next
    // branch "selected".
    widgets.square.remove_css_class(shown.colour == SquareColour::hover ? "selected" : "hover");
    if (shown.colour == SquareColour::normal) {
        widgets.square.remove_css_class("selected");
    } else {
        widgets.square.add_css_class(shown.colour == SquareColour::hover ? "hover" : "selected");
    }
}

void FavouritesPart::showScroll()
{
    m_area.setOffset(m_panel.scrollOffset());
}

void FavouritesPart::showInEditor(int place, bool clicked)
{
    m_showInEditor.emit(place, clicked);
}

void FavouritesPart::showAddress(const std::string& address)
{
    m_showAddress.emit(address);
}

void FavouritesPart::showThemeMenu()
{
    if (m_label3.get_text().raw() != m_menu.label()) {
        m_label3.set_text(m_menu.label());
        fitThemeLabel();
    }
    m_image14.set_visible(m_menu.openArrowShown());
    m_image15.set_visible(m_menu.closeArrowShown());
    if (m_menuNamesShown != m_menu.namesVersion()) {
        // Removing a row moves the others up, so index 0 is emptied until no row is left.
        while (Gtk::Widget* row = m_listBox2.get_row_at_index(0)) {
            m_listBox2.remove(*row);
        }
        for (const std::string& name : m_menu.names()) {
            auto* label = Gtk::make_managed<Gtk::Label>(name);
            label->set_xalign(0);
            // The list box wraps the label in a row of its own, which is why the activation
            // handler asks the row for its child.
            m_listBox2.append(*label);
        }
        m_menuNamesShown = m_menu.namesVersion();
    }
    // The position is worked out only on opening, after the names are filled in, because placeMenu
    // measures the first row. A menu that is already open is not moved.
    const bool opening = m_menu.menuShown() && !m_popuppanel.get_visible();
    if (opening) {
        placeMenu();
    }
    m_popuppanel.set_visible(m_menu.menuShown());
}

// The theme's name is never cut: a name too long for the theme picture is written smaller, and one too
// long even then is wrapped over as many lines as it needs (the picture grows higher).
void FavouritesPart::fitThemeLabel()
{
    constexpr std::array<int, 4> sizes = {15, 13, 11, 10};
    constexpr int smallest = 9;
    int barWidth = 0;
    int ignored = 0;
    m_image2.get_size_request(barWidth, ignored);
    int arrowWidth = 0;
    for (Gtk::Widget* arrow : {&m_image14, &m_image15}) {
        int minimum = 0;
        int natural = 0;
        arrow->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
        arrowWidth = std::max(arrowWidth, natural);
    }
    // With a bar of 150, margins of 5 and 5 and a wider arrow of 16, the room is 150 - 4 - 10 - 16
    // = 120 pixels.
    const int room =
        barWidth - themeBarFrame - m_label3.get_margin_start() - m_label3.get_margin_end() - arrowWidth;

    // Pango counts in units of 1/PANGO_SCALE, and an absolute size is in pixels, not points. The
    // new list replaces the label's earlier attributes.
    const auto useSize = [this](int pixels) {
        Pango::AttrList attributes;
        auto size = Pango::Attribute::create_attr_size_absolute(pixels * PANGO_SCALE);
        attributes.insert(size);
        m_label3.set_attributes(attributes);
    };
    // Undoes what an earlier long name left behind; a kept wrap or width request would falsify the
    // widths measured below.
    m_label3.set_wrap(false);
    m_label3.set_max_width_chars(-1);
    m_label3.set_size_request(-1, -1);
    // The sizes run from large to small and the first that fits wins: with 120 pixels of room, a
    // name 130 wide at 15 and 118 wide at 13 stays at 13.
    for (const int pixels : sizes) {
        useSize(pixels);
        int minimum = 0;
        int natural = 0;
        m_label3.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
        if (natural <= room) {
            return;
        }
    }
    useSize(smallest);
    m_label3.set_wrap(true);
    // Breaks between words where possible, and inside a word that is wider than a line by itself.
    m_label3.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    // As wide as the room, not as wide as the name on one line.
    m_label3.set_max_width_chars(1);
    // A request of -1 means "not set" to GTK, so a negative room is raised to 0.
    m_label3.set_size_request(std::max(room, 0), -1);
}

// The menu opens below the theme picture and to its left; it is as high as its names.
void FavouritesPart::placeMenu()
{
    Gtk::Widget* holder = m_image2.get_parent();
    // The picture's offset within its parent is added to its position in the overlay: at 600 in
    // the overlay and 3 in the parent, the menu is placed from 603. Without a parent the offset is
    // 0.
    const auto [ownLeft, ownTop] = holder != nullptr ? originIn(m_image2, *holder) : std::pair{0, 0};
    const auto [pictureLeft, pictureTop] = originIn(m_image2, m_root);
    // The first row's natural height stands for every row, and stays 0 when the list is empty.
    int itemHeight = 0;
    if (Gtk::ListBoxRow* row = m_listBox2.get_row_at_index(0)) {
        int minimum = 0;
        int ignored = 0;
        row->measure(Gtk::Orientation::VERTICAL, -1, minimum, itemHeight, ignored, ignored);
    }
    const MenuPlacement place = m_menu.placement(pictureLeft + ownLeft, pictureTop + ownTop, itemHeight);
    // The margins serve as the menu's position in the overlay. They cannot be negative, so a left
    // of -20 becomes 0, the window's edge.
    m_popuppanel.set_margin_start(std::max(0, place.left));
    m_popuppanel.set_margin_top(std::max(0, place.top));
    m_popuppanel.set_size_request(ThemeMenu::menuWidth, place.height);
}

} // namespace zoobrix
