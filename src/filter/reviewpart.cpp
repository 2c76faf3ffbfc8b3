/*
 * Connects the parents' review controls on the main window to the review logic in m_review and
 * carries out what that logic asks of the window. Clicks go through a guarded handler, which
 * passes on the text of a label or address box; m_review calls back through the ReviewWindow
 * methods in the second half. The review dialog is shared with this part and works on the same
 * m_review.
 */
#include "filter/reviewpart.h"

#include "base/log.h"
#include "core/mainwindowhost.h"
#include "core/programstate.h"
#include "filter/addresslist.h"
#include "filter/subresourcefilter.h"
#include "filter/ttoevoeger.h"
#include "platform/desktop/uiwidget.h"
#include "platform/engine/browserview.h"
#include "platform/handlerguard.h"

#include <gtkmm/entry.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

namespace zoobrix {

ReviewPart::ReviewPart(const Glib::RefPtr<Gtk::Builder>& builder, Gtk::Window& mainWindow,
                       MainWindowHost& host, BrowserView& browser, Services services, Ttoevoeger& dialog)
    : m_mainWindow(mainWindow), m_host(host), m_browser(browser), m_services(services), m_dialog(dialog),
      m_review(services.state, services.lists, services.rules, services.blocked, *this),
      m_reviewLabel(uiWidget<Gtk::Label>(builder, "accepteerblokkeer")),
      m_filterSwitch(uiWidget<Gtk::Label>(builder, "Label29")),
      m_filterState(uiWidget<Gtk::Label>(builder, "Label39")),
      m_childBox(uiWidget<Gtk::Entry>(builder, "Edit1")),
      m_parentsBox(uiWidget<Gtk::Entry>(builder, "adresedit")), m_toWhitelist(uiWidget(builder, "Label41")),
      m_whitelistPicture(uiWidget(builder, "Image41")), m_toBlacklist(uiWidget(builder, "Label37")),
      m_blacklistPicture(uiWidget(builder, "Image37"))
{
    onClick(m_reviewLabel, "the review label", &ReviewPart::reviewLabelClicked);
    onClick(m_toWhitelist, "Add to whitelist", &ReviewPart::addToWhitelistClicked);
    onClick(m_toBlacklist, "Add to blacklist", &ReviewPart::addToBlacklistClicked);
    // The caption and the state label are both click targets for the same switch.
    onClick(m_filterSwitch, "the filter switch", &ReviewPart::filterSwitchClicked);
    onClick(m_filterState, "the filter switch", &ReviewPart::filterSwitchClicked);
    onClick(uiWidget(builder, "Label43"), "Go to URL manager", &ReviewPart::urlManagerClicked);
    uiWidget<Gtk::Button>(builder, "XiButton1").signal_clicked().connect([this] {
        guarded("one level up", [this] { levelUpClicked(); });
    });
    // The dialog gets a function instead of a copy, so each call reads the review list as it is
    // then. The function holds this part's pointer and must not be called once the part is gone.
    m_dialog.attach(m_review, [this] { return m_services.reviewList.items(); });
}

ReviewPart::~ReviewPart() = default;

void ReviewPart::onClick(Gtk::Widget& widget, const char* what, void (ReviewPart::*handler)())
{
    auto click = Gtk::GestureClick::create();
    click->set_button(GDK_BUTTON_PRIMARY);
    // The text in what is kept as a bare pointer until the click comes, so callers must pass a
    // string that lasts, such as a literal.
    click->signal_released().connect([this, what, handler](int, double, double) {
        guarded(what, [this, handler] { (this->*handler)(); });
    });
    widget.add_controller(click);
}

void ReviewPart::reviewLabelClicked()
{
    m_review.reviewLabelClicked(std::string(m_reviewLabel.get_text()));
}

void ReviewPart::addToWhitelistClicked()
{
    // The offer goes before the address is handed over, so it stays hidden even if the addition
    // fails.
    m_toWhitelist.set_visible(false);
    m_whitelistPicture.set_visible(false);
    m_review.addToWhitelist(m_parentsBox.get_text());
}

void ReviewPart::addToBlacklistClicked()
{
    m_toBlacklist.set_visible(false);
    m_blacklistPicture.set_visible(false);
    m_review.addToBlacklist(m_parentsBox.get_text());
}

void ReviewPart::levelUpClicked()
{
    // Without a higher level the box and the offers stay as they are.
    if (const std::optional<std::string> up =
            BlockedReview::oneLevelUp(std::string(m_parentsBox.get_text()))) {
        m_parentsBox.set_text(*up);
        // The shortened address is a new candidate for either list, so offers hidden by an earlier
        // addition come back.
        showAddOffers(true, true);
    }
}

void ReviewPart::showAddOffers(bool whitelist, bool blacklist)
{
    m_toWhitelist.set_visible(whitelist);
    m_whitelistPicture.set_visible(whitelist);
    m_toBlacklist.set_visible(blacklist);
    m_blacklistPicture.set_visible(blacklist);
}

void ReviewPart::filterSwitchClicked()
{
    // The review is given the caption on display, so the texts set in filterSwitched() are also
    // its input.
    m_review.filterSwitchClicked(std::string(m_filterSwitch.get_text()));
}

void ReviewPart::urlManagerClicked()
{
    // The callback may be unset; the click then does nothing.
    if (m_openUrlManager) {
        m_openUrlManager();
    }
}

// --- ReviewWindow --------------------------------------------------------------------------------------

void ReviewPart::navigateTo(const std::string& address)
{
    m_host.navigateTo(address);
}

void ReviewPart::goBack()
{
    m_browser.goBack();
}

std::string ReviewPart::currentAddress() const
{
    return m_host.currentAddress();
}

void ReviewPart::setStatus(StatusState state)
{
    m_host.setStatus(state);
}

std::string ReviewPart::addressBoxText() const
{
    return m_childBox.get_text();
}

void ReviewPart::showReviewDialog()
{
    m_dialog.showOver(m_mainWindow);
}

void ReviewPart::showMessage(const std::string& text)
{
    // Assigning a new dialog destroys the one before it, so at most one message exists. show()
    // does not wait for the user, which is why the dialog is kept in a member.
    m_message = std::make_unique<Gtk::MessageDialog>(m_mainWindow, text, false, Gtk::MessageType::INFO,
                                                     Gtk::ButtonsType::OK, true);
    // The response only hides the dialog: destroying it here would delete the object whose signal
    // is still being delivered.
    m_message->signal_response().connect([this](int) { m_message->hide(); });
    m_message->show();
}

bool ReviewPart::saveUrlLists()
{
    if (m_services.subresourceFilter.saveUrlLists()) {
        return true;
    }
    // The user is told here, and the caller still gets false to act on.
    logWarning("the review's change of the lists was not saved");
    showMessage(std::string(BlockedReview::listsNotSaved));
    return false;
}

void ReviewPart::filterSwitched()
{
    // Both captions are derived from filterOn, so the state must already hold the new value when
    // this is called.
    m_filterSwitch.set_text(std::string(BlockedReview::switchCaptionFor(m_services.state.filterOn)));
    m_filterState.set_text(std::string(BlockedReview::stateCaptionFor(m_services.state.filterOn)));
    // The web processes follow the switch.
    m_services.subresourceFilter.update();
    // The dialog is refreshed last, after the captions and the filter have taken the new state.
    m_dialog.refresh();
}

} // namespace zoobrix
