#pragma once

#include "core/statusstate.h"

#include <optional>
#include <string>
#include <string_view>

namespace zoobrix {

// The pages of the main window's centre; exactly one is shown.
enum class CentrePage
{
    BrowserPage,
    SelectPage,
    HiddenEmbedded,
    Timeup,
    video
};

// The browser page and the resizable browser frame on it, in pixels.
struct BrowserArea
{
    int pageWidth = 0;
    int pageHeight = 0;
    int frameWidth = 0;
    int frameHeight = 0;

    bool operator==(const BrowserArea&) const = default;
};

// What a part shown inside the main window may ask of the window. Parts get this instead of the window
// itself; everything else they need (the browser, the program's context) is handed to them directly.
class MainWindowHost
{
public:
    virtual ~MainWindowHost() = default;

    // The main browser: opens address; the address of the page shown.
    virtual void navigateTo(const std::string& address) = 0;
    virtual std::string currentAddress() const = 0;
    // Before a navigation of the user's own (a button, a favourite): open transfers end, the frame takes
    // the whole page, the navigation counts as the user's own, the lists of the last navigation are emptied.
    virtual void prepareUserNavigation() = 0;
    // Open transfers (media files, theme packages, updates) end; what they fetched is thrown away.
    virtual void abandonTransfers() = 0;
    // The user clicked: the next navigation is the user's own for the next 250 ms (the click timer runs
    // again).
    virtual void startUserClick() = 0;
    // The next navigation is no longer the user's own (the click timer stops).
    virtual void endUserClick() = 0;

    // Gives the browser frame a new width, height or both; a side not given keeps its size.
    virtual void setFrameSize(std::optional<int> width, std::optional<int> height) = 0;
    // The sizes of the browser page and of the frame on it as they are now.
    virtual BrowserArea browserArea() const = 0;
    virtual void showCentrePage(CentrePage page) = 0;
    virtual bool centrePageShowing(CentrePage page) const = 0;
    // The top area shows the parents' theme area rather than the child's navigation tab.
    virtual bool themeAreaOpen() const = 0;

    virtual void setStatus(StatusState state) = 0;
    virtual void setProgress(int percent) = 0; // the parents' load gauge
    // A sound file of the program folder, played without waiting.
    virtual void playSound(std::string_view fileName) = 0;
};

} // namespace zoobrix
