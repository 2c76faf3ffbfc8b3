#pragma once

#include "filter/blockedreview.h"

#include <functional>
#include <gtkmm/builder.h>
#include <memory>

namespace Gtk {
class Entry;
class Label;
class MessageDialog;
class Widget;
class Window;
} // namespace Gtk

namespace zoobrix {

class AddressList;
class BrowserView;
class FilterRules;
class MainWindowHost;
class SubresourceFilter;
class Ttoevoeger;
class UrlLists;
struct ProgramState;

// The parents' review on the navigation page of the theme area: the review label ("Allow blocked site" /
// "Block active site"), the add-to-whitelist and add-to-blacklist labels with the one-level-up button
// beside the parents' address box, the filter switch and its state label, the link to the URL manager,
// and the review dialog.
class ReviewPart final : private ReviewWindow
{
public:
    struct Services
    {
        ProgramState& state;
        UrlLists& lists;
        const FilterRules& rules;
        AddressList& blocked;
        const AddressList& reviewList;
        SubresourceFilter& subresourceFilter;
    };

    ReviewPart(const Glib::RefPtr<Gtk::Builder>& builder, Gtk::Window& mainWindow, MainWindowHost& host,
               BrowserView& browser, Services services, Ttoevoeger& dialog);
    ~ReviewPart() override;
    ReviewPart(const ReviewPart&) = delete;
    ReviewPart& operator=(const ReviewPart&) = delete;

    BlockedReview& review() { return m_review; }
    // "Go to URL manager": the active-theme editor on its whitelist page, once it exists.
    void setUrlManagerOpener(std::function<void()> open) { m_openUrlManager = std::move(open); }

    // The label clicks, as the mouse gives them.
    void reviewLabelClicked();
    void addToWhitelistClicked();
    void addToBlacklistClicked();
    void levelUpClicked();
    void filterSwitchClicked();
    void urlManagerClicked();

private:
    // ReviewWindow
    void navigateTo(const std::string& address) override;
    void goBack() override;
    std::string currentAddress() const override;
    void setStatus(StatusState state) override;
    std::string addressBoxText() const override;
    void showReviewDialog() override;
    void showMessage(const std::string& text) override;
    bool saveUrlLists() override;
    void filterSwitched() override;

    void onClick(Gtk::Widget& widget, const char* what, void (ReviewPart::*handler)());
    void showAddOffers(bool whitelist, bool blacklist);

    Gtk::Window& m_mainWindow;
    MainWindowHost& m_host;
    BrowserView& m_browser;
    Services m_services;
    Ttoevoeger& m_dialog;
    BlockedReview m_review;
    Gtk::Label& m_reviewLabel;  // accepteerblokkeer
    Gtk::Label& m_filterSwitch; // Label29
    Gtk::Label& m_filterState;  // Label39
    Gtk::Entry& m_childBox;     // Edit1
    Gtk::Entry& m_parentsBox;   // adresedit
    Gtk::Widget& m_toWhitelist; // Label41
    Gtk::Widget& m_whitelistPicture;
    Gtk::Widget& m_toBlacklist; // Label37
    Gtk::Widget& m_blacklistPicture;
    std::function<void()> m_openUrlManager;
    std::unique_ptr<Gtk::MessageDialog> m_message;
};

} // namespace zoobrix
