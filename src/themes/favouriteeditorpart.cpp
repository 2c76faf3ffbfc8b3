/*
 * Turns events on the wizard pages, the edit page and the selection page into calls on
 * FavouriteEditor and puts the results back into the widgets. A new favourite starts at
 * takePicture, whose snapshot arrives later in a callback; keepSnapshot builds m_captured from it,
 * frameMoved moves the frame over it, and cutSelection keeps the cut in m_cut and fills the
 * address fields. addFavourite then hands m_cut and the three fields to the editor. The editor's
 * Check goes through showCheck, and the step is completed only when it passed. Editing starts at
 * showInEditor, called by the column's signal.
 */
#include "themes/favouriteeditorpart.h"

#include "base/text.h"
#include "core/mainwindowhost.h"
#include "core/programstate.h"
#include "platform/desktop/uiwidget.h"
#include "platform/engine/browserview.h"
#include "platform/handlerguard.h"
#include "themes/favouritepanel.h"
#include "themes/favouritespart.h"
#include "themes/themeareapart.h"
#include "themes/themesresources.h"
#include "themes/webaddress.h"
#include "themes/widgetpictures.h"

#include <array>
#include <bit>
#include <cmath>
#include <gdkmm/memorytexture.h>
#include <glibmm/bytes.h>
#include <graphene.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <utility>

