// The engine view against a real web engine under a display (Xvfb in the test run), with a small web
// server on 127.0.0.1 that every host name reaches through http_proxy. What the server logs is the
// evidence of what the engine fetched.

#include "base/glibptr.h"
#include "filter/blacklistsnapshot.h"
#include "platform/engine/browserview.h"
#include "platform/engine/hiddenbrowser.h"
#include "support/enginescript.h"
#include "support/mainloop.h"
#include "support/tempdir.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <gtkmm/init.h>
#include <gtkmm/window.h>
#include <netinet/in.h>
#include <optional>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit/webkit.h>

// The web server is spawned with this environment as it stands at that moment, before SetUp sets
// the proxy variables, so those do not reach the server process.
extern char** environ;

namespace zoobrix {
namespace {

using namespace std::chrono_literals;

// Every page the tests load. Hosts: kids.example is an allowed site, bad.example and (later) worse.example
// are in the blacklist of the snapshot.
constexpr const char* siteMap = R"json({
 "http://kids.example/": {"body": "<p>home</p>"},
 "http://kids.example/refused": {"body": "<p>never</p>"},
 "http://kids.example/after-refused": {"body": "<p>after</p>"},
 "http://kids.example/with-bad": {"body": "<html><head><link rel=stylesheet href='http://bad.example/style.css'><script src='http://bad.example/script.js'></script><style>body{background:url(http://bad.example/bg.png)}</style></head><body><img src='http://bad.example/pic.png'><img src='http://kids.example/ok.png'><iframe src='http://bad.example/frame'></iframe><script>navigator.sendBeacon('http://bad.example/beacon','x');var x=new XMLHttpRequest();x.open('GET','http://bad.example/xhr');x.send();fetch('http://bad.example/fetch').catch(function(){}).finally(function(){fetch('http://kids.example/sub-done');});</script></body></html>"},
 "http://kids.example/ok.png": {"type": "image/png", "body": ""},
 "http://kids.example/frames": {"body": "<iframe src='http://kids.example/frame-a'></iframe><iframe src='http://kids.example/redir-frame'></iframe><iframe src='http://kids.example/frame-refused'></iframe>"},
 "http://kids.example/frame-a": {"body": "<p>a</p><iframe src='http://kids.example/frame-b'></iframe>"},
 "http://kids.example/frame-b": {"body": "<p>b</p>"},
 "http://kids.example/redir-frame": {"status": 302, "headers": {"Location": "http://kids.example/frame-target"}},
 "http://kids.example/frame-target": {"body": "<p>target</p>"},
 "http://kids.example/frame-refused": {"body": "<p>never</p>"},
 "http://kids.example/old": {"status": 302, "headers": {"Location": "http://kids.example/new"}},
 "http://kids.example/new": {"body": "<p>new</p>"},
 "http://kids.example/old2": {"status": 302, "headers": {"Location": "http://kids.example/new2"}},
 "http://kids.example/new2": {"body": "<p>never</p>"},
 "http://kids.example/dialogs": {"body": "<a id=blank target=_blank href='http://kids.example/blank-target'>x</a><script>alert('hello');var c=confirm('sure?');var p=prompt('name?','default');var w=window.open('http://kids.example/popup');document.getElementById('blank').click();fetch('http://kids.example/dialog-result?c='+c+'&p='+p+'&w='+(w===null));</script>"},
 "http://kids.example/permissions": {"body": "<script>function done(g){Notification.requestPermission().then(function(n){fetch('http://kids.example/permission-result?geo='+g+'&notification='+n);});}navigator.geolocation.getCurrentPosition(function(){done('granted');},function(e){done(e.code);});</script>"},
 "http://kids.example/refresh": {"body": "<p>refresh</p>"},
 "http://kids.example/history-1": {"body": "<p>1</p>"},
 "http://kids.example/history-2": {"body": "<p>2</p>"},
 "http://kids.example/long": {"body": "<div style='height:5000px'>long</div>"},
 "http://kids.example/worse-1": {"body": "<img src='http://worse.example/pic-1.png'>"},
 "http://kids.example/worse-2": {"body": "<img src='http://worse.example/pic-2.png'>"},
 "http://kids.example/ticking": {"body": "<p>ticking</p><script>var n=0;function tick(){n++;var i=new Image();i.src='http://changing.example/pic-'+n+'.png';document.body.appendChild(i);fetch('http://kids.example/tick?'+n).finally(function(){if(n<400)setTimeout(tick,15);});}tick();</script>"},
 "http://kids.example/download.bin": {"type": "application/octet-stream", "body": "data"},
 "http://kids.example/refused.zip": {"status": 404, "type": "application/zip", "body": "PK"},
 "http://kids.example/refused-empty": {"status": 405, "type": "application/octet-stream", "body": ""},
 "http://kids.example/attachment": {"type": "text/plain", "headers": {"Content-Disposition": "attachment; filename=a.txt"}, "body": "data"},
 "http://kids.example/close": {"body": "<script>fetch('http://kids.example/close-done').finally(function(){window.close();});</script>"},
 "http://kids.example/set-cookie": {"headers": {"Set-Cookie": "kid=1; Max-Age=3600; Path=/"}, "body": "<p>cookie</p>"},
 "http://kids.example/read-cookie": {"body": "<script>fetch('http://kids.example/cookie-result?'+document.cookie);</script>"},
 "http://kids.example/loop-a": {"status": 302, "headers": {"Location": "http://kids.example/loop-b"}},
 "http://kids.example/loop-b": {"status": 302, "headers": {"Location": "http://kids.example/loop-a"}},
 "http://kids.example/opener": {"body": "<p>opener</p><script>window.open('http://kids.example/popup-page','p','width=400,height=300');</script>"},
 "http://kids.example/popup-page": {"body": "<p>popup</p><a id=l target=_blank href='http://kids.example/grand-link'>x</a><script>window.open('http://kids.example/grand-popup');document.getElementById('l').click();fetch('http://kids.example/popup-done');</script>"},
 "http://kids.example/blank-link": {"body": "<a id=l target=_blank href='http://kids.example/link-popup'>x</a><script>document.getElementById('l').click();</script>"},
 "http://kids.example/link-popup": {"body": "<p>link pop-up</p>"},
 "http://kids.example/open-window": {"body": "<a id=l target=_blank href='http://kids.example/link-popup'>x</a><script>var f=decodeURIComponent(location.search.slice(1));if(f=='link')document.getElementById('l').click();else if(f=='none')window.open('http://kids.example/link-popup');else window.open('http://kids.example/link-popup','w',f);</script>"},
 "http://kids.example/download-attribute": {"body": "<a id=d download href='http://kids.example/file.zip'>x</a><script>document.getElementById('d').click();</script>"},
 "http://kids.example/file.zip": {"type": "application/zip", "body": "PK"},
 "http://kids.example/popup-download": {"body": "<script>window.open('http://kids.example/download.bin','d','width=300,height=200');</script>"},
 "http://kids.example/open-storm": {"body": "<script>for(var i=0;i<200;i++){window.open('http://kids.example/storm-popup?'+i);}fetch('http://kids.example/open-done');</script>"},
 "http://kids.example/many-frames": {"body": "<body><script>for(var i=0;i<300;i++){var f=document.createElement('iframe');f.src='http://kids.example/f'+i;document.body.appendChild(f);}</script>"}
})json";

// Runs the main loop until done() holds or the time is up; returns done().
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s)
{
    // Gives the shared helper a default limit of 20 s. When the time runs out the result is false
    // instead of an error, so callers wrap the call in an assertion or test the result themselves.
    return test::runUntil(done, limit);
}

// Waits out the whole time by asking for a condition that cannot hold. The main loop keeps turning
// meanwhile, so late events of the engine are still delivered. The tests use it before they check
// that something did not happen, since an absence cannot be waited for.
void runFor(std::chrono::milliseconds time)
{
    runUntil([] { return false; }, time);
}

