#pragma once

#include "filter/gateservices.h"
#include "media/mediarules.h"
#include "platform/network/transfer.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zoobrix {

struct ProgramState;
struct UserProfile;
class MainWindowHost;
class MediaPage;
class SystemPlayer;

// The media player: tells films and film descriptors from other addresses, fetches films into the video
// folder (once: a film fetched before plays from there) and plays them on the media page, and fetches
// descriptors for the desktop's own player. Transfers run beside the window; the navigation that led
// here is answered at once. A newer film replaces one still being fetched.
class MediaPlayer final : public MediaDecision
{
public:
    // A player of the desktop started for a descriptor, with the profile switch that allowed it.
    using PlayerStarted = std::function<void(int pid, bool UserProfile::*profileSwitch)>;

    // videoFolder is read at each use: the program learns its folders after the player is made.
    MediaPlayer(ProgramState& state, const UserProfile& profile, const std::filesystem::path& videoFolder,
                std::unique_ptr<SystemPlayer> systemPlayer);
    ~MediaPlayer() override;
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // The proxy and limits of the transfers (the network guard's address).
    void setTransferOptions(const Transfer::Options& options) { m_options = options; }
    // The media page and the window it lies in; until then (and after detachPage) nothing is played.
    void attachPage(MediaPage& page, MainWindowHost& host);
    // The window closes: the film is unloaded and transfers end.
    void detachPage();
    void setPlayerStarted(PlayerStarted handler) { m_playerStarted = std::move(handler); }

    // The gate's and the download handling's view.
    void probeMedia(const std::string& address, ProbeAnswer answer) override;
    MediaOutcome handleMediaAddress(const std::string& address, const MediaProbe& probe) override;
    void stopMediaPlayback() override;
    void abandonMediaTransfer() override;

    void playMediaOnPage(const std::string& address, MediaKind kind);
    void openWithSystemPlayer(const std::string& address, const std::string& extension);

    // The page's buttons and the film's own events.
    void playClicked();
    void pauseClicked();
    void stopClicked();
    void filmEnded();
    void filmFailed();

    const std::filesystem::path& currentMediaFile() const { return m_currentMediaFile; }
    bool isQuickTimeMedia() const { return m_isQuickTimeMedia; }
    bool fetching() const { return m_filmFetch != nullptr; }

private:
    void filmFetched(const std::filesystem::path& file);
    void startFilm(const std::filesystem::path& file);
    void descriptorFetched(Transfer* transfer, const TransferResult& result,
                           const std::filesystem::path& file, bool UserProfile::*profileSwitch);
    void fetchFailed();
    void setStatus(StatusState state);
    void cancelFilmFetch();
    // A transfer whose event is running cannot be destroyed there: it is kept until the next operation.
    void retire(std::unique_ptr<Transfer> transfer);

    ProgramState& m_state;
    const UserProfile& m_profile;
    const std::filesystem::path& m_videoFolder;
    std::unique_ptr<SystemPlayer> m_systemPlayer;
    Transfer::Options m_options;
    MediaPage* m_page = nullptr;
    MainWindowHost* m_host = nullptr;
    PlayerStarted m_playerStarted;

    std::filesystem::path m_currentMediaFile;
    bool m_isQuickTimeMedia = false;
    bool m_graphActive = false; // a film other than QuickTime is loaded in the view

    std::unique_ptr<Transfer> m_filmFetch;
    std::vector<std::unique_ptr<Transfer>> m_descriptorFetches;
    std::map<int, std::pair<std::unique_ptr<Transfer>, ProbeAnswer>> m_probes;
    int m_nextProbe = 0;
    std::vector<std::unique_ptr<Transfer>> m_retired;
    // Answers and events that arrive after the player is gone find this expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace zoobrix
