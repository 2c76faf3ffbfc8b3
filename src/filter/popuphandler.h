#pragma once

#include "filter/gateservices.h"

#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

struct ProgramState;
class FilterRules;
class UrlLists;
class AddressList;

// What the pop-up handling does to the main window.
class PopupWindow
{
public:
    virtual ~PopupWindow() = default;
    virtual void setStatus(StatusState state) = 0;
    // The parents' pop-up switch (its label and picture) and its caption.
    virtual void setPopupSwitchCaption(const std::string& caption) = 0;
    virtual void setPopupSwitchVisible(bool visible) = 0;
    virtual void setPopupImageVisible(bool visible) = 0;
    // Gives the browser frame a new width, height or both; a side not given keeps its size.
    virtual void resizeFrame(std::optional<int> width, std::optional<int> height) = 0;
    virtual void navigateTo(const std::string& address) = 0;
    virtual bool saveUrlLists() = 0;
};

// Pop-up windows. No page ever opens a second window for the child: a request for one is judged, and
// an allowed pop-up is loaded in the hidden browser, whose address then opens in the main browser (the
// gate judging it again), in a frame of the size the pop-up asked for. The parents' switch blocks or
// allows the last pop-up for good.
class PopupHandler
{
public:
    static constexpr std::string_view blockCaption = "Block popup";
    static constexpr std::string_view allowCaption = "Allow popup";
    // A requested side up to this many pixels leaves the frame's side as it is.
    static constexpr int smallestSide = 100;
    // The frame's border around the pop-up's content (both edges together).
    static constexpr int frameBorders = 10;
    static constexpr int resetDelayMs = 3000;

    enum class Verdict
    {
        suppressed,          // no window: the request is refused
        openUnfiltered,      // load it in a fresh hidden browser; the frame keeps its size
        openWithSizeRequest, // load it in a fresh hidden browser, whose requested size sizes the frame
    };

    PopupHandler(ProgramState& state, const FilterRules& rules, UrlLists& lists, AddressList& blocked,
                 PopupWindow& window);

    // A page of the main browser asks for a new window showing address. A request that fails before it
    // was let through stays suppressed.
    Verdict decide(const std::string& address);

    // The allowed pop-up asks for a content area of width × height pixels (0 for a side it does not name;
    // a pop-up that names neither does not ask).
    void sizeRequested(int width, int height);

    // The hidden browser's page (not a frame in it) is complete and shows address: the main browser
    // opens that address. Nothing happens when it fails.
    void hiddenPageComplete(const std::string& address);

    // The parents' switch: allows the last (listed) pop-up, or lists the last pop-up.
    void switchClicked();

    // The pop-up reset: the next page is not treated as a pop-up's.
    void resetTimerFired();

    const std::string& switchCaption() const { return m_caption; }

private:
    void judge(const std::string& address, Verdict& verdict);
    void setCaption(std::string_view caption);

    ProgramState& m_state;
    const FilterRules& m_rules;
    UrlLists& m_lists;
    AddressList& m_blocked;
    PopupWindow& m_window;
    std::string m_caption{blockCaption};
};

} // namespace zoobrix