// A port on 127.0.0.1 where nothing listens.
int closedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port was left at zero, which makes the kernel pick a free one; getsockname then reads
    // back which one it was. The socket is bound but is not put into the listening state.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // Once closed, the number belongs to nobody, so a connection to it is refused as long as no
    // other process picks up the port in the meantime. Callers therefore ask for it right before
    // they use it.
    close(fd);
    return ntohs(address.sin_port);
}

// Process-wide setup: the folders, the web server, the proxy, the snapshot, the display.
class EngineEnvironment : public ::testing::Environment
{
public:
    // Has to stay the first member: the paths below are built from it in the order of declaration,
    // and it is destroyed after them.
    test::TempDir dir;
    std::filesystem::path themes = dir / "themes";
    std::string theme = "Test";
    std::filesystem::path dataFolder = dir / "data";
    UserProfile profile;
    ProgramSettings settings;
    // Built from the two members above it, so it must be declared after them. Tests change these
    // lists while they run, and the change counts only after writeSnapshot and a view's
    // refreshBlacklist.
    UrlLists lists{themes, theme};
    // The one file that writeSnapshot rewrites and that each view made from options is pointed at.
    std::filesystem::path snapshot = dir / "engine" / "blacklist.snapshot";
    std::filesystem::path serverLog = dir / "server.log";
    // Stays negative until the spawn has filled it in. TearDown tests for a positive value because
    // kill with -1 would signal every process the user may signal.
    pid_t server = -1;

