#include "browser/appcontext.h"

#include "filter/nullmediadecision.h"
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
      media(orDefault<MediaDecision, NullMediaDecision>(std::move(services.media), state)),
      subresourceFilter(state, profile, settings, lists, folders.dataFolder,
                        snapshotFileOr(std::move(services.snapshotFile))),
      networkGuard([&judge = subresourceFilter.connectionJudge()](
                       const std::string& address) { return judge.refuses(address); },
                   UpstreamProxies::fromEnvironment())
{
    if (!networkGuard.listening()) {
        g_warning("The network guard could not start: pages are not loaded.");
    }
}

} // namespace zoobrix
