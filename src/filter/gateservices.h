#pragma once

#include "core/statusstate.h"

#include <functional>
#include <optional>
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

// The media player's decisions.
class MediaDecision
{
public:
    // The answer to a probe; nullopt when the probe was abandoned (abandonMediaTransfer) before it ended.
    using ProbeAnswer = std::function<void(const std::optional<MediaProbe>& probe)>;

    virtual ~MediaDecision() = default;
    // Asks the server for address's headers. answer runs exactly once: later on the user-interface thread
    // (the window runs meanwhile), or at once when nothing needs asking. A probe that failed answers not
    // small with an empty content type.
    virtual void probeMedia(const std::string& address, ProbeAnswer answer) = 0;
    // Starts the player that the probe calls for, if any, and says what became of the address.
    virtual MediaOutcome handleMediaAddress(const std::string& address, const MediaProbe& probe) = 0;
    // Stops both players and hides the transfer's progress.
    virtual void stopMediaPlayback() = 0;
    // Ends the running fetches and probes (their files are deleted, nothing plays) and marks the transfer
    // abandoned.
    virtual void abandonMediaTransfer() = 0;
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