    // The order matters. The engine's surroundings are set before GTK starts, the server must run
    // before its port can go into the proxy variables, and those and the snapshot must be in place
    // before the first view is made. A failed ASSERT leaves the function at once, so the later
    // steps are skipped.
    void SetUp() override
    {
        test::isolateEngine(dir.path());

        test::writeBytes(dir / "site.json", siteMap);
        const std::string site = (dir / "site.json").string();
        const std::string log = serverLog.string();
        const std::string portFile = (dir / "port").string();
        const std::string script = ZOOBRIX_TEST_SERVER;
        std::vector<std::string> args = {"python3", script,        "--site", site,         "--log",
                                         log,       "--port-file", portFile, "--lifetime", "600"};
        // posix_spawnp wants pointers to writable characters. They point into the strings of args,
        // so args must not change or go away before the spawn.
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        // The argument array has to end with a null pointer, which is how the spawned program's
        // argument count is found.
        argv.push_back(nullptr);
        // The call returns the error number itself and zero on success; errno is not what tells
        // the outcome.
        ASSERT_EQ(posix_spawnp(&server, "python3", nullptr, nullptr, argv.data(), environ), 0);
        // The port file doubles as the sign that the server is up: it was given the path on its
        // command line, and the test waits until the file appears.
        ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(portFile); }, 20s))
            << "the web server did not start";
        const std::string port = test::readBytes(portFile);

        // Every host name goes to the test server, except 127.0.0.1 itself (for the unreachable address).
        // The server refuses to tunnel https, as a school's filtering proxy may.
        setenv("http_proxy", ("http://127.0.0.1:" + port).c_str(), 1);
        setenv("https_proxy", ("http://127.0.0.1:" + port).c_str(), 1);
        setenv("no_proxy", "127.0.0.1", 1);
        // A proxy setting in capitals that the caller's shell brought along could compete with the
        // values just set and send requests past the test server.
        unsetenv("HTTPS_PROXY");
        unsetenv("NO_PROXY");

        // The profile and the lists must be filled in before the snapshot is written, since the
        // file is made from their state at that moment.
        profile.Kindonvriendelijk = true;
        lists.add(UrlListKind::blacklist, "http://bad.example");
        ASSERT_TRUE(writeSnapshot());

        // The checking form returns false when there is no display, where gtk_init would end the
        // process, so the failure comes with a hint on how to run the tests.
        ASSERT_TRUE(gtk_init_check()) << "no display: run the tests under xvfb-run";
        // No Gtk::Application is created here, which would otherwise register the C++ wrapper
        // types; without this call the gtkmm objects used below could not wrap their GTK
        // counterparts.
        Gtk::init_gtkmm_internals();
    }

    // Asks the server to end and then waits for it, so that no zombie process is left. The check
    // covers a SetUp that stopped before the spawn.
    void TearDown() override
    {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

    // Writes the present state of profile and lists over the previous snapshot. A view that is
    // already running is told separately: each test that changes the lists calls this first and
    // refreshBlacklist second, so that the new file is there when the view is asked to use it.
    bool writeSnapshot()
    {
        return BlacklistSnapshot::write(snapshot, profile, settings, lists, dataFolder, true);
    }

    // The profile name picks the folders for website data and cache. Two views with the same name,
    // one after the other, find the same cookies, which CookiesSurviveARestart uses; tests that
    // want nothing left over from another view take a name of their own.
    BrowserView::Options options(const std::string& profileName) const
    {
        BrowserView::Options o;
        o.websiteDataFolder = dir / profileName / "website";
        o.websiteCacheFolder = dir / profileName / "cache";
        o.extensionFolder = ZOOBRIX_WEBEXT_DIR;
        o.blacklistSnapshot = snapshot;
        return o;
    }

    // Reads the whole log afresh on each call, so the result is as recent as the file. A line is
    // taken only when its newline has been seen: a last line that the server is still writing is
    // left out and turns up in a later call.
    std::vector<std::string> requests() const
    {
        std::vector<std::string> lines;
        std::string line;
        for (const char c : test::readBytes(serverLog)) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return lines;
    }

    bool requested(const std::string& url) const
    {
        for (const std::string& line : requests()) {
            if (line == "GET " + url || line == "POST " + url) {
                return true;
            }
        }
        return false;
    }

    // The engine's processes fetch on their own time, and a script's request can leave after the
    // page has finished loading, so a single look at the log could come too early.
    bool requestedWithin(const std::string& url, std::chrono::milliseconds limit = 20s) const
    {
        return runUntil([&] { return requested(url); }, limit);
    }

    // Every logged request of host (e.g. "http://bad.example/").
    std::vector<std::string> requestsOf(const std::string& host) const
    {
        std::vector<std::string> found;
        for (const std::string& line : requests()) {
            // The space in front ties the match to the start of the address, after the method. An
            // address that merely carries the host in its query is not counted.
            if (line.find(" " + host) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
};

// GoogleTest owns the environment and deletes it after the run; this pointer only gives the tests
// access to it and must not be deleted.
EngineEnvironment* engine = nullptr;
// The initialiser runs before main, which is early enough for GoogleTest to call SetUp ahead of
// the first test. The variable exists only for that side effect, and the assignment inside the
// call fills the pointer above.
[[maybe_unused]] const auto* registered = ::testing::AddGlobalTestEnvironment(engine = new EngineEnvironment);

// What one view reported.
struct Events
{
    // In the order in which the view asked, with refused requests included.
    std::vector<NavigationRequest> navigations;
    std::function<bool(const NavigationRequest&)> policy; // true cancels; none allows
    int started = 0;
    int finished = 0;
    // The address whose load failed, and whether it failed because it was cancelled. After a
    // refused redirect the address is that of the hop, not the one first asked for.
    std::vector<std::pair<std::string, bool>> failed;
    std::vector<double> progress;
    int historyChanges = 0;

    // The handlers hold a pointer to this object, so it must stay where it is and outlive the
    // signals of the view.
    void watch(BrowserView& view)
    {
        view.signalNavigation().connect([this](const NavigationRequest& r) {
            // Recorded before the policy decides, so that find also returns navigations that were
            // refused. The value returned is the answer to the view: true cancels.
            navigations.push_back(r);
            return policy ? policy(r) : false;
        });
        view.signalLoadStarted().connect([this] { ++started; });
        view.signalLoadFinished().connect([this] { ++finished; });
        view.signalLoadFailed().connect(
            [this](const std::string& address, bool cancelled) { failed.emplace_back(address, cancelled); });
        view.signalProgress().connect([this](double fraction) { progress.push_back(fraction); });
        view.signalHistoryChanged().connect([this] { ++historyChanges; });
    }

    // Forgets the policy too, so a test that resets halfway must set its policy again afterwards.
    // The signal handlers stay connected.
    void reset()
    {
        navigations.clear();
        policy = nullptr;
        started = finished = 0;
        failed.clear();
        progress.clear();
        historyChanges = 0;
    }

    // Returns the first request for exactly this address, or null. The pointer leads into the
    // vector and holds only until another navigation is recorded or the list is cleared, so the
    // main loop should not run between the call and the last use.
    const NavigationRequest* find(const std::string& url) const
    {
        for (const NavigationRequest& r : navigations) {
            if (r.url == url) {
                return &r;
            }
        }
        return nullptr;
    }
};

// A view in a window, with what it reports.
struct ShownView
{
    Gtk::Window window;
    std::unique_ptr<BrowserView> view;
    Events events;

    explicit ShownView(const BrowserView::Options& options) : view(std::make_unique<BrowserView>(options))
    {
        // Connected before the window is presented and before the first navigation, so that no
        // event is missed.
        events.watch(*view);
        // The opener's size matters to OnlyAWindowThatNamesASizeAsksForOne: the engine takes
        // missing sides of a new window from it, and the test must be able to tell those from
        // requested ones.
        window.set_default_size(800, 600);
        window.set_child(view->widget());
        window.present();
    }

    // Takes the widget out of the window first and then destroys the view, while events still
    // exists. Left to the members' own order, events would go first and the view's handlers would
    // point to a dead object.
    ~ShownView()
    {
        window.unset_child();
        view.reset();
    }

    // The view's widget is the engine's web view itself. Tests use it to reach engine signals that
    // BrowserView does not pass on.
    WebKitWebView* engineView() { return WEBKIT_WEB_VIEW(view->widget().gobj()); }

    // Navigates and waits until the page shows or its load failed; returns whether it shows.
    // shows: the address of the page it ends on (after redirects), when not url itself.
    bool load(const std::string& url, const std::string& shows = {})
    {
        // The counters add up over all loads since the last reset, so the values from before this
        // navigation are kept and only what comes after them counts.
        const int finished = events.finished;
        const std::size_t failed = events.failed.size();
        view->navigateTo(url);
        // A load of this address that failed; a navigation that this one replaced may still report its
        // own failure meanwhile.
        const auto failedHere = [&] {
            return std::any_of(events.failed.begin() + static_cast<std::ptrdiff_t>(failed),
                               events.failed.end(),
                               [&](const auto& failure) { return failure.first == url; });
        };
        // A page that another navigation started may finish first: the load is done when this page shows.
        const std::string page = shows.empty() ? url : shows;
        const auto shownHere = [&] { return events.finished > finished && view->currentAddress() == page; };
        // The wait ends on success, on failure or when the time is up; asking shownHere once more
        // tells the first from the other two.
        return runUntil([&] { return shownHere() || failedHere(); }) && shownHere();
    }

    // Lends the shared helper this file's wait, so the main loop turns until the script's answer
    // has come back from the web process.
    std::optional<std::string> evaluate(const std::string& script)
    {
        return test::evaluateScript(engineView(), script,
                                    [](const std::function<bool()>& done) { runUntil(done); });
    }
};

// One engine shared by the tests below: each start of the engine costs a second or two.
class EngineTest : public ::testing::Test
{
protected:
    // Runs after the environment's SetUp, which has filled the folders and the snapshot that
    // options refers to.
    static void SetUpTestSuite() { shown = new ShownView(engine->options("shared")); }
    // Runs before the environment's TearDown, so the view is gone while the server is still there.
    static void TearDownTestSuite()
    {
        delete shown;
        shown = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, which would otherwise use a
        // null view.
        ASSERT_NE(shown, nullptr);
        // Only the record starts afresh. The page shown, the history, the cookies, the cache and
        // the blacklist carry over from the test before, so tests load their own starting page
        // where it matters.
        shown->events.reset();
    }

    // Static because GoogleTest creates a new fixture object for each test, while the engine is to
    // live through all of them.
    static ShownView* shown;
    BrowserView& view() { return *shown->view; }
    Events& events() { return shown->events; }
};

ShownView* EngineTest::shown = nullptr;

TEST_F(EngineTest, RefusedPageIsNeverFetched)
{
    events().policy = [](const NavigationRequest& r) { return r.url.find("/refused") != std::string::npos; };
    view().navigateTo("http://kids.example/refused");
    ASSERT_TRUE(runUntil([&] { return events().find("http://kids.example/refused") != nullptr; }));
    // A page that is allowed is loaded afterwards as a marker. By the time it is shown, a request
    // for the refused page would have had its chance to reach the log.
    ASSERT_TRUE(shown->load("http://kids.example/after-refused"));

    EXPECT_TRUE(engine->requested("http://kids.example/after-refused"));
    EXPECT_FALSE(engine->requested("http://kids.example/refused"));
    const NavigationRequest* refused = events().find("http://kids.example/refused");
    EXPECT_TRUE(refused->mainFrame);
    EXPECT_FALSE(refused->pageInitiated);
    EXPECT_FALSE(refused->redirect);
    EXPECT_EQ(view().currentAddress(), "http://kids.example/after-refused");
    ASSERT_FALSE(events().progress.empty());
    EXPECT_DOUBLE_EQ(events().progress.back(), 1.0);
}

TEST_F(EngineTest, OwnNavigationIsRecognisedInTheEnginesSpelling)
{
    // The engine writes scheme and host in small letters and adds the slash of the root. The
    // navigation signal therefore carries another string than the one asked for, and the view must
    // still know the navigation as its own and not as the page's.
    view().navigateTo("HTTP://Kids.Example");
    ASSERT_TRUE(runUntil([&] { return view().currentAddress() == "http://kids.example/"; }));
    ASSERT_EQ(events().navigations.size(), 1u);
    EXPECT_EQ(events().navigations[0].url, "http://kids.example/");
    EXPECT_TRUE(events().navigations[0].mainFrame);
    EXPECT_FALSE(events().navigations[0].pageInitiated);
}

TEST_F(EngineTest, BlacklistedResourcesOfAnAllowedPageAreNeverFetched)
{
    ASSERT_TRUE(shown->load("http://kids.example/with-bad"));
    // The page fetches this address after its fetch from bad.example has been settled, whether it
    // failed or not, so seeing it in the log means the script has run to that point.
    ASSERT_TRUE(engine->requestedWithin("http://kids.example/sub-done"));
    runFor(300ms); // the beacon and the request go out on their own time

    EXPECT_TRUE(engine->requested("http://kids.example/with-bad"));
    EXPECT_TRUE(engine->requested("http://kids.example/ok.png"));
    // One check covers each way the page has of reaching the site: style sheet, script,
    // background, picture, frame, beacon, XMLHttpRequest and fetch. Comparing with an empty list
    // makes a failure print the requests that got through.
    EXPECT_EQ(engine->requestsOf("http://bad.example/"), std::vector<std::string>{});
    // The frame's document was allowed by the navigation signal, and refused in the web process all the same.
    EXPECT_NE(events().find("http://bad.example/frame"), nullptr);
}

TEST_F(EngineTest, ListChangesReachTheWebProcessesOnRefresh)
{
    ASSERT_TRUE(shown->load("http://kids.example/worse-1"));
    // Shows that the site was reachable before it was listed. Without it, the missing second
    // picture would prove nothing.
    EXPECT_TRUE(engine->requested("http://worse.example/pic-1.png"));

    engine->lists.add(UrlListKind::blacklist, "http://worse.example");
    ASSERT_TRUE(engine->writeSnapshot());
    view().refreshBlacklist();
    // A second page with a picture of another name is used, so that neither the log line nor a
    // cached copy of the first picture can blur the result.
    ASSERT_TRUE(shown->load("http://kids.example/worse-2"));
    EXPECT_TRUE(engine->requested("http://kids.example/worse-2"));
    EXPECT_FALSE(engine->requested("http://worse.example/pic-2.png"));
}

// The lists change while a page goes on loading pictures: once the web process has been told, none of
// the page's later requests to the newly blacklisted site leaves, and the page goes on.
TEST_F(EngineTest, ListsChangedWhileAPageLoadsJudgeItsLaterRequests)
{
    const auto ticks = [&] {
        int last = 0;
        for (const std::string& r : engine->requests()) {
            const std::size_t at = r.find("http://kids.example/tick?");
            if (at != std::string::npos) {
                last = std::max(last, std::stoi(r.substr(at + 25)));
            }
        }
        return last;
    };
    // Pictures with a number above from. The prefix has 28 characters, and stoi stops at the first
    // character that is no digit, so "pic-12.png" gives 12. The page uses one counter for its
    // picture and its tick, so these numbers compare directly with what ticks returns.
    const auto picturesAfter = [&](int from) {
        std::vector<std::string> found;
        for (const std::string& r : engine->requests()) {
            const std::size_t at = r.find("http://changing.example/pic-");
            if (at != std::string::npos && std::stoi(r.substr(at + 28)) > from) {
                found.push_back(r);
            }
        }
        return found;
    };
    view().navigateTo("http://kids.example/ticking");
    // Five pictures in, the page is known to be running and the site to be reachable. The page
    // asks for one picture per tick with a pause of 15 ms between ticks and stops at 400, which
    // leaves plenty to come.
    ASSERT_TRUE(runUntil([&] { return engine->requested("http://changing.example/pic-5.png"); }));

    engine->lists.add(UrlListKind::blacklist, "http://changing.example");
    ASSERT_TRUE(engine->writeSnapshot());
    view().refreshBlacklist();
    // Read after the refresh, so pictures up to this number may have left before the change and
    // are not judged.
    const int changedAt = ticks();
    // The message reaches the web process between two of the page's requests; a few may already be on
    // their way.
    constexpr int inFlight = 10;
    // The ticks go to an allowed site and go on while the pictures are refused, so they show the
    // page's progress. With changedAt at 8, pictures up to 18 are disregarded and tick 58 is
    // awaited, so about 40 refused pictures lie in the range that is checked.
    ASSERT_TRUE(runUntil([&] { return ticks() >= changedAt + inFlight + 40; }, 60s)) << "the page stopped";
    EXPECT_EQ(picturesAfter(changedAt + inFlight), std::vector<std::string>{});

    engine->lists.removeAt(UrlListKind::blacklist, 0); // "http://bad.example"
    engine->lists.removeAt(UrlListKind::blacklist, 0); // "http://changing.example"
    ASSERT_TRUE(engine->writeSnapshot());
    view().refreshBlacklist();
    const int allowedAt = ticks();
    // The same page, never reloaded, must get pictures through once more. One picture beyond the
    // allowance is enough.
    ASSERT_TRUE(runUntil([&] { return !picturesAfter(allowedAt + inFlight).empty(); }, 60s))
        << "the site is allowed again";
    // The lists and the snapshot serve the tests that follow as well, so bad.example goes back on
    // before this one ends.
    engine->lists.add(UrlListKind::blacklist, "http://bad.example");
    ASSERT_TRUE(engine->writeSnapshot());
    view().refreshBlacklist();
}

TEST_F(EngineTest, FramesNestedFramesAndRedirectsPassTheSignal)
{
    events().policy = [](const NavigationRequest& r) {
        return r.url.find("/frame-refused") != std::string::npos;
    };
    ASSERT_TRUE(shown->load("http://kids.example/frames"));
    // Waits for the ends of the two longer chains: the target behind the redirect and the frame
    // inside a frame. Both need a further navigation after the outer frame has answered.
    ASSERT_TRUE(runUntil([&] {
        return engine->requested("http://kids.example/frame-target") &&
               engine->requested("http://kids.example/frame-b");
    }));

    const NavigationRequest* page = events().find("http://kids.example/frames");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->mainFrame);
    for (const char* frame :
         {"http://kids.example/frame-a", "http://kids.example/frame-b", "http://kids.example/redir-frame",
          "http://kids.example/frame-target", "http://kids.example/frame-refused"}) {
        const NavigationRequest* r = events().find(frame);
        // Fatal, because the pointer is used right below. The refused frame is in the list too: it
        // was asked about, which is what made the refusal possible.
        ASSERT_NE(r, nullptr) << frame;
        EXPECT_FALSE(r->mainFrame) << frame;
        EXPECT_TRUE(r->pageInitiated) << frame;
        // The address is that of the page in the main frame, even for frame-b, whose direct parent
        // is frame-a.
        EXPECT_EQ(r->pageAddress, "http://kids.example/frames") << frame;
    }
    EXPECT_TRUE(events().find("http://kids.example/frame-target")->redirect);
    EXPECT_FALSE(events().find("http://kids.example/frame-a")->redirect);
    EXPECT_FALSE(engine->requested("http://kids.example/frame-refused"));
}

TEST_F(EngineTest, PageRedirectIsTheMainFrames)
{
    // The second argument is needed since the page ends on another address than the one asked for;
    // without it load would wait for "/old" to be shown until its time ran out.
    ASSERT_TRUE(shown->load("http://kids.example/old", "http://kids.example/new"));
    const NavigationRequest* hop = events().find("http://kids.example/new");
    ASSERT_NE(hop, nullptr);
    EXPECT_TRUE(hop->redirect);
    EXPECT_TRUE(hop->mainFrame);
    // The test asked for the first address, but the hop was chosen by the answer from the site, so
    // it counts as the page's doing and not as the view's own navigation.
    EXPECT_TRUE(hop->pageInitiated);
    EXPECT_EQ(view().currentAddress(), "http://kids.example/new");
}

TEST_F(EngineTest, RefusedRedirectFailsAsCancelledAndIsNeverFetched)
{
    events().policy = [](const NavigationRequest& r) { return r.url == "http://kids.example/new2"; };
    view().navigateTo("http://kids.example/old2");
    ASSERT_TRUE(runUntil([&] { return !events().failed.empty(); }));
    // The failure names the hop that was refused and is marked as cancelled, which sets it apart
    // from a load that failed by itself.
    EXPECT_EQ(events().failed.front(), (std::pair<std::string, bool>{"http://kids.example/new2", true}));
    runFor(300ms);
    EXPECT_EQ(events().finished, 0) << "a failed load is not a finished page";
    // The first address has to be fetched, since only its answer tells where the redirect leads.
    EXPECT_TRUE(engine->requested("http://kids.example/old2"));
    EXPECT_FALSE(engine->requested("http://kids.example/new2"));
}

TEST_F(EngineTest, UnreachableAddressFailsWithoutTheEnginesErrorPage)
{
    ASSERT_TRUE(shown->load("http://kids.example/"));
    // This host is in no_proxy, so the engine connects to the closed port directly. Through the
    // proxy the test server would answer in its place.
    const std::string address = "http://127.0.0.1:" + std::to_string(closedPort()) + "/x";
    view().navigateTo(address);
    ASSERT_TRUE(runUntil([&] { return !events().failed.empty(); }));
    EXPECT_EQ(events().failed.front(), (std::pair<std::string, bool>{address, false}));
    // An error page would be loaded after the failure has been reported, so some time is given for
    // it to show up as a second finished page.
    runFor(500ms);
    EXPECT_EQ(events().finished, 1) << "only the first page finished";
    // No error page was loaded in its place: the page shown is still the previous one.
    EXPECT_EQ(view().currentAddress(), "http://kids.example/");
    EXPECT_EQ(shown->evaluate("document.body.innerText"), std::optional<std::string>("home"));
}

TEST_F(EngineTest, ScriptDialogsAndNewWindowsAreAnsweredWithoutShowingAnything)
{
    const std::size_t windows = Gtk::Window::list_toplevels().size();
    ASSERT_TRUE(shown->load("http://kids.example/dialogs"));
    // The page puts the answers it got into the query. The confirm was declined (false), the
    // prompt was cancelled (null, not its default text) and window.open returned null. No handler
    // answers signalNewWindow during this test, so the windows are refused.
    ASSERT_TRUE(engine->requestedWithin("http://kids.example/dialog-result?c=false&p=null&w=true"));
    runFor(300ms);
    EXPECT_EQ(Gtk::Window::list_toplevels().size(), windows);
    EXPECT_FALSE(engine->requested("http://kids.example/popup"));
    EXPECT_FALSE(engine->requested("http://kids.example/blank-target"));
    EXPECT_EQ(view().currentAddress(), "http://kids.example/dialogs");
}

TEST_F(EngineTest, PermissionRequestsAreDenied)
{
    ASSERT_TRUE(shown->load("http://kids.example/permissions"));
    // The page asks for the notification permission only after the position request was answered,
    // so this one address reports both. A geolocation error code of 1 stands for permission
    // denied.
    EXPECT_TRUE(engine->requestedWithin("http://kids.example/permission-result?geo=1&notification=denied"))
        << ::testing::PrintToString(engine->requests());
}

TEST_F(EngineTest, ContextMenuIsNeverShown)
{
    ASSERT_TRUE(shown->load("http://kids.example/"));
    const GObjectPtr<WebKitContextMenu> menu(webkit_context_menu_new());
    const GObjectPtr<WebKitHitTestResult> hit(static_cast<WebKitHitTestResult*>(g_object_new(
        WEBKIT_TYPE_HIT_TEST_RESULT, "context", WEBKIT_HIT_TEST_RESULT_CONTEXT_DOCUMENT, nullptr)));
    gboolean handled = FALSE;
    // The engine's signal is emitted by hand, which needs no mouse. A handler that returns TRUE
    // tells the engine that the menu has been dealt with, so it shows none of its own.
    g_signal_emit_by_name(shown->engineView(), "context-menu", menu.get(), hit.get(), &handled);
    EXPECT_TRUE(handled) << "the engine would show its own menu";
}

TEST_F(EngineTest, RefreshAndPageReloadPassTheSignalAgain)
{
    ASSERT_TRUE(shown->load("http://kids.example/refresh"));
    events().reset();
    view().refreshPage();
    ASSERT_TRUE(runUntil([&] { return events().finished == 1; }));
    ASSERT_EQ(events().navigations.size(), 1u);
    EXPECT_EQ(events().navigations[0].url, "http://kids.example/refresh");
    EXPECT_TRUE(events().navigations[0].mainFrame);
    EXPECT_FALSE(events().navigations[0].pageInitiated);

    // The page's own reload is asked about as well, and can be refused.
    events().reset();
    events().policy = [](const NavigationRequest&) { return true; };
    // Started by a script in the page, so unlike refreshPage it must be reported as
    // page-initiated, although the address is the same.
    shown->evaluate("location.reload()");
    ASSERT_TRUE(runUntil([&] { return !events().navigations.empty(); }));
    EXPECT_EQ(events().navigations[0].url, "http://kids.example/refresh");
    EXPECT_TRUE(events().navigations[0].pageInitiated);
    runFor(300ms);
    // A refused navigation does not get as far as a started load.
    EXPECT_EQ(events().started, 0);
}

TEST_F(EngineTest, BackAndForwardAreTheViewsOwnNavigations)
{
    ASSERT_TRUE(shown->load("http://kids.example/history-1"));
    ASSERT_TRUE(shown->load("http://kids.example/history-2"));
    EXPECT_TRUE(view().canGoBack());
    EXPECT_GT(events().historyChanges, 0);

    // Clears only the list of navigations. The count of finished pages goes on, and the two waits
    // below are measured against the value taken here.
    events().navigations.clear();
    const int finished = events().finished;
    view().goBack();
    ASSERT_TRUE(runUntil([&] { return events().finished > finished; }));
    EXPECT_EQ(view().currentAddress(), "http://kids.example/history-1");
    ASSERT_EQ(events().navigations.size(), 1u);
    EXPECT_TRUE(events().navigations[0].mainFrame);
    EXPECT_FALSE(events().navigations[0].pageInitiated);
    EXPECT_TRUE(view().canGoForward());

    events().navigations.clear();
    view().goForward();
    // One more than before because going back has already added a finished page.
    ASSERT_TRUE(runUntil([&] { return events().finished > finished + 1; }));
    EXPECT_EQ(view().currentAddress(), "http://kids.example/history-2");
    ASSERT_EQ(events().navigations.size(), 1u);
    EXPECT_TRUE(events().navigations[0].mainFrame);
}

// How a case of ShownAddressTest ends.
enum class CaseEnd
{
    refused,  // the gate refused a navigation (the engine may still change its address afterwards)
    failed,   // the load failed
    finished, // the page finished
    shown,    // the address expected is shown (a change within the page)
};

// One row of the table: act starts the change, refuse serves as the policy while it runs, end says
// what to wait for, and shownAfter is the address the view must name in the end.
struct ShownAddressCase
{
    const char* name;
    std::function<void(ShownView&)> act;
    std::function<bool(const NavigationRequest&)> refuse;
    CaseEnd end;
    std::string shownAfter;
};

// currentAddress names the page shown, whatever the engine is asked for or is loading: when the gate
// judges a navigation (the status indicator fills the address boxes from it there) and when the load
// was refused or failed. A page that commits, and a change within the page, show their own address.
TEST_F(EngineTest, CurrentAddressIsThePageShown)
{
    const std::string page = "http://kids.example/history-2";
    const auto all = [](const NavigationRequest&) { return true; };
    const auto none = [](const NavigationRequest&) { return false; };
    const std::vector<ShownAddressCase> cases = {
        {"own load refused", [](ShownView& v) { v.view->navigateTo("http://kids.example/refused"); }, all,
         CaseEnd::refused, page},
        {"back refused", [](ShownView& v) { v.view->goBack(); }, all, CaseEnd::refused, page},
        {"redirect refused", [](ShownView& v) { v.view->navigateTo("http://kids.example/old2"); },
         [](const NavigationRequest& r) { return r.redirect; }, CaseEnd::refused, page},
        {"unreachable",
         [](ShownView& v) { v.view->navigateTo("http://127.0.0.1:" + std::to_string(closedPort()) + "/x"); },
         none, CaseEnd::failed, page},
        {"own load allowed", [](ShownView& v) { v.view->navigateTo("http://kids.example/old"); }, none,
         CaseEnd::finished, "http://kids.example/new"},
        {"back allowed", [](ShownView& v) { v.view->goBack(); }, none, CaseEnd::finished,
         "http://kids.example/history-1"},
        {"anchor", [](ShownView& v) { v.evaluate("location.hash='part'"); }, none, CaseEnd::shown,
         page + "#part"},
        {"history API", [](ShownView& v) { v.evaluate("history.pushState({}, '', '/pushed')"); }, none,
         CaseEnd::shown, "http://kids.example/pushed"},
    };
    for (const ShownAddressCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both pages are loaded anew for each case, so there is an entry to go back to, and the
        // page shown at the start is the same whatever the case before did.
        ASSERT_TRUE(shown->load("http://kids.example/history-1"));
        ASSERT_TRUE(shown->load(page));
        events().reset();
        std::vector<std::string> whileJudged;
        int refused = 0;
        events().policy = [&](const NavigationRequest& r) {
            // Taken inside the signal handler, before the answer is given: this is the moment at
            // which the address must still be that of the page shown.
            whileJudged.push_back(view().currentAddress());
            const bool refuse = c.refuse(r);
            refused += refuse ? 1 : 0;
            return refuse;
        };
        c.act(*shown);
        switch (c.end) {
        case CaseEnd::refused:
            // Counts refusals and not navigations. In the redirect case the first request, for
            // "/old2", is allowed and only the hop after it is refused.
            ASSERT_TRUE(runUntil([&] { return refused > 0; }));
            runFor(300ms); // the engine takes back the address it was asked for
            break;
        case CaseEnd::failed:
            ASSERT_TRUE(runUntil([&] { return !events().failed.empty(); }));
            runFor(300ms);
            break;
        case CaseEnd::finished:
            ASSERT_TRUE(runUntil([&] { return events().finished > 0; }));
            break;
        case CaseEnd::shown:
            EXPECT_TRUE(runUntil([&] { return view().currentAddress() == c.shownAfter; }));
            break;
        }
        EXPECT_EQ(view().currentAddress(), c.shownAfter);
        // Compares the list with one of the same length in which each entry is the starting page.
        // For the allowed redirect this covers both "/old" and "/new", which are judged while
        // history-2 is still shown. An empty list would pass as well, hence the check that
        // follows.
        EXPECT_EQ(whileJudged, std::vector<std::string>(whileJudged.size(), page));
        // A change within the page need not ask for a navigation, so the list may be empty in
        // those cases.
        if (c.end != CaseEnd::shown) {
            EXPECT_FALSE(whileJudged.empty());
        }
        // The policy refers to variables of this round of the loop, which end here, so it must be
        // gone before the next round loads its pages.
        events().policy = nullptr;
    }
}

TEST_F(EngineTest, LinksAndScriptsArePageInitiated)
{
    ASSERT_TRUE(shown->load("http://kids.example/history-1"));
    events().navigations.clear();
    const int finished = events().finished;
    // The timeout lets the script return its value, 1, before the page is left. A direct change of
    // the address could take the page away while the answer to the evaluation is still due.
    shown->evaluate("setTimeout(function(){location.href='http://kids.example/history-2';}, 0); 1");
    ASSERT_TRUE(runUntil([&] { return events().finished > finished; }));
    ASSERT_EQ(events().navigations.size(), 1u);
    EXPECT_TRUE(events().navigations[0].pageInitiated);
    EXPECT_EQ(events().navigations[0].pageAddress, "http://kids.example/history-1");
}

TEST_F(EngineTest, ScrollBarsCanBeHidden)
{
    ASSERT_TRUE(shown->load("http://kids.example/long"));
    const std::string overflow = "getComputedStyle(document.documentElement).overflowY";
    EXPECT_EQ(shown->evaluate(overflow), std::optional<std::string>("visible"));
    // At once for the page shown, and for the pages after it until switched back.
    view().setScrollBarsHidden(true);
    EXPECT_EQ(shown->evaluate(overflow), std::optional<std::string>("hidden"));
    ASSERT_TRUE(shown->load("http://kids.example/long"));
    EXPECT_EQ(shown->evaluate(overflow), std::optional<std::string>("hidden"));
    // Switched back because the view is shared, and this checks at the same time that the style of
    // the page shown is restored at once.
    view().setScrollBarsHidden(false);
    EXPECT_EQ(shown->evaluate(overflow), std::optional<std::string>("visible"));
}

TEST_F(EngineTest, LinkUnderTheMouseIsTheStatusText)
{
    std::vector<std::string> texts;
    sigc::connection connection =
        view().signalStatusText().connect([&texts](const std::string& text) { texts.push_back(text); });
    // Emits the engine's signal three times: the same link twice, then no link. Two texts are
    // expected, so a repeated link is not reported again and leaving it gives an empty text.
    for (const char* link : {"http://kids.example/link", "http://kids.example/link", ""}) {
        const GObjectPtr<WebKitHitTestResult> hit(static_cast<WebKitHitTestResult*>(g_object_new(
            WEBKIT_TYPE_HIT_TEST_RESULT, "context",
            *link ? WEBKIT_HIT_TEST_RESULT_CONTEXT_LINK : WEBKIT_HIT_TEST_RESULT_CONTEXT_DOCUMENT, "link-uri",
            *link ? link : nullptr, nullptr)));
        g_signal_emit_by_name(shown->engineView(), "mouse-target-changed", hit.get(), 0u);
    }
    // The handler refers to the local vector and the view outlives this test, so the connection
    // must not stay.
    connection.disconnect();
    EXPECT_EQ(texts, (std::vector<std::string>{"http://kids.example/link", ""}));
}

// Every file found under folder (recursively).
std::vector<std::string> filesUnder(const std::filesystem::path& folder)
{
    std::vector<std::string> found;
    // With an error code a folder that does not exist gives an empty result instead of an
    // exception, and an error on the way ends the walk with what was found so far. Names of
    // folders are included as well as names of files.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        found.push_back(it->path().filename().string());
    }
    return found;
}

// A pop-up answer for the tests: each request gets a fresh hidden browser, which replaces the last one.
struct PopupAnswer
{
    std::vector<NewWindowRequest> requests;
    // Owned here, while the view only gets a plain pointer as the answer to its signal.
    std::unique_ptr<HiddenBrowser> hidden;
    std::vector<std::pair<int, int>> sizes;
    int complete = 0;
    int readyToShow = 0; // the engine has the window's final properties
    sigc::connection connection;

    // From here until destruction the object answers each new window of the view. It puts its own
    // address into the handlers, so it must not be moved or copied.
    explicit PopupAnswer(BrowserView& view)
    {
        connection = view.signalNewWindow().connect([this, &view](const NewWindowRequest& r) {
            requests.push_back(r);
            // The old browser goes before the new one is made, so a page that opens many windows
            // has only one hidden browser at a time.
            release();
            hidden = view.createHiddenBrowser();
            hidden->signalSizeRequested().connect([this](int w, int h) { sizes.emplace_back(w, h); });
            hidden->signalDocumentComplete().connect([this] { ++complete; });
            // Connected to the engine's own signal, with this object as its data. The plus sign
            // turns the lambda into an ordinary function pointer, as G_CALLBACK needs.
            g_signal_connect(hidden->engineView(), "ready-to-show",
                             G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                                 ++static_cast<PopupAnswer*>(self)->readyToShow;
                             }),
                             this);
            return hidden.get();
        });
    }
    ~PopupAnswer()
    {
        // Disconnected first, so no request can create another hidden browser after the last one
        // has been released.
        connection.disconnect();
        release();
    }
    void release()
    {
        if (hidden) {
            // The engine's view is reference counted and might live on for a while after the
            // browser object; without the handler it cannot call back into this object.
            g_signal_handlers_disconnect_by_data(hidden->engineView(), this);
            hidden.reset();
        }
    }
};

