#pragma once

#include "core/mainwindowhost.h"
#include "filter/gateservices.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zoobrix::test {

// Every call the gate makes to the window, the clock and the media decision, in order, as short texts
// such as "status:forbidden" or "probe:http://kids.example/clip.qt".
class CallLog
{
public:
    void add(const std::string& call)
    {
        // Recording comes before the comparison, so a failing call is itself the last entry; the
        // failure tests read it with calls.back().
        calls.push_back(call);
        // The whole text must match, argument included: "status:forbidden" fails that one signal
        // and leaves "status:ready" alone.
        if (call == throwOn) {
            throw std::runtime_error("failing " + call);
        }
    }

    std::vector<std::string> calls;
    std::string throwOn; // a call that fails when it is made
};

inline const char* statusName(StatusState state)
{
    switch (state) {
    case StatusState::ready:
        return "ready";
    case StatusState::forbidden:
        return "forbidden";
    case StatusState::loading:
        return "loading";
    case StatusState::broken:
        return "broken";
    case StatusState::forbidden2:
        return "forbidden2";
    }
    // Reached only by a value outside the enumerators above.
    return "?";
}

class FakeGateWindow final : public GateWindow
{
public:
    explicit FakeGateWindow(CallLog& log) : m_log(log) {}

    void setStatus(StatusState state) override { m_log.add(std::string("status:") + statusName(state)); }
    void setProgress(int percent) override { m_log.add("progress:" + std::to_string(percent)); }
    void stopClickTimer() override { m_log.add("stopClickTimer"); }
    void showBrowserPage() override { m_log.add("showBrowserPage"); }
    void setPopupImageVisible(bool visible) override { m_log.add(visible ? "popupImage:1" : "popupImage:0"); }
    void setSilent(bool silent) override { m_log.add(silent ? "silent:1" : "silent:0"); }
    bool themeAreaOpen() const override { return themeArea; }
    void downloadThemePackage(const std::string& address) override { m_log.add("download:" + address); }

    bool themeArea = false;

private:
    CallLog& m_log;
};

// The main window as its parts see it; only what the download handling asks of it is logged.
class FakeHost final : public MainWindowHost
{
public:
    explicit FakeHost(CallLog& log) : m_log(log) {}

    void navigateTo(const std::string& address) override { m_log.add("navigate:" + address); }
    std::string currentAddress() const override { return {}; }
    void prepareUserNavigation() override { m_log.add("prepareUserNavigation"); }
    void abandonTransfers() override { m_log.add("abandonTransfers"); }
    // The two click calls are logged under the timer's names, and "stopClickTimer" is also what
    // FakeGateWindow writes, so a shared log doesn't tell which of the two objects took the call.
    void startUserClick() override { m_log.add("startClickTimer"); }
    void endUserClick() override { m_log.add("stopClickTimer"); }
    void setFrameSize(std::optional<int>, std::optional<int>) override { m_log.add("frameSize"); }
    BrowserArea browserArea() const override { return {}; }
    void showCentrePage(CentrePage) override { m_log.add("showCentrePage"); }
    bool centrePageShowing(CentrePage) const override { return false; }
    bool themeAreaOpen() const override { return false; }
    void setStatus(StatusState state) override { m_log.add(std::string("status:") + statusName(state)); }
    void setProgress(int percent) override { m_log.add("progress:" + std::to_string(percent)); }
    void playSound(std::string_view fileName) override { m_log.add("sound:" + std::string(fileName)); }

private:
    CallLog& m_log;
};

class FakeTimeClock final : public TimeClock
{
public:
    bool timeIsUp() const override { return up; }
    bool up = false;
};

class FakeMediaDecision final : public MediaDecision
{
public:
    explicit FakeMediaDecision(CallLog& log) : m_log(log) {}

    void probeMedia(const std::string& address, ProbeAnswer answer) override
    {
        m_log.add("probe:" + address);
        // A held probe is logged but not answered: the caller gets control back with its decision
        // open until a test calls the stored answer.
        if (holdProbes) {
            heldProbes.push_back(std::move(answer));
            return;
        }
        // Runs before the answer, so whatever it changes is already in place when the caller goes
        // on.
        if (duringProbe) {
            duringProbe();
        }
        // Answers before probeMedia returns, so the caller's remaining steps run inside this call.
        answer(probe);
    }
    MediaOutcome handleMediaAddress(const std::string& address, const MediaProbe& given) override
    {
        m_log.add("handle:" + address);
        // Kept so that a test can see which probe accompanied the address; a failure thrown by the
        // log line above leaves the previous one.
        lastProbe = given;
        return outcome;
    }
    void stopMediaPlayback() override { m_log.add("stopMedia"); }
    void abandonMediaTransfer() override { m_log.add("abandonMedia"); }

    MediaProbe probe{"video/quicktime", false};
    bool holdProbes = false; // probes answer only when a test answers heldProbes
    std::vector<ProbeAnswer> heldProbes;
    MediaOutcome outcome = MediaOutcome::none;
    MediaProbe lastProbe;
    std::function<void()> duringProbe; // other handlers running while the probe waits

private:
    CallLog& m_log;
};

} // namespace zoobrix::test