namespace zoobrix {
namespace {

// The numbers in the ids do not follow the steps: addStep4 is voegtoetab4 but addStep5 is
// voegtoetab3, so a pair cannot be derived from its number.
constexpr std::array<std::pair<ThemeAreaPart::Page, const char*>, 5> editorPages = {{
    {ThemeAreaPart::Page::addStep1, "voegtoetab1"},
    {ThemeAreaPart::Page::addStep3, "voegtoetab2"},
    {ThemeAreaPart::Page::addStep4, "voegtoetab4"},
    {ThemeAreaPart::Page::addStep5, "voegtoetab3"},
    {ThemeAreaPart::Page::editLink, "bewerktab1"},
}};

} // namespace

// The comma expression registers the resources before the builder loads its layout from them.
// m_editor is built from m_services, not from the moved-from parameter, so m_services must stay
// declared before m_editor. The editor's two functions hold this, which ties them to this one
// object.
FavouriteEditorPart::FavouriteEditorPart(const Glib::RefPtr<Gtk::Builder>& mainBuilder, MainWindowHost& host,
                                         BrowserView& browser, FavouritesPart& favourites,
                                         ThemeAreaPart& area, Services services)
    : m_builder((registerThemesResources(), Gtk::Builder::create_from_resource(
                                                std::string(themesResourcePrefix) + "favouriteeditor.ui"))),
      m_host(host), m_browser(browser), m_favourites(favourites), m_area(area),
      m_services(std::move(services)),
      m_editor(FavouriteEditor::Services{
          m_services.state, m_services.storage, m_services.lists, favourites.panel(),
          [this] { m_favourites.fillPanel(m_services.state.activeTheme, false); },
          [this] { return m_favourites.areaHeight(); }}),
      m_browserPage(uiWidget(mainBuilder, "BrowserPage")),
      m_selectPage(uiWidget<Gtk::Box>(mainBuilder, "SelectPage")),
      m_zoekimage(uiWidget<Gtk::Picture>(m_builder, "zoekimage")),
      m_urlEdit(uiWidget<Gtk::Entry>(m_builder, "URLedit")),
      m_hintEdit(uiWidget<Gtk::Entry>(m_builder, "HintEdit")),
      m_whitelistEdit(uiWidget<Gtk::Entry>(m_builder, "kindvriendelijkedit")),
      m_editPicture(uiWidget<Gtk::Picture>(m_builder, "bewerkplaatje")),
      m_emptyCaption(uiWidget<Gtk::Label>(m_builder, "leeglabel")),
      m_editAddress(uiWidget<Gtk::Entry>(m_builder, "bewerkedit")),
      m_editHint(uiWidget<Gtk::Entry>(m_builder, "Bewerkhint")),
      m_save(uiWidget<Gtk::Button>(m_builder, "Klaarbutton"))
{
    m_style = Gtk::CssProvider::create();
    m_style->load_from_resource(std::string(themesResourcePrefix) + "favouriteeditor.css");
    // The provider applies to the whole display, not just to this page, so the destructor has to
    // take it off again.
    Gtk::StyleContext::add_provider_for_display(m_selectPage.get_display(), m_style,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    for (const auto& [page, id] : editorPages) {
        m_area.addPage(page, uiWidget(m_builder, id));
    }
    // SelectPage comes from the main window's builder while the picture comes from the editor's
    // own, so the destructor must detach it.
    m_selectPage.append(m_zoekimage);
    m_zoekimage.set_cursor("crosshair");
    uiWidget(m_builder, "Image24").set_cursor("pointer");
    connect();
    // Comes last, when the pages are added and the handlers connected.
    m_area.offerFavouriteEditor();
}

// A snapshot may still be under way. Its callback holds its own share of m_alive, so it can read
// the flag after this object is gone and return before touching a member.
FavouriteEditorPart::~FavouriteEditorPart()
{
    *m_alive = false;
    m_selectPage.remove(m_zoekimage);
    if (m_style) {
        Gtk::StyleContext::remove_provider_for_display(m_selectPage.get_display(), m_style);
    }
}

void FavouriteEditorPart::connect()
{
    using Handler = void (FavouriteEditorPart::*)();
    const std::array<std::pair<const char*, Handler>, 10> buttons = {{
        {"Image24", &FavouriteEditorPart::takePicture},
        {"nieuweselectie", &FavouriteEditorPart::newSelectionClicked},
        {"verder3", &FavouriteEditorPart::step3Continue},
        {"terug4", &FavouriteEditorPart::step4Back},
        {"verder4", &FavouriteEditorPart::step4Continue},
        {"terug5", &FavouriteEditorPart::step5Back},
        {"omhoog5", &FavouriteEditorPart::oneLevelUpClicked},
        {"toevoegen5", &FavouriteEditorPart::addFavourite},
        {"verwijderknop", &FavouriteEditorPart::removeFavourite},
        {"Klaarbutton", &FavouriteEditorPart::saveFavourite},
    }};
    for (const auto& [id, handler] : buttons) {
        // The init captures copy the id and the handler into the lambda, since the table ends with
        // this method. The id pointers stay valid because they point to string literals.
        uiWidget<Gtk::Button>(m_builder, id).signal_clicked().connect([this, id = id, handler = handler] {
            guarded(id, [this, handler] { (this->*handler)(); });
        });
    }
    // "Up" and "Down" act when the mouse button goes down; their clicks do nothing.
    for (const auto& [id, handler] : {std::pair{"omhoogknop", &FavouriteEditorPart::moveFavouriteUp},
                                      std::pair{"omlaagknop", &FavouriteEditorPart::moveFavouriteDown}}) {
        auto press = Gtk::GestureClick::create();
        press->set_button(GDK_BUTTON_PRIMARY);
        // The capture phase runs from the window down to the widget, before the target and bubble
        // phases, so the press arrives here before handlers of those phases see it.
        press->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
        press->signal_pressed().connect([this, id = id, handler = handler](int, double, double) {
            guarded(id, [this, handler] { (this->*handler)(); });
        });
        uiWidget(m_builder, id).add_controller(press);
    }
    m_area.signalAddFavourite().connect(
        [this] { guarded("Add to favorites", [this] { addToFavouritesClicked(); }); });
    m_area.signalEditLink().connect([this] { guarded("Edit link", [this] { editLinkClicked(); }); });
    m_favourites.signalShowInEditor().connect([this](int place, bool clicked) {
        guarded("the favourite editor", [this, place, clicked] { showInEditor(place, clicked); });
    });

    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_motion().connect([this](double x, double y) {
        guarded("the selection frame", [this, x, y] {
            // Rounding down keeps positions just outside the picture outside: -0.5 becomes -1,
            // where a plain cast would give 0, the first pixel.
            frameMoved(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
        });
    });
    m_zoekimage.add_controller(motion);
    auto click = Gtk::GestureClick::create();
    click->set_button(GDK_BUTTON_PRIMARY);
    click->signal_released().connect([this](int, double x, double y) {
        guarded("the selection", [this, x, y] {
            cutSelection(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
        });
    });
    m_zoekimage.add_controller(click);

    // These signals also fire when the program sets the text, so every set_text on the two fields
    // can bring Save up.
    m_editAddress.signal_changed().connect([this] { addressChanged(); });
    m_editHint.signal_changed().connect([this] { addressChanged(); });
}

// --- The wizard --------------------------------------------------------------------------------------

void FavouriteEditorPart::addToFavouritesClicked()
{
    m_area.showPage(ThemeAreaPart::Page::addStep1);
    // Only a fresh start clears the hint; newSelectionClicked returns to the same page and keeps
    // it. The address fields need no clearing, as cutSelection overwrites them.
    m_hintEdit.set_text("");
}

void FavouriteEditorPart::editLinkClicked()
{
    m_area.showPage(ThemeAreaPart::Page::editLink);
}

void FavouriteEditorPart::takePicture()
{
    m_host.playSound(FavouriteEditor::cameraSound);
    // A theme name of only spaces and control characters counts as no active theme.
    if (trimmedControlsAndSpaces(m_services.state.activeTheme).empty()) {
        // The parent makes or opens a theme first.
        m_area.generalEditClicked();
        return;
    }
    // One capture at a time: a second click before the callback only plays the sound.
    if (m_capturing) {
        return;
    }
    const BrowserArea area = m_host.browserArea();
    if (!m_host.centrePageShowing(CentrePage::BrowserPage) || area.pageWidth <= 0 || area.pageHeight <= 0) {
        // Nothing is captured: the selection page shows what it showed before.
        m_host.showCentrePage(CentrePage::SelectPage);
        return;
    }
    // Set before the request, so the callback's reset comes after it even if the callback runs at
    // once.
    m_capturing = true;
    m_browser.takeSnapshot([this, alive = m_alive](std::optional<PageSnapshot> snapshot) {
        if (!*alive) {
            return;
        }
        // Reset ahead of the guarded work, so a failure in there cannot block later captures.
        m_capturing = false;
        guarded("the picture of the browser", [this, &snapshot] {
            // Without a snapshot the earlier picture stays, and the selection page opens all the
            // same.
            if (snapshot) {
                keepSnapshot(*snapshot);
            }
            m_host.showCentrePage(CentrePage::SelectPage);
        });
    });
}

void FavouriteEditorPart::keepSnapshot(const PageSnapshot& snapshot)
{
    // The browser page as it is on the screen: the page's background, with the browser frame where it lies.
    const BrowserArea area = m_host.browserArea();
    Bitmap page(area.pageWidth, area.pageHeight, 0xFFFFFFFFu);
    // The snapshot holds only the browser widget, so each pixel is shifted by the widget's place
    // in the page: with the widget at (20, 10), snapshot pixel (0, 0) lands on (20, 10). What it
    // does not cover stays white.
    const auto [left, top] = originIn(m_browser.widget(), m_browserPage);
    for (int y = 0; y < snapshot.height; ++y) {
        for (int x = 0; x < snapshot.width; ++x) {
            page.setPixel(
                left + x, top + y,
                snapshot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(snapshot.width) +
                                static_cast<std::size_t>(x)]);
        }
    }
    m_captured = std::move(page);
    // The old frame position belongs to the replaced picture and must not carry over to the new
    // one.
    m_frame.reset();
    showCaptured();
}

void FavouriteEditorPart::showCaptured()
{
    m_zoekimage.set_paintable(pictureTexture(m_captured));
    // Asks for one unit per pixel, because frameMoved and cutSelection use the mouse position
    // directly as a pixel position.
    m_zoekimage.set_size_request(m_captured.width(), m_captured.height());
}

void FavouriteEditorPart::frameMoved(int x, int y)
{
    // The page can be open without a picture, when nothing has been captured yet.
    if (m_captured.isEmpty()) {
        return;
    }
    m_frame.moveTo(m_captured, x, y);
    showCaptured();
}

void FavouriteEditorPart::cutSelection(int x, int y)
{
    if (m_captured.isEmpty()) {
        return;
    }
    m_cut = favouritePictureAt(m_captured, x, y);
    // The previews get the version fitted to the column's picture control; m_cut itself stays as
    // cut, and that is what addFavourite stores.
    const auto texture = pictureTexture(FavouritePanel::shownPicture(m_cut));
    for (const char* preview : {"selectie1", "selectie2", "selectie3"}) {
        uiWidget<Gtk::Picture>(m_builder, preview).set_paintable(texture);
    }
    m_area.showPage(ThemeAreaPart::Page::addStep3);
    const std::string address = m_host.currentAddress();
    m_urlEdit.set_text(address);
    // Both fields start from the same address but are separate afterwards: a change made in step 3
    // does not reach the whitelist entry.
    m_whitelistEdit.set_text(address);
    m_host.showCentrePage(CentrePage::BrowserPage);
}

void FavouriteEditorPart::showCheck(const FavouriteEditor::Check& check, Gtk::Entry& field)
{
    // An absent text leaves the field alone, while an empty one would clear it. The field changes
    // before the message, so the parent already sees the new text behind it.
    if (check.fieldText) {
        field.set_text(*check.fieldText);
    }
    if (!check.message.empty() && m_services.tell) {
        m_services.tell(std::string(check.message));
    }
}

void FavouriteEditorPart::newSelectionClicked()
{
    m_area.showPage(ThemeAreaPart::Page::addStep1);
}

void FavouriteEditorPart::step3Continue()
{
    // The field's text is a temporary that lives until the end of this statement; the Check may
    // outlive it because it owns its field text.
    const auto check = FavouriteEditor::continueAddress(m_urlEdit.get_text().raw(), m_host.currentAddress());
    showCheck(check, m_urlEdit);
    if (check.passed) {
        m_area.showPage(ThemeAreaPart::Page::addStep4);
    }
}

void FavouriteEditorPart::step4Back()
{
    m_area.showPage(ThemeAreaPart::Page::addStep3);
}

void FavouriteEditorPart::step4Continue()
{
    m_area.showPage(ThemeAreaPart::Page::addStep5);
}

void FavouriteEditorPart::step5Back()
{
    m_area.showPage(ThemeAreaPart::Page::addStep4);
}

void FavouriteEditorPart::oneLevelUpClicked()
{
    // Starts from the field's present text, so repeated clicks build on each other.
    m_whitelistEdit.set_text(webaddress::oneLevelUp(m_whitelistEdit.get_text().raw()));
}

void FavouriteEditorPart::addFavourite()
{
    // The three texts are matched by position and have the same type, so the compiler would not
    // notice a swap: address, hint, whitelist entry.
    const FavouriteEditor::NewFavourite favourite{
        m_cut, m_urlEdit.get_text().raw(), m_hintEdit.get_text().raw(), m_whitelistEdit.get_text().raw()};
    const auto check = m_editor.addFavourite(favourite, m_host.currentAddress(), m_host.browserArea());
    showCheck(check, m_whitelistEdit);
    if (check.passed) {
        m_area.showPage(ThemeAreaPart::Page::navigate);
    }
}

// --- The edit page -----------------------------------------------------------------------------------

void FavouriteEditorPart::showInEditor(int place, bool clicked)
{
    const FavouritePlace& shown = m_favourites.panel().place(place);
    m_editPicture.set_paintable(pictureTexture(FavouritePanel::shownPicture(shown.picture)));
    m_emptyCaption.set_visible(shown.picture.isEmpty());
    m_editAddress.set_text(shown.record.URL);
    m_editHint.set_text(shown.record.Hint);
    // Must follow the set_text calls, which can bring Save up through addressChanged. After a
    // selection by the program Save is left as those calls made it.
    if (clicked) {
        m_save.set_visible(false);
    }
}

void FavouriteEditorPart::addressChanged()
{
    // Only ever shows Save: emptying the address does not hide it. A changed hint also arrives
    // here, but the address decides.
    if (!m_editAddress.get_text().empty()) {
        m_save.set_visible(true);
    }
}

void FavouriteEditorPart::browserFrameClicked()
{
    addressChanged();
}

void FavouriteEditorPart::saveFavourite()
{
    const auto check = m_editor.saveFavourite(m_editAddress.get_text().raw(), m_editHint.get_text().raw(),
                                              m_host.browserArea());
    // Before the hiding below, since a new text in the field would bring Save up again.
    showCheck(check, m_editAddress);
    if (check.passed) {
        m_save.set_visible(false);
    }
}

void FavouriteEditorPart::removeFavourite()
{
    // The edit page's picture stands for having a favourite to remove. It is cleared below, so a
    // second click removes nothing until another favourite is shown.
    if (!m_editor.removeFavourite(m_editPicture.get_paintable() != nullptr)) {
        return;
    }
    m_editPicture.set_paintable({});
    m_emptyCaption.set_visible(true);
    // The address goes first: clearing the hint runs addressChanged, which would show Save if the
    // old address were still there.
    m_editAddress.set_text("");
    m_editHint.set_text("");
}

void FavouriteEditorPart::moveFavouriteUp()
{
    // The result is not needed: the selection follows the favourite, so the edit page keeps
    // showing the right one, moved or not.
    m_editor.moveFavouriteUp();
}

void FavouriteEditorPart::moveFavouriteDown()
{
    m_editor.moveFavouriteDown();
}

} // namespace zoobrix