TEST_F(EngineTest, DownloadsAreReportedAndNeverStarted)
{
    std::vector<std::optional<std::string>> reported;
    auto connection = view().signalDownload().connect(
        [&](const std::optional<std::string>& address) { reported.push_back(address); });

    // A response the view cannot show, an attachment: the page's load fails as cancelled by us.
    for (const char* address : {"http://kids.example/download.bin", "http://kids.example/attachment"}) {
        events().reset();
        reported.clear();
        view().navigateTo(address);
        ASSERT_TRUE(runUntil([&] { return !events().failed.empty(); })) << address;
        // The second value is true because the view itself stopped the load, as opposed to a
        // server that could not be reached.
        EXPECT_TRUE(events().failed.front().second) << address;
        EXPECT_EQ(reported, (std::vector<std::optional<std::string>>{std::string(address)}));
    }

    // A link with the download attribute skips the response decision: the engine starts a download,
    // which is cancelled at once and reported.
    reported.clear();
    // Here the load itself succeeds: the page is shown, and only the click in its script leads to
    // a download, which may be reported a little later.
    ASSERT_TRUE(shown->load("http://kids.example/download-attribute"));
    ASSERT_TRUE(runUntil([&] { return !reported.empty(); }));
    EXPECT_EQ(reported,
              (std::vector<std::optional<std::string>>{std::string("http://kids.example/file.zip")}));
    EXPECT_EQ(view().currentAddress(), "http://kids.example/download-attribute");

    // A pop-up's download is reported by the view that opened it.
    reported.clear();
    {
        // Kept in a block of its own, so that the answers to new windows end before the folders
        // are searched.
        PopupAnswer popups(view());
        ASSERT_TRUE(shown->load("http://kids.example/popup-download"));
        ASSERT_TRUE(runUntil([&] { return !reported.empty(); }));
        EXPECT_EQ(reported,
                  (std::vector<std::optional<std::string>>{std::string("http://kids.example/download.bin")}));
        EXPECT_EQ(popups.complete, 0) << "a download is no page";
    }
    connection.disconnect();

    runFor(300ms);
    // The names a saved file could have: the last part of each address, and for the attachment
    // also the name its header gives.
    for (const char* name : {"download.bin", "a.txt", "file.zip", "attachment"}) {
        const std::vector<std::string> files = filesUnder(engine->dir.path());
        EXPECT_EQ(std::count(files.begin(), files.end(), name), 0) << name << " was saved";
    }
    std::error_code ec;
    // With an error code, is_empty returns false for a folder that cannot be read, so a missing
    // folder fails the check instead of passing it.
    EXPECT_TRUE(std::filesystem::is_empty(engine->dir / "home", ec)) << "nothing was saved";
}

