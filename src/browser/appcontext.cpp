#include "browser/appcontext.h"

#include "base/log.h"
#include "media/mediaplayer.h"
#include "platform/desktop/desktopplayer.h"
#include "platform/desktop/instancelock.h"
#include "platform/glibtimersource.h"

#include <algorithm>
#include <filesystem>
#include <glib.h>
#include <string>

namespace zoobrix {

namespace {

template <class Service, class Default, class... Args>
std::unique_ptr<Service> orDefault(std::unique_ptr<Service> given, Args&... args)
{
    return given ? std::move(given) : std::make_unique<Default>(args...);
}

// The blacklist snapshot and the lists' compiled index live in the user's cache folder, readable by this
// user only, so that a later start takes the compiled lists as they lie; a folder for each computer, as a
// home folder may be shared by several. Without a cache folder to write, the user's runtime folder holds
// them for this session.
std::filesystem::path snapshotFileOr(std::filesystem::path given)
{
    if (!given.empty()) {
        return given;
    }
    std::string computer = g_get_host_name();
    std::replace(computer.begin(), computer.end(), '/', '_');
    const std::filesystem::path cache = std::filesystem::path(g_get_user_cache_dir()) / "zoobrix";
    const std::filesystem::path folder = cache / ("lists-" + computer);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!ec) {
        std::filesystem::permissions(cache, std::filesystem::perms::owner_all, ec);
    }
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        logWarning("No cache folder for the URL lists' index (%s): kept for this session",
                   ec.message().c_str());
        return InstanceLock::runtimeFolder() / "zoobrix-blacklist" / "blacklist.snapshot";
    }
    return folder / "blacklist.snapshot";
}

} // namespace

AppContext::AppContext(Services services)
    : timers(orDefault<TimerSource, GlibTimerSource>(std::move(services.timers))),
      media(services.media ? std::move(services.media)
                           : std::make_unique<MediaPlayer>(state, profile, folders.videoFolder,
                                                           std::make_unique<DesktopPlayer>())),
      mediaPlayer(dynamic_cast<MediaPlayer*>(media.get())),
      subresourceFilter(state, profile, settings, lists, folders.dataFolder,
                        snapshotFileOr(std::move(services.snapshotFile))),
      networkGuard([&judge = subresourceFilter.connectionJudge()](
                       const std::string& address) { return judge.refuses(address); },
                   UpstreamProxies::fromEnvironment())
{
    if (!networkGuard.listening()) {
        logWarning("The network guard could not start: pages are not loaded.");
    }
    if (mediaPlayer != nullptr) {
        // Films are fetched through the guard like every other request: every address is judged, and a
        // guard that could not start lets nothing through.
        Transfer::Options options;
        options.httpProxy = guardAddress();
        mediaPlayer->setTransferOptions(options);
    }
}

AppContext::~AppContext() = default;

std::string AppContext::guardAddress() const
{
    // Without its guard, traffic gets a proxy address that leads nowhere: nothing is better than
    // something unfiltered.
    return networkGuard.listening() ? networkGuard.address() : std::string("http://127.0.0.1:9");
}

} // namespace zoobrix
