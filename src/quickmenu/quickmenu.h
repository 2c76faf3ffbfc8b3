#pragma once

#include "core/statusstate.h"
#include "filter/blockedreview.h"

#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

struct ProgramState;
class AddressList;
class FilterRules;
class UrlLists;

// What the quick menu does to the window around it.
class QuickMenuWindow
{
public:
    virtual ~QuickMenuWindow() = default;
    virtual void navigateTo(const std::string& address) = 0;
    virtual void goBack() = 0;
    virtual std::string currentAddress() const = 0;
    virtual void setStatus(StatusState state) = 0;
    // The child's address box (the address of the page shown).
    virtual std::string addressBoxText() const = 0;
    // A message with an OK button.
    virtual void showMessage(const std::string& text) = 0;
    // Saves the active theme's lists; false when a file could not be written (the window has said so).
    virtual bool saveUrlLists() = 0;
    // The visited sites are drawn again: their colours, and the mode, follow the lists as they are now.
    virtual void redrawVisitedSites() = 0;
};

// The rules of the parents' quick menu: the colour of a visited site (red when the filter blocks it, green
// when it lets it through), the block-or-allow entry that follows the selected site, and what choosing a
// site and that entry do. Blocking and allowing are the blocked-address review's, so both change the
// active theme's lists the same way; web addresses are "http://" and "https://" alike.
class QuickMenu final : private ReviewWindow
{
public:
    enum class Mode
    {
        block,
        allow
    };
    static constexpr std::string_view blockCaption = "Block";
    static constexpr std::string_view allowCaption = "Allow";
    static constexpr std::string_view noSiteLoaded = "No site loaded";

    QuickMenu(ProgramState& state, UrlLists& lists, const FilterRules& rules, AddressList& blocked,
              QuickMenuWindow& window);

    // Whether a visited site is drawn red: the whitelist or the blacklist rule blocks it.
    bool blockedNow(const std::string& address) const;

    // The list was drawn with address selected: the mode follows it, and the entry shows from now on.
    void selectionDrawn(const std::string& address);
    // A site of the list was chosen (nothing when none is selected).
    void siteChosen(const std::optional<std::string>& selected);
    // The block-or-allow entry, with address as the text of the list.
    void actionClicked(const std::string& address);

    Mode mode() const { return m_mode; }
    bool actionVisible() const { return m_actionVisible; }
    static std::string_view captionFor(Mode mode)
    {
        return mode == Mode::block ? blockCaption : allowCaption;
    }

private:
    // ReviewWindow
    void navigateTo(const std::string& address) override { m_window.navigateTo(address); }
    void goBack() override { m_window.goBack(); }
    std::string currentAddress() const override { return m_window.currentAddress(); }
    void setStatus(StatusState state) override { m_window.setStatus(state); }
    std::string addressBoxText() const override { return m_window.addressBoxText(); }
    void showReviewDialog() override;
    void showMessage(const std::string& text) override { m_window.showMessage(text); }
    bool saveUrlLists() override { return m_window.saveUrlLists(); }
    void filterSwitched() override;

    void setMode(Mode mode);

    const FilterRules& m_rules;
    AddressList& m_blocked;
    QuickMenuWindow& m_window;
    BlockedReview m_review;
    Mode m_mode = Mode::block;
    bool m_actionVisible = false;
};

} // namespace zoobrix
