// How the engine view copes with a page that opens many windows or starts many downloads: the time until
// the page's script has gone through them, the time our handlers take on the user-interface thread, and
// the longest pause of the main loop meanwhile (how long the window could not answer). Runs the real
// engine under a display (xvfb-run) against the test web server on 127.0.0.1.
//
//   popup_bench [--count N] [--runs R]

#include "platform/engine/browserview.h"
#include "platform/engine/hiddenbrowser.h"
#include "support/enginebench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <glibmm/main.h>
#include <gtkmm/init.h>
#include <gtkmm/window.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using zoobrix::test::SiteMap;
using zoobrix::test::SitePage;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

SitePage page(const std::string& body)
{
    SitePage p;
    p.body = body;
    return p;
}

// The popup page requests /done only after its loop, so that request tells that the script has got
// through its window.open calls. The download page sends no such request; its end is known from
// the download signals alone. With count 2 its frames ask for game.zip?0 and game.zip?1, and the
// loop below gives each of these addresses an entry.
SiteMap site(int count)
{
    const std::string n = std::to_string(count);
    SitePage zip;
    zip.type = "application/zip";
    zip.body = "PK";
    SiteMap map = {
        {"http://kids.example/popups", page("<script>for(var i=0;i<" + n +
                                            ";i++){window.open('http://kids.example/p/'+i);}"
                                            "fetch('http://kids.example/done');</script>")},
        {"http://kids.example/downloads",
         page("<body><script>for(var i=0;i<" + n +
              ";i++){var f=document.createElement('iframe');"
              "f.src='http://kids.example/files/game.zip?'+i;document.body.appendChild(f);}</script>")},
        {"http://kids.example/done", page("ok")},
    };
    for (int i = 0; i < count; ++i) {
        map["http://kids.example/files/game.zip?" + std::to_string(i)] = zip;
    }
    return map;
}

struct Figures
{
    double total = 0; // until the page's script went through them all (ms)
    double ours = 0;  // our handlers on the main thread (ms)
    double gap = 0;   // longest pause of the main loop (ms)
};

} // namespace

int main(int argc, char** argv)
{
    const int count = zoobrix::bench::option(argc, argv, "--count", 100, 1);
    const int runs = zoobrix::bench::option(argc, argv, "--runs", 3, 1);
    // Made before the window and the view: its constructor sets the proxy and folder variables and
    // initialises GTK, which both rely on.
    zoobrix::bench::EngineBench bench("popup_bench", site(count));
    if (!bench.ready()) {
        return 2;
    }
    zoobrix::test::WebServer& server = bench.server();

    zoobrix::BrowserView::Options options;
    options.extensionFolder = ZOOBRIX_WEBEXT_DIR;
    Gtk::Window window;
    zoobrix::BrowserView view(options);
    window.set_default_size(1024, 768);
    window.set_child(view.widget());
    window.present();

    Clock::duration ours{};
    int windows = 0;
    int downloads = 0;
    std::unique_ptr<zoobrix::HiddenBrowser> hidden;
    view.signalNewWindow().connect([&](const zoobrix::NewWindowRequest&) {
        const auto start = Clock::now();
        ++windows;
        // The previous hidden browser goes before the next is made, so at most one lives at a
        // time; plain assignment would destroy it only after creating the new one. Both steps
        // count towards ours.
        hidden.reset();
        hidden = view.createHiddenBrowser();
        ours += Clock::now() - start;
        return hidden.get();
    });
    view.signalDownload().connect([&](const std::optional<std::string>&) { ++downloads; });

    // Loads address and runs the main loop until done() holds, with a 5 ms timer ticking
    // meanwhile. The longest stretch between two ticks is the pause: ticks at 5, 10 and 52 ms give
    // a gap of 42 ms, and an idle loop still shows about 5 ms.
    const auto measure = [&](const char* address, const std::function<bool()>& done) {
        Figures f;
        // The new-window handler adds to this shared sum, so each measurement starts it from zero.
        ours = {};
        auto last = Clock::now();
        Clock::duration gap{};
        auto tick = Glib::signal_timeout().connect(
            [&] {
                const auto now = Clock::now();
                gap = std::max(gap, now - last);
                last = now;
                return true;
            },
            5);
        const auto start = Clock::now();
        view.navigateTo(address);
        // A page that misses the limit is reported but still yields figures, with a total of about
        // 120000 ms that enters the median.
        if (!zoobrix::bench::runUntil(done, 120s)) {
            std::fprintf(stderr, "popup_bench: %s did not finish\n", address);
        }
        f.total = ms(Clock::now() - start);
        // The timer's function refers to last and gap in this call, so it must be gone before the
        // call returns.
        tick.disconnect();
        f.ours = ms(ours);
        f.gap = ms(gap);
        return f;
    };

    std::vector<double> popupTotal, popupOurs, popupGap, downloadTotal, downloadGap;
    for (int run = 0; run < runs; ++run) {
        // Earlier runs have requested the same address, so this run ends only at a count above the
        // one taken here.
        const std::size_t doneBefore = server.count("GET http://kids.example/done");
        windows = 0;
        const Figures p = measure("http://kids.example/popups", [&] {
            return windows >= count && server.count("GET http://kids.example/done") > doneBefore;
        });
        popupTotal.push_back(p.total);
        popupOurs.push_back(p.ours);
        popupGap.push_back(p.gap);

        downloads = 0;
        const Figures d = measure("http://kids.example/downloads", [&] { return downloads >= count; });
        downloadTotal.push_back(d.total);
        downloadGap.push_back(d.gap);
    }
    hidden.reset();

    // Each figure has its own median, so the three in a line may come from different runs.
    std::printf(
        "%d windows opened in a loop   : %8.0f ms in all, %6.0f ms in our handlers, longest pause %5.0f ms\n",
        count, zoobrix::bench::median(popupTotal), zoobrix::bench::median(popupOurs),
        zoobrix::bench::median(popupGap));
    std::printf("%d downloads (frames) refused : %8.0f ms in all, longest pause %5.0f ms\n", count,
                zoobrix::bench::median(downloadTotal), zoobrix::bench::median(downloadGap));
    std::printf("(median of %d runs)\n", runs);
    return 0;
}
