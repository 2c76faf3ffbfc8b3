/*
 * Drives the child's navigation tab and the parents' theme area, which are two pages of one stack.
 * Button clicks and Enter in an address box go to member handlers, which prepare the host and then
 * act on the browser or ask the host to navigate. Switching pages sets the filter state first and
 * then updates the subresource filter. The parents' strip can only be laid out once it has a
 * width, so showing the theme area leaves a request that a frame callback fulfils; m_layoutPending
 * records the request and m_layoutTick the running callback.
 */
#include "browser/navigationbarspart.h"

#include "base/log.h"
#include "browser/addressinput.h"
#include "core/mainwindowhost.h"
#include "core/programstate.h"
#include "filter/gateservices.h"
#include "filter/subresourcefilter.h"
#include "platform/desktop/uiwidget.h"
#include "platform/engine/browserview.h"
#include "platform/handlerguard.h"
#include "profiles/userprofile.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zoobrix {

// The widgets are held by reference and not owned, so the window that holds them must outlive
// every use of this part. Two references may name one widget: m_back is ImgBtn1, which
// connectControls looks up again as a button.
NavigationBarsPart::NavigationBarsPart(const Glib::RefPtr<Gtk::Builder>& builder, MainWindowHost& host,
                                       BrowserView& browser, Services services)
    : m_host(host), m_browser(browser), m_services(services), m_topArea(uiWidget(builder, "Panel9")),
      m_topPages(uiWidget<Gtk::Stack>(builder, "PageControl2")),
      m_childBox(uiWidget<Gtk::Entry>(builder, "Edit1")),
      m_parentsBox(uiWidget<Gtk::Entry>(builder, "adresedit")),
      m_strip(uiWidget<Gtk::Box>(builder, "navpan")), m_levelUp(uiWidget(builder, "XiButton1")),
      m_themeTitle(uiWidget<Gtk::Label>(builder, "thematitel")),
      m_filterLabel(uiWidget<Gtk::Label>(builder, "Label39")),
      m_filterSwitch(uiWidget<Gtk::Label>(builder, "Label29")), m_back(uiWidget(builder, "ImgBtn1")),
      m_forward(uiWidget(builder, "ImgBtn2")), m_back2(uiWidget(builder, "terug2")),
      m_forward2(uiWidget(builder, "vooruit2"))
{
    connectControls(builder);
    m_back.set_sensitive(false);
    // A layout requested while the strip was hidden starts here. Unmapping removes the callback
    // but leaves m_layoutPending set, so the next mapping takes the request up again.
    m_strip.signal_map().connect([this] {
        if (m_layoutPending) {
            startLayoutTick();
        }
    });
    m_strip.signal_unmap().connect([this] { stopLayoutTick(); });
}

NavigationBarsPart::~NavigationBarsPart()
{
    // The tick callback captures this, so it must not stay on the strip once this object is gone.
    stopLayoutTick();
}

void NavigationBarsPart::connectControls(const Glib::RefPtr<Gtk::Builder>& builder)
{
    // The array size must match the number of rows: with fewer rows the rest would be filled with
    // null names and null handlers, which the loop below would still try to connect.
    const std::array<std::pair<const char*, void (NavigationBarsPart::*)()>, 14> buttons = {{
        {"ImgBtn1", &NavigationBarsPart::backClicked},
        {"ImgBtn2", &NavigationBarsPart::forwardClicked},
        {"ImgBtn3", &NavigationBarsPart::stopClicked},
        {"ImgBtn4", &NavigationBarsPart::refreshClicked},
        {"ImgBtn5", &NavigationBarsPart::homeClicked},
        {"ImgBtn6", &NavigationBarsPart::goClicked},
        {"ImgBtn7", &NavigationBarsPart::printClicked},
        {"terug2", &NavigationBarsPart::parentsBackClicked},
        {"vooruit2", &NavigationBarsPart::parentsForwardClicked},
        {"refresh2", &NavigationBarsPart::parentsRefreshClicked},
        {"stop2", &NavigationBarsPart::parentsStopClicked},
        {"home2", &NavigationBarsPart::parentsHomeClicked},
        {"kapot2", &NavigationBarsPart::parentsHomeClicked},
        {"go2", &NavigationBarsPart::parentsGoClicked},
    }};
    for (const auto& [name, handler] : buttons) {
        // The name and the handler are copied into the lambda because the table is local and gone
        // by the time a button is clicked. The name pointer stays valid, as it points to a string
        // literal.
        uiWidget<Gtk::Button>(builder, name).signal_clicked().connect([this, name = name, handler = handler] {
            guarded(name, [this, handler] { (this->*handler)(); });
        });
    }
    m_childBox.signal_activate().connect([this] { guarded("Edit1", [this] { goClicked(); }); });
    m_parentsBox.signal_activate().connect([this] { guarded("adresedit", [this] { parentsGoClicked(); }); });
}