// A refusal by the server or by a proxy is not a file, whatever its type says: the load fails as an
// unreachable page does (not as one cancelled by us), and nothing is reported as a download.
TEST_F(EngineTest, RefusalsAreFailedLoadsNotDownloads)
{
    std::vector<std::optional<std::string>> reported;
    auto connection = view().signalDownload().connect(
        [&](const std::optional<std::string>& address) { reported.push_back(address); });
    ASSERT_TRUE(shown->load("http://kids.example/"));

    // An https site the proxy will not tunnel to (an empty 405), a 405 and a 404 whose types the view
    // cannot show.
    for (const char* address : {"https://kids.example/secure", "http://kids.example/refused-empty",
                                "http://kids.example/refused.zip"}) {
        events().reset();
        view().navigateTo(address);
        // Each address must report a failure of its own; the reset at the top of the loop keeps
        // the one before from ending the wait.
        ASSERT_TRUE(runUntil([&] { return !events().failed.empty(); })) << address;
        EXPECT_EQ(events().failed.front(), (std::pair<std::string, bool>{address, false}));
        EXPECT_EQ(events().finished, 0) << address;
        // The starting page is shown throughout, which shows that no answer of the server took its
        // place.
        EXPECT_EQ(view().currentAddress(), "http://kids.example/") << address;
    }
    connection.disconnect();
    EXPECT_TRUE(reported.empty()) << reported.size() << " reported as downloads";
}

