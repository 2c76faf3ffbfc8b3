#pragma once

#include "core/mainwindowhost.h"

namespace zoobrix::test {

// The main window as a part sees it, doing nothing: a test overrides what it watches.
class QuietHost : public MainWindowHost
{
public:
    void navigateTo(const std::string&) override {}
    std::string currentAddress() const override { return {}; }
    void prepareUserNavigation() override {}
    void abandonTransfers() override {}
    void startUserClick() override {}
    void endUserClick() override {}
    void setFrameSize(std::optional<int>, std::optional<int>) override {}
    BrowserArea browserArea() const override { return {}; }
    void showCentrePage(CentrePage) override {}
    bool centrePageShowing(CentrePage) const override { return false; }
    bool themeAreaOpen() const override { return false; }
    void setStatus(StatusState) override {}
    void setProgress(int) override {}
    void playSound(std::string_view) override {}
};

} // namespace zoobrix::test
