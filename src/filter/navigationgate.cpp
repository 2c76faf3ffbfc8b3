#include "filter/navigationgate.h"

#include "base/failuretext.h"
#include "base/log.h"
#include "common/windows1252.h"
#include "core/programstate.h"
#include "filter/addresslist.h"
#include "filter/filterrules.h"
#include "platform/handlerguard.h"
#include "profiles/userprofile.h"

#include <algorithm>
#include <exception>
#include <glib.h>
#include <optional>

namespace zoobrix {

namespace {

// The document types that a profile may block, in the order in which they are tested.
struct DocumentType
{
    std::string_view extension;
    bool UserProfile::*blockKey;
};

constexpr std::array<DocumentType, 5> documentTypes = {{
    {".ppt", &UserProfile::Blokppt},
    {".doc", &UserProfile::Blokdoc},
    {".pdf", &UserProfile::Blokpdf},
    {".txt", &UserProfile::Bloktxt},
    {".xls", &UserProfile::Blokxls},
}};

template <std::size_t N>
bool endsWithAny(std::string_view lowered, const std::array<std::string_view, N>& extensions)
{
    return std::any_of(extensions.begin(), extensions.end(), [&](std::string_view extension) {
        return NavigationGate::endsWithExtension(lowered, extension);
    });
}

FrameContext frameContext(const std::string& pageAddress)
{
    if (pageAddress.empty()) {
        return FrameContext{};
    }
    return FrameContext{true, pageAddress};
}

} // namespace

NavigationGate::NavigationGate(ProgramState& state, const UserProfile& profile, const FilterRules& rules,
                               Lists lists, TimeClock& clock, MediaDecision& media, GateWindow& window)
    : m_state(state), m_profile(profile), m_rules(rules), m_lists(lists), m_clock(clock), m_media(media),
      m_window(window)
{}

bool NavigationGate::endsWithExtension(std::string_view lowered, std::string_view extension)
{
    return lowered.ends_with(extension);
}

// One navigation on its way through the gate.
struct NavigationGate::Run
{
    std::string url; // own copies: the caller's strings may not outlive a probe
    std::string pageAddress;
    std::string lowered;
    Answer answer;
    bool cancel = false;
    bool judged = false; // the lists have given their verdict
};

bool NavigationGate::beforeNavigate(const std::string& url, std::string_view pageAddress)
{
    std::optional<bool> answered;
    auto slot = std::make_shared<std::optional<bool>*>(&answered);
    decideNavigation(url, pageAddress, [slot](bool cancel) {
        if (*slot != nullptr) {
            **slot = cancel;
        }
    });
    *slot = nullptr;
    return answered.value_or(true);
}

void NavigationGate::decideNavigation(const std::string& url, std::string_view pageAddress, Answer answer)
{
    auto run = std::make_shared<Run>();
    run->url = url;
    run->pageAddress = std::string(pageAddress);
    run->answer = std::move(answer);
    bool probing = false;
    try {
        run->lowered = toLowerAnsi(run->url);
        probing = runFirstSteps(*run);
    } catch (...) {
        failed(*run);
        return;
    }
    if (!probing) {
        runLastSteps(*run, MediaProbe{});
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    try {
        // 9. Media: only the candidates are probed; the others go on with an empty probe.
        m_media.probeMedia(run->url, [this, alive, run](const std::optional<MediaProbe>& probe) {
            if (alive.expired() || !run->answer) {
                return;
            }
            if (!probe) {
                // The user went elsewhere while the server was asked: nothing is played, the navigation
                // that was waiting does not happen.
                Answer waiting = std::move(run->answer);
                waiting(true);
                return;
            }
            runLastSteps(*run, *probe);
        });
    } catch (...) {
        failed(*run);
    }
}

void NavigationGate::failed(Run& run)
{
    // Called from the handlers of failures only.
    logWarning("The navigation to %s was not judged to its end: %s", run.url.c_str(),
               failureText(std::current_exception()).c_str());
    if (!run.answer) {
        return;
    }
    // The gate runs inside an engine callback: nothing may leave it. The value reached so far stands,
    // except that an address the lists have not judged yet never passes while the filter is on.
    if (!run.judged && m_state.filterOn) {
        run.cancel = true;
    }
    Answer answer = std::move(run.answer);
    answer(run.cancel);
}

bool NavigationGate::runFirstSteps(Run& run)
{
    const std::string& url = run.url;
    const std::string& l = run.lowered;

    // 1. A navigation of the user's own.
    if (m_state.recentClick) {
        beginOwnNavigation();
        m_window.setStatus(StatusState::loading);
        m_window.setProgress(0);
    }

    // 2. History.
    recordHistory(url);

    // 3. The pop-up picture.
    m_window.setPopupImageVisible(m_state.popupMode);

    // 4. Download-control flags: silent with scripts allowed, or neither flag.
    m_window.setSilent(m_profile.Geendialoog);

    // 5. Lists.
    if (blockedByLists(url, run.pageAddress)) {
        run.cancel = true;
        m_lists.blocked.addUnlessPresent(url);
        m_window.setStatus(StatusState::forbidden);
    }
    run.judged = true;

    // 6. Time. A media page or a time-up page gives way to the new page.
    if (m_clock.timeIsUp()) {
        run.cancel = true;
    } else if (url != blankPage) {
        m_window.showBrowserPage();
        m_media.stopMediaPlayback();
    }

    // 7. Document types.
    for (const DocumentType& type : documentTypes) {
        if (m_profile.*type.blockKey && endsWithExtension(l, type.extension)) {
            run.cancel = true;
        }
    }

    // 8. RealMedia.
    if (!m_profile.Toonrealmedia && endsWithAny(l, realMediaExtensions)) {
        run.cancel = true;
    }

    return endsWithAny(l, mediaCandidates);
}

void NavigationGate::runLastSteps(Run& run, const MediaProbe& probe)
{
    try {
        const std::string& url = run.url;

        // 9. Media.
        m_state.mediaDiverted = false;
        switch (m_media.handleMediaAddress(url, probe)) {
        case MediaOutcome::handled:
            m_state.mediaDiverted = true;
            run.cancel = true;
            break;
        case MediaOutcome::refused:
            run.cancel = true;
            break;
        case MediaOutcome::none:
            break;
        }

        // 10. Filter switch.
        if (!m_state.filterOn) {
            run.cancel = false;
        } else if (run.cancel && !m_state.mediaDiverted && !m_lists.blocked.empty()) {
            m_window.setStatus(StatusState::forbidden);
        }

        // 11. Theme packages, while the theme area is open.
        if (m_window.themeAreaOpen() && endsWithExtension(run.lowered, themePackageExtension)) {
            m_window.downloadThemePackage(url);
            m_window.setStatus(StatusState::ready);
        }
    } catch (...) {
        failed(run);
        return;
    }

    // 12. The browser receives cancel.
    if (run.answer) {
        Answer answer = std::move(run.answer);
        answer(run.cancel);
    }
}

void NavigationGate::translateAddress(const std::string& address, std::string_view pageAddress)
{
    const std::string own = address;
    const std::string page{pageAddress};
    try {
        runTranslation(own, page);
    } catch (...) {
        // Nothing is decided here; the gate judges the navigation when it comes.
        logWarning("The address %s was not translated: %s", own.c_str(),
                   failureText(std::current_exception()).c_str());
    }
}

void NavigationGate::runTranslation(const std::string& address, const std::string& pageAddress)
{
    // 1.
    m_state.lastAddress = address;

    // 2. A navigation of the user's own, without the loading signal.
    if (m_state.recentClick) {
        beginOwnNavigation();
    }

    // 3. History.
    recordHistory(address);

    // 4. Signal a forbidden address early; the gate cancels and lists it.
    if (blockedByLists(address, pageAddress)) {
        m_window.setStatus(StatusState::forbidden);
    }

    // 5. The address stays as it is.
}

void NavigationGate::beginOwnNavigation()
{
    m_state.recentClick = false;
    m_window.stopClickTimer();
    m_state.blockedListStale = false;
    m_lists.review.clear();
    m_lists.blocked.clear();
}

void NavigationGate::recordHistory(const std::string& url)
{
    if (!url.starts_with(webPrefix) && !url.starts_with(secureWebPrefix)) {
        return;
    }
    m_lists.visited.insertAtTopUnlessTop(url);
    m_lists.review.insertAtTopUnlessPresentNoCase(url);
}

bool NavigationGate::blockedByLists(const std::string& url, const std::string& pageAddress) const
{
    const FrameContext frame = frameContext(pageAddress);
    // The blacklist is asked only when the whitelist rule lets the address pass.
    return m_rules.blockedByWhitelist(url, frame) || m_rules.blockedByBlacklist(url, frame);
}

} // namespace zoobrix