TEST_F(EngineTest, NewWindowLoadsInTheHiddenBrowserWithItsRequestedSize)
{
    const std::size_t windows = Gtk::Window::list_toplevels().size();
    PopupAnswer popups(view());
    ASSERT_TRUE(shown->load("http://kids.example/opener"));
    ASSERT_TRUE(runUntil([&] { return popups.complete > 0; }));
    ASSERT_EQ(popups.requests.size(), 1u);
    EXPECT_EQ(popups.requests.front().url, "http://kids.example/popup-page");
    // Exactly one report, with the width and height named in the features of window.open.
    EXPECT_EQ(popups.sizes, (std::vector<std::pair<int, int>>{{400, 300}}));
    EXPECT_EQ(popups.hidden->currentAddress(), "http://kids.example/popup-page");
    EXPECT_EQ(view().currentAddress(), "http://kids.example/opener") << "the main view keeps its page";

    // The pop-up's own pop-ups (a script, a link with a target) are refused without asking.
    ASSERT_TRUE(engine->requestedWithin("http://kids.example/popup-done"));
    runFor(300ms);
    EXPECT_EQ(popups.requests.size(), 1u);
    EXPECT_FALSE(engine->requested("http://kids.example/grand-popup"));
    EXPECT_FALSE(engine->requested("http://kids.example/grand-link"));
    EXPECT_EQ(Gtk::Window::list_toplevels().size(), windows);
}

