#pragma once

#include "core/statusstate.h"

#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

struct ProgramState;
class AddressList;
class FilterRules;
class UrlLists;

// What the review of blocked addresses does to the window around it.
class ReviewWindow
{
public:
    virtual ~ReviewWindow() = default;
    virtual void navigateTo(const std::string& address) = 0;
    virtual void goBack() = 0;
    virtual std::string currentAddress() const = 0;
    virtual void setStatus(StatusState state) = 0;
    // The child's address box (the address of the page shown).
    virtual std::string addressBoxText() const = 0;
    virtual void showReviewDialog() = 0;
    // A message with an OK button.
    virtual void showMessage(const std::string& text) = 0;
    // Saves the active theme's lists, which the web processes then follow; false when a file could not be
    // written (the window has said so): the action ends there, with the lists changed in memory.
    virtual bool saveUrlLists() = 0;
    // The filter switch changed: the web processes follow it.
    virtual void filterSwitched() = 0;
};

// The parents' review of what the filter blocked since the last navigation: allow what the child needed
// (onto the whitelist, off the blacklist), block the page shown (onto the blacklist, off the whitelist),
// shorten an address one level, switch the filter off and on. Every change of a list is saved before the
// action ends. Web addresses are "http://" and "https://" alike.
class BlockedReview
{
public:
    static constexpr std::string_view blockActiveSite = "Block active site";
    static constexpr std::string_view allowBlockedSite = "Allow blocked site";
    static constexpr std::string_view alreadyOnBlacklist = " has already been added to the blacklist. ";
    static constexpr std::string_view turnFilterOff = "Turn filter off";
    static constexpr std::string_view turnFilterOn = "Turn filter on";
    static constexpr std::string_view filterOnText = "Filter on";
    static constexpr std::string_view filterOffText = "Filter off";
    static constexpr std::string_view listsNotSaved =
        "The lists of the theme could not be saved. The change holds until the browser is closed.";

    // The review dialog's button.
    enum class Action
    {
        allow,
        block
    };

    BlockedReview(ProgramState& state, UrlLists& lists, const FilterRules& rules, AddressList& blocked,
                  ReviewWindow& window);

    // Takes off the blacklist the first entry that names address.
    void allow(const std::string& address);
    // Puts address (without one final "/") on the blacklist and takes every entry naming it off the
    // whitelist; false when the blacklist names it already (the message says so and nothing changes) or
    // the lists could not be saved.
    bool block(const std::string& address);

    // The review label, whose caption is allowBlockedSite or blockActiveSite.
    void reviewLabelClicked(std::string_view caption);

    // The review dialog: what its button does for address (block what both rules let pass), whether a
    // line is drawn red, and the button pressed with address selected and caption shown; the caption the
    // button shows afterwards.
    Action actionFor(const std::string& address) const;
    bool blockedNow(const std::string& address) const;
    Action dialogButtonPressed(const std::string& address, Action caption);

    // The address one level up: text up to and including the last "/" before its final character that
    // lies after the "://" (after the seventh character when there is no "://"); nothing when there is none.
    static std::optional<std::string> oneLevelUp(std::string_view address);
    // The parents' address box's address onto the whitelist (as it is) and off the blacklist; nothing when
    // the whitelist names it already.
    void addToWhitelist(const std::string& address);
    // The parents' address box's address onto the blacklist; the browser does not go back.
    void addToBlacklist(const std::string& address);

    // The filter switch: turns the filter off when its caption offers that, else on. The captions of the
    // switch and of the state label for the new state.
    void filterSwitchClicked(std::string_view switchCaption);
    static std::string_view switchCaptionFor(bool filterOn)
    {
        return filterOn ? turnFilterOff : turnFilterOn;
    }
    static std::string_view stateCaptionFor(bool filterOn) { return filterOn ? filterOnText : filterOffText; }

private:
    ProgramState& m_state;
    UrlLists& m_lists;
    const FilterRules& m_rules;
    AddressList& m_blocked;
    ReviewWindow& m_window;
};

} // namespace zoobrix
