#pragma once

#include "core/statusstate.h"

#include <string>

namespace zoobrix {

// What the navigation gate needs of the rest of the program, each behind a small interface so the gate
// is tested with fakes and later parts plug in their real implementations.

// The time clock: whether browsing time is up. Until the clocks exist the answer is "not up".
class TimeClock
{
public:
    virtual ~TimeClock() = default;
    virtual bool timeIsUp() const = 0;
};

// Content type and a small-response flag from a request for an address's headers.
struct MediaProbe
{
    std::string contentType;
    bool small = false;
};

enum class MediaOutcome
{
    none,    // not a media address: the browser goes on
    handled, // the media page took it over
    refused  // a media address the profile does not allow
};

// The media player's decisions. Until the media page exists: no probe request, outcome none.
class MediaDecision
{
public:
    virtual ~MediaDecision() = default;
    virtual MediaProbe probeMedia(const std::string& address) = 0;
    virtual MediaOutcome handleMediaAddress(const std::string& address, const MediaProbe& probe) = 0;
    virtual void stopMediaPlayback() = 0;
};

// What the gate does to the main window.
class GateWindow
{
public:
    virtual ~GateWindow() = default;
    virtual void setStatus(StatusState state) = 0;
    virtual void setProgress(int percent) = 0; // the parents' load gauge
    virtual void stopClickTimer() = 0;
    virtual void showBrowserPage() = 0;
    virtual void setPopupImageVisible(bool visible) = 0;
    virtual void setSilent(bool silent) = 0; // the engine shows no dialogs of its own
    virtual bool themeAreaOpen() const = 0;  // the top area shows the theme area, not the navigation tab
    virtual void downloadThemePackage(const std::string& address) = 0;
};

} // namespace zoobrix
