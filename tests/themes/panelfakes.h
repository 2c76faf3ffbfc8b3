#pragma once

#include "core/mainwindowhost.h"
#include "themes/favouritepanel.h"

#include <functional>
#include <string>
#include <vector>

namespace zoobrix::test {

// The main window as the favourites column sees it: every call is written to one log, in order.
class RecordingHost final : public MainWindowHost
{
public:
    // Logged before the throw, so a refused navigation is still visible in the log.
    void navigateTo(const std::string& address) override
    {
        log.push_back("navigate " + address);
        if (refuseNavigation) {
            throw std::runtime_error("the browser refuses " + address);
        }
    }
    std::string currentAddress() const override { return {}; }
    void prepareUserNavigation() override { log.push_back("prepareUserNavigation"); }
    void abandonTransfers() override { log.push_back("abandonTransfers"); }
    void startUserClick() override { log.push_back("startUserClick"); }
    void endUserClick() override { log.push_back("endUserClick"); }
    // A missing size is written as -9, which keeps it apart from a passed -1: a width of 800
    // without a height gives "frame 800x-9".
    void setFrameSize(std::optional<int> width, std::optional<int> height) override
    {
        log.push_back("frame " + std::to_string(width.value_or(-9)) + "x" +
                      std::to_string(height.value_or(-9)));
    }
    BrowserArea browserArea() const override { return area; }
    // The page, status and progress calls leave no log entry, and the queries around them give
    // fixed answers.
    void showCentrePage(CentrePage) override {}
    bool centrePageShowing(CentrePage) const override { return false; }
    bool themeAreaOpen() const override { return false; }
    void setStatus(StatusState) override {}
    void setProgress(int) override {}
    void playSound(std::string_view fileName) override { log.push_back("sound " + std::string(fileName)); }

    std::vector<std::string> log;
    BrowserArea area{1000, 600, 1000, 600};
    // Set by a test to make navigateTo throw, so that the caller's handling of a failed navigation
    // can be tried.
    bool refuseNavigation = false;
};

// The widgets of the column as the panel sees them; the editor and address requests are logged.
class RecordingView final : public FavouritePanel::View
{
public:
    // Redraws are counted instead of logged, so tests that compare the log do not depend on how
    // often the column is repainted.
    void showPlace(int) override { ++placesShown; }
    void showScroll() override { ++scrolls; }
    void showInEditor(int place, bool clicked) override
    {
        log.push_back("editor " + std::to_string(place) + (clicked ? " clicked" : " selected"));
    }
    void showAddress(const std::string& address) override { log.push_back("address " + address); }

    int placesShown = 0;
    int scrolls = 0;
    std::vector<std::string> log;
};

} // namespace zoobrix::test
