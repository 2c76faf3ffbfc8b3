/*
 * Carries out what the media rules decide for an address: a film goes to the page, a descriptor to
 * the desktop's player. A film passes from playMediaOnPage, by way of the video folder or a
 * transfer, to filmFetched and startFilm; a descriptor passes from openWithSystemPlayer to
 * descriptorFetched. Both paths clear mediaTransferAbandoned when they begin and look at it again
 * when the file is there, so abandonMediaTransfer can still stop a film or player from starting.
 * QuickTime films stay loaded when stopped, others are unloaded and opened again by Play.
 */
#include "media/mediaplayer.h"

#include "base/log.h"
#include "common/windows1252.h"
#include "core/mainwindowhost.h"
#include "core/programstate.h"
#include "media/medianame.h"
#include "media/mediapage.h"
#include "platform/desktop/systemplayer.h"
#include "platform/handlerguard.h"
#include "profiles/userprofile.h"

#include <glib.h>
#include <system_error>

namespace zoobrix {

namespace {

constexpr std::string_view quickTimeExtension = ".mov";

bool startsWith(std::string_view text, std::string_view prefix)
{
    // A text shorter than the prefix is simply unequal, as substr stops at its end.
    return text.substr(0, prefix.size()) == prefix;
}

// The addresses the transfers fetch: the web's (films and descriptors) and FTP's (films only).
bool webAddress(std::string_view lowered)
{
    return startsWith(lowered, "http://") || startsWith(lowered, "https://");
}

bool ftpAddress(std::string_view lowered)
{
    return startsWith(lowered, "ftp://");
}

} // namespace

MediaPlayer::MediaPlayer(ProgramState& state, const UserProfile& profile,
                         const std::filesystem::path& videoFolder, std::unique_ptr<SystemPlayer> systemPlayer)
    : m_state(state), m_profile(profile), m_videoFolder(videoFolder), m_systemPlayer(std::move(systemPlayer))
{}

MediaPlayer::~MediaPlayer()
{
    // Ends the film and its transfers while the members they use still exist.
    detachPage();
    // Probes still waiting are dropped unanswered: whoever asked is going too.
    m_probes.clear();
}

void MediaPlayer::attachPage(MediaPage& page, MainWindowHost& host)
{
    m_page = &page;
    m_host = &host;
}

void MediaPlayer::detachPage()
{
    m_filmFetch.reset();
    m_descriptorFetches.clear();
    m_retired.clear();
    if (m_page != nullptr) {
        m_page->closeFilm();
    }
    m_graphActive = false;
    m_page = nullptr;
    m_host = nullptr;
}

void MediaPlayer::retire(std::unique_ptr<Transfer> transfer)
{
    // Null is allowed, so callers need not check whether a transfer was still held.
    if (transfer) {
        m_retired.push_back(std::move(transfer));
    }
}

void MediaPlayer::setStatus(StatusState state)
{
    if (m_host != nullptr) {
        m_host->setStatus(state);
    }
}

// --- The decision ------------------------------------------------------------------------------------

void MediaPlayer::probeMedia(const std::string& address, ProbeAnswer answer)
{
    m_retired.clear();
    if (!webAddress(toLowerAnsi(address))) {
        // Only the web answers a request for headers: anything else counts as a failed probe.
        answer(MediaProbe{});
        return;
    }
    // The request is found again by number, because abandonMediaTransfer may have emptied the map
    // before the answer comes; such a late answer is ignored.
    const int id = m_nextProbe++;
    std::weak_ptr<int> alive = m_alive;
    auto done = [this, alive, id](const HeadResult& head) {
        if (alive.expired()) {
            return;
        }
        auto it = m_probes.find(id);
        if (it == m_probes.end()) {
            return;
        }
        if (!head.ok) {
            logDebug("media probe failed (%ld): %s", head.status, head.error.c_str());
        }
        // Taken out, and the entry erased, before it is called: the answer may start or abandon
        // probes and so change the map.
        ProbeAnswer waiting = std::move(it->second.second);
        retire(std::move(it->second.first));
        m_probes.erase(it);
        waiting(MediaRules::probeFromHeaders(head.ok, head.contentType, head.contentLength));
    };
    // Registered before the request starts, whose answer may come at the next turn of the main loop.
    auto& slot = m_probes[id];
    slot.second = std::move(answer);
    slot.first = Transfer::head(address, std::move(done), m_options);
}

MediaOutcome MediaPlayer::handleMediaAddress(const std::string& address, const MediaProbe& probe)
{
    const MediaRules::Plan plan = MediaRules::plan(address, probe, m_profile);
    for (const MediaRules::Action& action : plan.actions) {
        if (action.player == MediaRules::Action::Player::page) {
            playMediaOnPage(address, action.kind);
        } else {
            openWithSystemPlayer(address, action.extension);
        }
    }
    // The plan's outcome, known before any transfer ends. A fetch that fails later shows only in
    // the status.
    return plan.outcome;
}

// --- Films on the page -------------------------------------------------------------------------------

void MediaPlayer::playMediaOnPage(const std::string& address, MediaKind /*kind*/)
{
    m_retired.clear();
    if (m_page == nullptr || m_host == nullptr) {
        logDebug("no media page for %s", address.c_str());
        return;
    }
    setStatus(StatusState::ready);
    const std::string a = toLowerAnsi(address);
    // The address decides this, not the probed type. Play, Stop and the end of the film all go by
    // it, so it is set before anything is loaded.
    m_isQuickTimeMedia = MediaRules::endsWith(a, quickTimeExtension);

    m_page->setTitle({});
    // The picture of a film that could not be played does not stay for the next one.
    m_page->setBroken(false);
    m_page->setQuickTimeLayout(m_isQuickTimeMedia);
    m_host->showCentrePage(CentrePage::video);

    // Left set by an earlier navigation, the flag would make filmFetched refuse this film and
    // delete its file, even one found in the video folder.
    m_state.mediaTransferAbandoned = false;
    // Done before the folder is searched, so that an older transfer cannot finish over a film that
    // plays from there.
    cancelFilmFetch();

    const std::optional<std::string> name = MediaName::fileNameFor(address);
    if (m_videoFolder.empty()) {
        logWarning("no video folder for the film at %s", address.c_str());
        fetchFailed();
        return;
    }
    if (!name) {
        // A name that would leave the video folder, or none at all, is never written.
        logDebug("no safe file name for the film at %s", address.c_str());
        fetchFailed();
        return;
    }
    const std::filesystem::path file = m_videoFolder / *name;
    m_page->setTitle(MediaName::titleFor(*name));

    // Searched before the scheme is checked, so a film already in the folder plays whatever its
    // address begins with. The path found is used, as its letter case may differ from that of the
    // name.
    if (const std::optional<std::filesystem::path> cached = MediaName::cachedFile(m_videoFolder, *name)) {
        filmFetched(*cached);
        return;
    }
    // Reached only when the film must really be fetched.
    if (!webAddress(a) && !ftpAddress(a)) {
        logWarning("a film cannot be fetched from %s", address.c_str());
        fetchFailed();
        return;
    }

    setStatus(StatusState::loading);
    Transfer::Events events;
    // The page is looked up at each event, since it may have been detached after the transfer
    // began.
    events.started = [this](std::int64_t total) {
        if (m_page != nullptr) {
            m_page->showProgress(total);
        }
    };
    events.progress = [this](std::int64_t received, std::int64_t) {
        if (m_page != nullptr) {
            m_page->setProgress(received);
        }
    };
    // The path is captured by value: this function has long returned when the transfer finishes.
    events.finished = [this, file](const TransferResult& result) {
        // Empties m_filmFetch before the result is handled, so fetching() is already false when
        // the film starts.
        retire(std::move(m_filmFetch));
        if (m_page != nullptr) {
            m_page->hideProgress();
        }
        if (result.status != TransferStatus::done) {
            logDebug("film transfer failed: %s", result.error.c_str());
            fetchFailed();
            return;
        }
        guarded("a fetched film", [&] { filmFetched(file); });
    };
    m_filmFetch = Transfer::fetch(address, file, std::move(events), m_options);
}

void MediaPlayer::fetchFailed()
{
    // The status stays "broken"; nothing is played.
    setStatus(StatusState::broken);
}

void MediaPlayer::filmFetched(const std::filesystem::path& file)
{
    setStatus(StatusState::ready);
    if (m_page == nullptr || m_host == nullptr) {
        return;
    }
    m_page->setBroken(false);
    // The child may have gone to another page during the transfer. The film then stays in the
    // folder for the next time but does not start.
    if (!m_state.mediaTransferAbandoned && m_host->centrePageShowing(CentrePage::video)) {
        startFilm(file);
    }
    if (m_state.mediaTransferAbandoned) {
        // Abandoned while it was put in place: it is not kept.
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
}

void MediaPlayer::startFilm(const std::filesystem::path& file)
{
    // Remembered so that playClicked can open the film again after it was unloaded.
    m_currentMediaFile = file;
    // One view shows both kinds: a film other than QuickTime gets a fresh graph every time, a QuickTime
    // film replaces whatever the view held.
    m_graphActive = !m_isQuickTimeMedia;
    if (m_graphActive) {
        m_page->closeFilm();
    }
    m_page->openFilm(file);
    m_page->playFilm();
}

void MediaPlayer::cancelFilmFetch()
{
    if (m_filmFetch) {
        m_filmFetch->cancel();
        m_filmFetch.reset();
        if (m_page != nullptr) {
            m_page->hideProgress();
        }
    }
}

// --- Descriptors for the desktop's player --------------------------------------------------------------

void MediaPlayer::openWithSystemPlayer(const std::string& address, const std::string& extension)
{
    m_retired.clear();
    setStatus(StatusState::ready);
    m_state.mediaTransferAbandoned = false;
    // The extension comes without a dot: "qtl" gives "temp.qtl".
    const std::filesystem::path file = m_videoFolder / (std::string(MediaName::descriptorPrefix) + extension);
    if (m_videoFolder.empty() || !webAddress(toLowerAnsi(address))) {
        fetchFailed();
        return;
    }
    // The player is tolerated on the desktop while the switch that allowed its descriptor is on.
    bool UserProfile::*allowedBy = &UserProfile::ToonWindowsMedia;
    if (extension == "qtl" || extension == "qt") {
        allowedBy = &UserProfile::ToonQuickTime;
    }

    setStatus(StatusState::loading);
    // The finished event must know its transfer, which exists only once fetch has returned. The
    // shared holder is filled then; until that moment it is null and matches no entry in the list.
    auto holder = std::make_shared<Transfer*>(nullptr);
    Transfer::Events events;
    events.finished = [this, holder, file, allowedBy](const TransferResult& result) {
        descriptorFetched(*holder, result, file, allowedBy);
    };
    std::unique_ptr<Transfer> transfer = Transfer::fetch(address, file, std::move(events), m_options);
    *holder = transfer.get();
    m_descriptorFetches.push_back(std::move(transfer));
}

void MediaPlayer::descriptorFetched(Transfer* transfer, const TransferResult& result,
                                    const std::filesystem::path& file, bool UserProfile::*profileSwitch)
{
    // The pointer serves only for comparison. The loop ends right after the erase, which makes the
    // iterator invalid.
    for (auto it = m_descriptorFetches.begin(); it != m_descriptorFetches.end(); ++it) {
        if (it->get() == transfer) {
            retire(std::move(*it));
            m_descriptorFetches.erase(it);
            break;
        }
    }
    if (result.status != TransferStatus::done) {
        logDebug("descriptor transfer failed: %s", result.error.c_str());
        fetchFailed();
        return;
    }
    setStatus(StatusState::ready);
    if (m_page != nullptr) {
        m_page->setBroken(false);
    }
    // Checked before the player opens, so that nothing appears on the desktop for a page the child
    // has left.
    if (m_state.mediaTransferAbandoned) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return;
    }
    const std::optional<SystemPlayer::Started> started =
        m_systemPlayer ? m_systemPlayer->open(file) : std::nullopt;
    if (!started) {
        logWarning("no player of the desktop opened %s", file.c_str());
        return;
    }
    // Reported only with a real process number; without one there is nothing to follow.
    if (m_playerStarted && started->pid > 0) {
        m_playerStarted(started->pid, profileSwitch);
    }
}

// --- Stopping ----------------------------------------------------------------------------------------

void MediaPlayer::stopMediaPlayback()
{
    if (m_page == nullptr) {
        return;
    }
    // A film other than QuickTime is unloaded; a QuickTime film stays in the view, paused at its
    // start.
    if (m_graphActive) {
        m_page->pauseFilm();
        m_page->closeFilm();
        m_graphActive = false;
    }
    if (m_isQuickTimeMedia) {
        m_page->pauseFilm();
        m_page->rewindFilm();
    }
    m_page->hideProgress();
}

void MediaPlayer::abandonMediaTransfer()
{
    m_retired.clear();
    cancelFilmFetch();
    for (const std::unique_ptr<Transfer>& transfer : m_descriptorFetches) {
        transfer->cancel();
    }
    m_descriptorFetches.clear();
    // Probes still waiting are answered as abandoned; their answers may ask for new work.
    std::map<int, std::pair<std::unique_ptr<Transfer>, ProbeAnswer>> probes;
    // Emptied before any answer is called: a probe that an answer starts lands in the fresh map
    // and is not cancelled by this loop.
    probes.swap(m_probes);
    // Set before the answers, because new work started by one of them clears it again for itself.
    m_state.mediaTransferAbandoned = true;
    for (auto& waiting : probes) {
        waiting.second.first->cancel();
        ProbeAnswer& answer = waiting.second.second;
        guarded("an abandoned media probe", [&answer] { answer(std::nullopt); });
    }
}

// --- The page's buttons ------------------------------------------------------------------------------

void MediaPlayer::playClicked()
{
    // Before the first film there is nothing to play.
    if (m_page == nullptr || m_currentMediaFile.empty()) {
        return;
    }
    // After Stop or the end of the film the view is empty, so the file is opened again. A paused
    // film is still loaded and just goes on.
    if (!m_isQuickTimeMedia && !m_graphActive) {
        m_graphActive = true;
        m_page->openFilm(m_currentMediaFile);
    }
    m_page->playFilm();
}

void MediaPlayer::pauseClicked()
{
    if (m_page != nullptr) {
        m_page->pauseFilm();
    }
}

void MediaPlayer::stopClicked()
{
    if (m_page == nullptr) {
        return;
    }
    m_page->pauseFilm();
    // The same split as in filmEnded. Clearing m_graphActive is what makes the next Play open the
    // file again.
    if (m_isQuickTimeMedia) {
        m_page->rewindFilm();
    } else {
        m_page->closeFilm();
        m_graphActive = false;
    }
}

void MediaPlayer::filmEnded()
{
    if (m_page == nullptr) {
        return;
    }
    if (m_isQuickTimeMedia) {
        // Play starts it again from its start.
        m_page->rewindFilm();
    } else {
        m_page->closeFilm();
        m_graphActive = false;
    }
}

void MediaPlayer::filmFailed()
{
    if (m_page == nullptr) {
        return;
    }
    // Stays until the next film is prepared or a file arrives, both of which put the view back.
    m_page->setBroken(true);
    setStatus(StatusState::ready);
}

} // namespace zoobrix