// --- The top area ------------------------------------------------------------------------------------

void NavigationBarsPart::showNavigationTab()
{
    // Read before the page is switched below; afterwards the answer would always be false and the
    // signal would never be sent.
    const bool wasThemeArea = themeAreaOpen();
    m_topArea.remove_css_class("thema");
    m_topArea.add_css_class("navigatie");
    m_services.state.filterOn = true;
    m_topArea.set_size_request(-1, navigationTabHeight);
    m_topPages.set_visible_child("navigatietab");
    m_services.subresourceFilter.update();
    // A layout still waiting is dropped together with its request, so mapping the strip later does
    // not start one that showThemeArea has not asked for.
    stopLayoutTick();
    m_layoutPending = false;
    if (wasThemeArea) {
        // Sent last, so that listeners find the navigation tab in place, and only when the theme
        // area was really left; calling this with the tab already open sends nothing.
        m_themeAreaHidden.emit();
    }
}

void NavigationBarsPart::showThemeTitle()
{
    m_themeTitle.set_text("Theme: " + m_services.state.activeTheme);
}

void NavigationBarsPart::showThemeArea()
{
    showThemeTitle();
    m_topArea.remove_css_class("navigatie");
    m_topArea.add_css_class("thema");
    m_services.state.filterOn = true;
    // The two texts follow filterOn as set above: one gives the state, the other the change the
    // switch offers.
    m_filterLabel.set_text("Filter on");
    m_filterSwitch.set_text("Turn filter off");
    m_topArea.set_size_request(-1, themeAreaHeight);
    m_topPages.set_visible_child("thematab");
    m_services.subresourceFilter.update();
    layoutParentsBarWhenSized();
}

bool NavigationBarsPart::themeAreaOpen() const
{
    return m_topPages.get_visible_child_name() == "thematab";
}

// The parents' strip takes its width from the page once the page has been laid out. The strip is laid
// out on the first frame in which it is on the screen with a width; a strip that is hidden, or a window not
// yet shown, costs nothing while it waits.
void NavigationBarsPart::layoutParentsBarWhenSized()
{
    // Set before the mapped check, because for an unmapped strip this flag is all that makes the
    // map handler start the callback.
    m_layoutPending = true;
    if (m_strip.get_mapped()) {
        startLayoutTick();
    }
}

void NavigationBarsPart::startLayoutTick()
{
    // At most one callback runs at a time; a second request joins the one already waiting.
    if (m_layoutTick != 0) {
        return;
    }
    m_layoutTick = m_strip.add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>&) {
        if (m_strip.get_width() <= 0) {
            return true; // allocated in this frame: laid out in the next
        }
        // Returning false makes GTK remove this callback, so its id is cleared first. Otherwise
        // stopLayoutTick would remove an id that no longer exists, and startLayoutTick would
        // refuse to start another.
        m_layoutTick = 0;
        m_layoutPending = false;
        guarded("laying out the parents' bar", [this] { layoutParentsBar(); });
        return false;
    });
}

void NavigationBarsPart::stopLayoutTick()
{
    if (m_layoutTick != 0) {
        m_strip.remove_tick_callback(m_layoutTick);
        m_layoutTick = 0;
    }
}

void NavigationBarsPart::layoutParentsBar()
{
    int addressWidth = m_parentsBox.get_width();
    // Before the box has been allocated a width, the width requested for it stands in.
    if (addressWidth <= 0) {
        int requestedHeight = 0;
        m_parentsBox.get_size_request(addressWidth, requestedHeight);
    }
    const AddressInput::ParentsBarLayout layout =
        AddressInput::parentsBarLayout(m_strip.get_width(), addressWidth);
    m_parentsBox.set_size_request(layout.addressWidth, -1);
    // The one-level-up button stands to the right of the address box, its left edge at the address box's
    // width + 50 within the strip where the strip leaves room for that.
    double addressLeft = 0;
    double addressTop = 0;
    // When the position cannot be translated, the box is taken to start at the strip's left edge.
    if (!m_parentsBox.translate_coordinates(m_strip, 0, 0, addressLeft, addressTop)) {
        addressLeft = 0;
    }
    // The place the button would take without a margin; the margin only makes up the distance to
    // the wanted place. With the box at 20, 300 wide and a spacing of 6, that is 326, so a wanted
    // 350 gives a margin of 24. With the box at 60 it is 366, and the negative difference becomes
    // 0.
    const int naturalLeft = static_cast<int>(addressLeft) + layout.addressWidth + m_strip.get_spacing();
    m_levelUp.set_margin_start(std::max(0, layout.levelUpLeft - naturalLeft));
}