TEST_F(EngineTest, LinkWithATargetLoadsInTheHiddenBrowser)
{
    PopupAnswer popups(view());
    // A click on a link with a target makes no call to window.open, yet it must arrive at the same
    // signal and be answered in the same way.
    ASSERT_TRUE(shown->load("http://kids.example/blank-link"));
    ASSERT_TRUE(runUntil([&] { return popups.complete > 0; }));
    ASSERT_EQ(popups.requests.size(), 1u);
    EXPECT_EQ(popups.requests.front().url, "http://kids.example/link-popup");
    EXPECT_EQ(popups.hidden->currentAddress(), "http://kids.example/link-popup");
}

struct WindowSizeCase
{
    const char* opening; // window.open's features; "none": no features, "link": a link with a target
    std::vector<std::pair<int, int>> requests;
};

// Only a window that names a width or a height asks for a size (0 for the side it does not name). The
// engine fills in the sides of every other window, from the opener's window (800 × 600 here) or its
// smallest window (100 × 100), and those must not pass for requests.
TEST_F(EngineTest, OnlyAWindowThatNamesASizeAsksForOne)
{
    const std::vector<WindowSizeCase> cases = {
        {"none", {}},
        {"link", {}},
        {"left=10", {}},
        {"noopener", {}},
        {"width=400,height=300", {{400, 300}}},
        {"width=400", {{400, 0}}},
        {"height=300", {{0, 300}}},
        {"width=80,height=60", {{100, 100}}}, // named, and made the engine's smallest window
    };
    for (const WindowSizeCase& c : cases) {
        SCOPED_TRACE(c.opening);
        // Created anew for each case, so counts and sizes start empty and the pop-up of the
        // previous case is gone.
        PopupAnswer popups(view());
        ASSERT_TRUE(shown->load(std::string("http://kids.example/open-window?") + c.opening));
        // Waits for both signals: several cases expect no size at all, and that can be judged only
        // when the window has its final properties and the page is complete.
        ASSERT_TRUE(runUntil([&] { return popups.readyToShow > 0 && popups.complete > 0; }));
        ASSERT_EQ(popups.requests.size(), 1u);
        EXPECT_EQ(popups.sizes, c.requests);
    }
}

TEST_F(EngineTest, WindowsOpenedInALoopReplaceOneAnother)
{
    PopupAnswer popups(view());

    ASSERT_TRUE(shown->load("http://kids.example/open-storm"));
    // The page fetches this after its loop, so all of its calls have been answered by then. The
    // limit is longer because 200 hidden browsers are created one after another.
    ASSERT_TRUE(engine->requestedWithin("http://kids.example/open-done", 60s));
    EXPECT_EQ(popups.requests.size(), 200u);
    ASSERT_TRUE(popups.hidden);
    ASSERT_TRUE(runUntil([&] { return popups.complete > 0; }));
    // The addresses run from 0 to 199, so the survivor must be the last. The earlier ones were
    // released when the next request came in.
    EXPECT_EQ(popups.hidden->currentAddress(), "http://kids.example/storm-popup?199");
}

