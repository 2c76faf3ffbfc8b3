#include "browser/appcontext.h"

#include "media/mediaplayer.h"
#include "platform/desktopplayer.h"
#include "platform/glibtimersource.h"
#include "platform/instancelock.h"

namespace zoobrix {

namespace {

template <class Service, class Default, class... Args>
std::unique_ptr<Service> orDefault(std::unique_ptr<Service> given, Args&... args)
{
    return given ? std::move(given) : std::make_unique<Default>(args...);
}

// The blacklist snapshot lives in the user's runtime folder, which only this user's session sees.
std::filesystem::path snapshotFileOr(std::filesystem::path given)
{
    return given.empty() ? InstanceLock::runtimeFolder() / "zoobrix-blacklist" / "blacklist.snapshot" : given;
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
        g_warning("The network guard could not start: pages are not loaded.");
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