// --- The address boxes and the history ---------------------------------------------------------------

void NavigationBarsPart::showAddress()
{
    const std::string address = m_host.currentAddress();
    logDebug("address boxes: %s", address.c_str());
    m_childBox.set_text(address);
    m_parentsBox.set_text(m_childBox.get_text());
}

void NavigationBarsPart::showAddressText(const std::string& address)
{
    m_childBox.set_text(address);
    m_parentsBox.set_text(address);
}

void NavigationBarsPart::historyChanged()
{
    const bool back = m_browser.canGoBack();
    const bool forward = m_browser.canGoForward();
    m_forward.set_sensitive(forward);
    m_forward2.set_sensitive(forward);
    m_back.set_sensitive(back);
    m_back2.set_sensitive(back);
}

// --- The child's buttons -----------------------------------------------------------------------------

void NavigationBarsPart::backClicked()
{
    if (m_host.centrePageShowing(CentrePage::video)) {
        // Back from the media page: no sound, no step back in the history.
        m_host.showCentrePage(CentrePage::BrowserPage);
        m_services.media.stopMediaPlayback();
        return;
    }
    m_host.playSound(clickSound);
    m_host.prepareUserNavigation();
    m_browser.goBack();
}

void NavigationBarsPart::forwardClicked()
{
    m_host.playSound(clickSound);
    m_host.prepareUserNavigation();
    m_browser.goForward();
}

void NavigationBarsPart::stopClicked()
{
    m_host.playSound(clickSound);
    m_host.prepareUserNavigation();
    m_browser.stopLoading();
}

void NavigationBarsPart::refreshClicked()
{
    m_host.playSound(clickSound);
    guarded("refresh", [this] {
        m_host.prepareUserNavigation();
        m_browser.refreshPage();
    });
    // Replaces whatever was typed but not opened with the address of the current page; the
    // parents' box is left alone.
    m_childBox.set_text(m_host.currentAddress());
}

void NavigationBarsPart::homeClicked()
{
    m_host.playSound(clickSound);
    m_host.prepareUserNavigation();
    // StartURL is read from the shared profile at each click, so a change of profile needs no new
    // wiring.
    m_host.navigateTo(m_services.profile.StartURL);
}

void NavigationBarsPart::goClicked()
{
    m_host.playSound(clickSound);
    const std::string typed = m_childBox.get_text();
    const std::string address = AddressInput::childGoAddress(typed);
    // The box is rewritten only when the typed text was changed, and the navigation below reads
    // the box again, so the address opened is the one the child sees.
    if (address != typed) {
        m_childBox.set_text(address);
    }
    guarded("go", [this] {
        m_host.prepareUserNavigation();
        m_host.navigateTo(m_childBox.get_text());
    });
}

void NavigationBarsPart::printClicked()
{
    // With another centre page showing, such as the video page, nothing is printed.
    if (!m_host.centrePageShowing(CentrePage::BrowserPage)) {
        return;
    }
    guarded("print", [this] { m_browser.print(); });
}

// --- The parents' strip ------------------------------------------------------------------------------

void NavigationBarsPart::parentsBackClicked()
{
    // The history step is taken directly; the media page case of backClicked has no counterpart
    // here.
    m_host.prepareUserNavigation();
    m_browser.goBack();
}

void NavigationBarsPart::parentsForwardClicked()
{
    m_host.prepareUserNavigation();
    m_browser.goForward();
}

void NavigationBarsPart::parentsRefreshClicked()
{
    guarded("refresh", [this] {
        m_host.prepareUserNavigation();
        m_browser.refreshPage();
    });
}

void NavigationBarsPart::parentsStopClicked()
{
    m_host.prepareUserNavigation();
    m_browser.stopLoading();
}

void NavigationBarsPart::parentsHomeClicked()
{
    m_host.prepareUserNavigation();
    m_host.navigateTo(m_services.profile.StartURL);
}

void NavigationBarsPart::parentsGoClicked()
{
    m_host.prepareUserNavigation();
    // The converted address goes straight to the host and is not written back into the box, unlike
    // in goClicked.
    m_host.navigateTo(AddressInput::parentsGoAddress(m_parentsBox.get_text().raw()));
}

} // namespace zoobrix