TEST_F(EngineTest, PrintingShowsNoDialog)
{
    ASSERT_TRUE(shown->load("http://kids.example/"));
    // Counted after the page is shown and before printing, so a dialog would be the only
    // difference.
    const std::size_t windows = Gtk::Window::list_toplevels().size();
    view().print();
    runFor(1s);
    EXPECT_EQ(Gtk::Window::list_toplevels().size(), windows);
    EXPECT_EQ(view().currentAddress(), "http://kids.example/");
}

TEST_F(EngineTest, RedirectLoopEndsInAFailureWithEveryHopAsked)
{
    view().navigateTo("http://kids.example/loop-a");
    ASSERT_TRUE(runUntil([&] { return !events().failed.empty(); }));
    // False, because the engine gave up by itself; no policy is set that could have cancelled the
    // load.
    EXPECT_FALSE(events().failed.front().second);
    std::size_t hops = 0;
    for (const std::string& line : engine->requests()) {
        // Searching backwards from position zero can match only at the start, so this is a test
        // for the prefix. Both loop addresses count.
        hops += line.rfind("GET http://kids.example/loop-", 0) == 0 ? 1 : 0;
    }
    for (const NavigationRequest& r : events().navigations) {
        EXPECT_TRUE(r.mainFrame) << r.url;
    }
    EXPECT_GT(hops, 5u);
    // How many hops the engine follows is its own affair, so no fixed number is expected. What
    // must agree is the number of questions and the number of fetches.
    EXPECT_EQ(events().navigations.size(), hops) << "every hop was asked before it was fetched";
}

TEST_F(EngineTest, EveryOneOfManyFramesIsAsked)
{
    std::size_t asked = 0;
    events().policy = [&asked](const NavigationRequest& r) {
        // The prefix fits "/f0" to "/f299" but not the page itself, whose path starts with
        // "/many". The count goes up before the decision, so the refused frame is part of the 300.
        asked += r.url.rfind("http://kids.example/f", 0) == 0 ? 1 : 0;
        // An exact comparison, so "/f70" to "/f79" are not refused along with "/f7".
        return r.url == "http://kids.example/f7";
    };
    ASSERT_TRUE(shown->load("http://kids.example/many-frames"));
    ASSERT_TRUE(runUntil([&] { return asked == 300; })) << asked;
    // The frame appended last. When it has been fetched, a request for the eighth frame would very
    // likely be in the log as well.
    EXPECT_TRUE(engine->requestedWithin("http://kids.example/f299"));
    EXPECT_FALSE(engine->requested("http://kids.example/f7"));
}

TEST_F(EngineTest, MalformedAndHugeAddressesDoNoHarm)
{
    const std::string huge = "http://kids.example/" + std::string(100000, 'a');
    for (const std::string& address :
         {std::string("kids.example"), std::string(), std::string("http://"), std::string("http://[::1"),
          std::string("view-source:http://kids.example/"), huge}) {
        view().navigateTo(address);
        // Not every one of these addresses need lead to an event that could be awaited, so each
        // simply gets a little time.
        runFor(100ms);
    }
    // A normal load afterwards shows that the view still works and is not stuck on one of the
    // addresses above.
    ASSERT_TRUE(shown->load("http://kids.example/after-refused"));
    EXPECT_EQ(view().currentAddress(), "http://kids.example/after-refused");
    // Other schemes and very long addresses reach the navigation signal whole, where they can be refused.
    EXPECT_NE(events().find("view-source:http://kids.example/"), nullptr);
    EXPECT_NE(events().find(huge), nullptr);
}

TEST_F(EngineTest, SilentStaysAsSet)
{
    view().setSilent(false);
    EXPECT_FALSE(view().silent());
    view().setSilent(true);
    EXPECT_TRUE(view().silent());
}

// The engine drops a load asked for while the page of another site is being put in place (in a new web
// process); the view asks for it again once that page has arrived.
TEST_F(EngineTest, NavigationAskedForWhileAnotherSitesPageArrivesIsNotLost)
{
    int started = 0;
    // Listens to the engine directly and counts the loads it really began. The counter is a local
    // variable reached through a pointer, so the handler has to be removed before the test ends.
    const gulong handler =
        g_signal_connect(shown->engineView(), "load-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer count) {
                             if (event == WEBKIT_LOAD_STARTED) {
                                 ++*static_cast<int*>(count);
                             }
                         }),
                         &started);
    int round = 0;
    // The moment at which the engine drops a load is short and cannot be observed from here, so
    // several delays are tried, each with two foreign sites.
    for (const int delay : {0, 2, 3, 5, 8, 12}) {
        for (const char* otherSite : {"http://other.example/x", "http://stranger.example/y"}) {
            // The starting page. The other site's page of the round before may still be arriving and make the
            // engine give this load up; what is tested is the load asked for below.
            ASSERT_TRUE(shown->load("http://kids.example/") || shown->load("http://kids.example/"));
            const int before = started;
            view().navigateTo(otherSite);
            ASSERT_TRUE(runUntil([&] { return started > before; }));
            runFor(std::chrono::milliseconds(delay));

            // The running number makes the 12 addresses distinct, so a line in the log can only
            // come from this very round.
            const std::string address = "http://kids.example/after-refused?" + std::to_string(++round);
            const int finished = events().finished;
            view().navigateTo(address);
            // Both halves are needed: the request shows that the load was not lost, and the
            // finished page that it was not given up on the way.
            EXPECT_TRUE(
                runUntil([&] { return engine->requested(address) && events().finished > finished; }, 10s))
                << address << " asked for " << delay << " ms after " << otherSite << " began";
            EXPECT_NE(events().find(address), nullptr) << "asked before it was fetched";
        }
    }
    g_signal_handler_disconnect(shown->engineView(), handler);
}

// These need an engine of their own.

TEST(FreshEngine, PagesCannotCloseTheWindow)
{
    ShownView shown(engine->options("close"));
    int closeRequests = 0;
    // WebKit emits this signal when a script calls window.close. Counting it shows that the page
    // really asked, so the checks below do not pass merely because nothing happened.
    g_signal_connect(shown.engineView(), "close",
                     G_CALLBACK(+[](WebKitWebView*, gpointer count) { ++*static_cast<int*>(count); }),
                     &closeRequests);
    ASSERT_TRUE(shown.load("http://kids.example/close"));
    ASSERT_TRUE(engine->requestedWithin("http://kids.example/close-done"));
    ASSERT_TRUE(runUntil([&] { return closeRequests > 0; })) << "the page asked to close the window";
    runFor(300ms);
    EXPECT_EQ(shown.window.get_child(), &shown.view->widget());
    EXPECT_TRUE(shown.window.get_visible());
    EXPECT_EQ(shown.view->currentAddress(), "http://kids.example/close");

    // The view may be let go while its window still shows it; it stays quiet until the window lets go.
    shown.view.reset();
    runFor(200ms);
    EXPECT_NE(shown.window.get_child(), nullptr);
}

TEST(FreshEngine, CookiesSurviveARestart)
{
    {
        // Stands in a block of its own because the first view must be gone before the second one
        // starts on the same folders.
        ShownView first(engine->options("cookies"));
        // The cookie comes with a Max-Age of 3600 seconds. A cookie without a lifetime would end
        // with the session and could not show whether the view keeps cookies on disk.
        ASSERT_TRUE(first.load("http://kids.example/set-cookie"));
        EXPECT_EQ(first.evaluate("document.cookie"), std::optional<std::string>("kid=1"));
    }
    ShownView second(engine->options("cookies"));
    ASSERT_TRUE(second.load("http://kids.example/read-cookie"));
    // The page sends what document.cookie holds as the query, so the log shows the value the
    // second engine read back.
    EXPECT_TRUE(engine->requestedWithin("http://kids.example/cookie-result?kid=1"));
}

} // namespace
} // namespace zoobrix
