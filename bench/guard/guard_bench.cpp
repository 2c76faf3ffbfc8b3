// What the network guard costs an ordinary page load: the same page (a document with pictures, scripts
// and style sheets from two hosts) loaded again and again by two engine views, one reaching the test web
// server directly through the environment's proxy setting, one through the guard in front of that proxy,
// judging every request against a blacklist of realistic size. Runs the real engine under a display
// (xvfb-run) against the test web server on 127.0.0.1, which answers at once: with a real network's
// delays the guard's share is smaller still.
//
//   guard_bench [--runs R] [--resources N] [--blacklist ENTRIES]

#include "common/programsettings.h"
#include "filter/blacklistsnapshot.h"
#include "filter/connectionjudge.h"
#include "filter/urllists.h"
#include "platform/engine/browserview.h"
#include "platform/network/filteringproxy.h"
#include "profiles/userprofile.h"
#include "support/enginebench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtkmm/box.h>
#include <gtkmm/window.h>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using zoobrix::test::SiteMap;
using zoobrix::test::SitePage;

SitePage answer(const std::string& body, const std::string& type)
{
    SitePage page;
    page.body = body;
    page.type = type;
    return page;
}

// A page of count resources, half from its own host and half from a picture host; the page itself and
// every resource are fetched anew each time (the server forbids caching).
SiteMap site(int count)
{
    std::string body = "<html><head>";
    SiteMap map;
    for (int i = 0; i < count; ++i) {
        const std::string host = i % 2 == 0 ? "http://kids.example" : "http://pictures.example";
        const std::string n = std::to_string(i);
        switch (i % 3) {
        case 0:
            body += "<link rel=stylesheet href='" + host + "/s" + n + ".css'>";
            map[host + "/s" + n + ".css"] = answer("p{margin:" + n + "px}", "text/css");
            break;
        case 1:
            body += "<script src='" + host + "/j" + n + ".js'></script>";
            map[host + "/j" + n + ".js"] = answer("var v" + n + "=" + n + ";", "text/javascript");
            break;
        default:
            body += "</head><body><img src='" + host + "/i" + n + ".svg'>";
            map[host + "/i" + n + ".svg"] = answer("<svg xmlns='http://www.w3.org/2000/svg' width='20' "
                                                   "height='20'><rect width='20' height='20'/></svg>",
                                                   "image/svg+xml");
            break;
        }
    }
    body += std::string(20000, ' ') + "<p>done</p></body></html>";
    map["http://kids.example/page"] = answer(body, "text/html");
    return map;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = zoobrix::bench::option(argc, argv, "--runs", 30, 1);
    const int resources = zoobrix::bench::option(argc, argv, "--resources", 60, 1);
    const int blacklistSize = zoobrix::bench::option(argc, argv, "--blacklist", 100000, 0);
    zoobrix::bench::EngineBench bench("guard_bench", site(resources));
    if (!bench.ready()) {
        return 2;
    }
    const std::filesystem::path dir = bench.folder();
    for (const char* name : {"themes/Bench", "snapshot"}) {
        std::filesystem::create_directories(dir / name);
    }

    // The blacklist the guard judges by, written as the browser writes it.
    zoobrix::UserProfile profile;
    profile.Kindonvriendelijk = true;
    zoobrix::ProgramSettings settings;
    zoobrix::UrlLists lists(dir / "themes", "Bench");
    for (int i = 0; i < blacklistSize; ++i) {
        lists.add(zoobrix::UrlListKind::blacklist, "http://blocked" + std::to_string(i) + ".example");
    }
    const std::filesystem::path snapshot = dir / "snapshot" / "blacklist.snapshot";
    if (!zoobrix::BlacklistSnapshot::write(snapshot, profile, settings, lists, dir, true)) {
        std::fprintf(stderr, "guard_bench: the blacklist snapshot could not be written\n");
        return 2;
    }
    zoobrix::ConnectionJudge judge(snapshot);
    judge.refuses("http://warm.example/"); // reads the snapshot before anything is timed
    std::size_t judged = 0;
    zoobrix::FilteringProxy guard(
        [&](const std::string& address) {
            ++judged;
            return judge.refuses(address);
        },
        zoobrix::UpstreamProxies::fromEnvironment());

    Gtk::Window window;
    window.set_default_size(1024, 768);
    Gtk::Box box(Gtk::Orientation::HORIZONTAL);
    window.set_child(box);
    zoobrix::BrowserView::Options direct;
    zoobrix::BrowserView::Options guarded;
    guarded.networkGuard = guard.address();
    zoobrix::BrowserView plain(direct);
    zoobrix::BrowserView filtered(guarded);
    for (zoobrix::BrowserView* view : {&plain, &filtered}) {
        view->widget().set_size_request(500, 700);
        box.append(view->widget());
    }
    window.present();

    const auto load = [&](zoobrix::BrowserView& view) {
        bool finished = false;
        bool failed = false;
        auto a = view.signalLoadFinished().connect([&] { finished = true; });
        auto b = view.signalLoadFailed().connect([&](const std::string&, bool) { failed = true; });
        const auto start = Clock::now();
        view.navigateTo("http://kids.example/page?" + std::to_string(start.time_since_epoch().count()));
        const bool done = zoobrix::bench::runUntil([&] { return finished || failed; }, 60s);
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        a.disconnect();
        b.disconnect();
        if (!done || failed) {
            std::fprintf(stderr, "guard_bench: a load did not finish\n");
            std::exit(1);
        }
        return took;
    };

    // Each view loads once before anything is timed (web processes, caches of the engine).
    load(plain);
    load(filtered);
    std::vector<double> plainTimes, filteredTimes;
    for (int run = 0; run < runs; ++run) {
        // Alternating, so that a slow moment of the machine falls on both alike.
        if (run % 2 == 0) {
            plainTimes.push_back(load(plain));
            filteredTimes.push_back(load(filtered));
        } else {
            filteredTimes.push_back(load(filtered));
            plainTimes.push_back(load(plain));
        }
    }
    const double without = zoobrix::bench::median(plainTimes);
    const double with = zoobrix::bench::median(filteredTimes);
    std::printf("page with %d resources, blacklist of %d entries, %d loads each (medians)\n", resources,
                blacklistSize, runs);
    std::printf("  without the guard : %7.1f ms\n", without);
    std::printf("  through the guard : %7.1f ms  (%+.1f %%)\n", with, 100.0 * (with - without) / without);
    std::printf("  requests judged   : %zu\n", judged);
    return 0;
}
