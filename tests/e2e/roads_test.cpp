// The roads by which the engine sends requests besides the pages (judged by the navigation gate) and their
// resources (judged by the web-process extension): sockets, workers, beacons, pings, event streams,
// security-policy reports. Each road is tried from a page of an allowed site, first to the blacklisted
// host, then to an allowed one; the test server's log tells which of the two left the browser.

#include "glimmerwicktest.h"
#include "kidssite.h"

#include <ostream>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view blacklistedHost = "bad.example";
constexpr std::string_view allowedHost = "ok.example";

// One road: a kind of request made from one place.
struct Road
{
    const char* name;
    // Where the request is made: "page" (the page itself), "frame" (a page of another allowed site inside
    // the page), "blank-frame" (the page's script through the window of an empty frame it made),
    // "worker", "shared-worker", "service-worker" (a worker the page started; the last one registered by a
    // page on http://localhost, a secure place for the engine).
    const char* from;
    // "fetch", "ws", "wss", "beacon" (navigator.sendBeacon), "ping" (a link with a ping attribute,
    // clicked), "eventsource", "report" (the report of a frame that breaks its security policy).
    const char* kind;
    // What the script sees when the request reaches the server ("message": a socket or an event stream
    // delivered the server's message; "answered": a fetch was answered); null when the script sees
    // nothing that tells, and only the server's log does.
    const char* works;
};

void PrintTo(const Road& road, std::ostream* out)
{
    *out << road.name;
}

// The page that tries a road, on the site that it is tried from.
std::string roadPage(const Road& road)
{
    const char* site =
        std::string_view(road.from) == "service-worker" ? "http://localhost" : "http://kids.example";
    return std::string(site) + "/roads?from=" + road.from + "&road=" + road.name + "&kind=" + road.kind;
}

// The script of every road page and worker: one attempt of a request, with what the script saw of it.
constexpr const char* attemptScript = R"(
function roadAddress(kind, host, road) {
  return (kind === 'ws' || kind === 'wss' ? kind : 'http') + '://' + host + '/roads/' + road;
}
// Resolves to what the script saw: "message", "answered", "error", "closed", "sent" (handed to the
// browser, which tells no more), "thrown", or "timeout" when nothing came in time.
function attempt(kind, address, scope) {
  scope = scope || self;
  var outcome = new Promise(function (resolve) {
    if (kind === 'ws' || kind === 'wss') {
      var socket = new scope.WebSocket(address);
      socket.onmessage = function () { resolve('message'); socket.close(); };
      socket.onerror = function () { resolve('error'); };
      socket.onclose = function () { resolve('closed'); };
    } else if (kind === 'fetch') {
      scope.fetch(address, {mode: 'no-cors', cache: 'no-store'})
        .then(function () { resolve('answered'); }, function () { resolve('error'); });
    } else if (kind === 'eventsource') {
      var source = new scope.EventSource(address);
      source.onmessage = function () { resolve('message'); source.close(); };
      source.onerror = function () { resolve('error'); source.close(); };
    } else if (kind === 'beacon') {
      resolve(scope.navigator.sendBeacon(address, 'road') ? 'sent' : 'refused');
    } else if (kind === 'ping') {
      var link = scope.document.createElement('a');
      link.href = '#pinged';
      link.ping = address;
      link.textContent = 'ping';
      scope.document.body.appendChild(link);
      link.click();
      link.remove();
      resolve('sent');
    } else if (kind === 'report') {
      // A frame whose picture breaks its own security policy, which names address for its report (the
      // frame's path names the host by its first label only: the frame itself reaches no other host).
      var frame = scope.document.createElement('iframe');
      frame.onload = function () { resolve('sent'); };
      frame.src = new URL(address).pathname + '/violation-' + new URL(address).hostname.split('.')[0];
      scope.document.body.appendChild(frame);
    } else {
      resolve('unknown-kind');
    }
  }).then(null, function () { return 'thrown'; });
  var late = new Promise(function (resolve) { setTimeout(function () { resolve('timeout'); }, 20000); });
  return Promise.race([outcome, late]);
}
)";

// Every worker runs this: it makes the attempts it is asked for and answers with their outcome.
constexpr const char* workerScript = R"(
importScripts('/roads/attempt.js');
function serve(port) {
  port.onmessage = function (event) {
    attempt(event.data.kind, event.data.address).then(function (outcome) { port.postMessage(outcome); });
  };
}
if (typeof SharedWorkerGlobalScope !== 'undefined' && self instanceof SharedWorkerGlobalScope) {
  self.onconnect = function (event) { serve(event.ports[0]); };
} else if (typeof ServiceWorkerGlobalScope !== 'undefined' && self instanceof ServiceWorkerGlobalScope) {
  self.oninstall = function () { self.skipWaiting(); };
  self.onmessage = function (event) {
    event.waitUntil(attempt(event.data.kind, event.data.address).then(function (outcome) {
      event.source.postMessage(outcome);
    }));
  };
} else {
  serve(self);
}
)";

// The road page: it tries the road to the blacklisted host, then (whatever came of that) to the allowed
// one, and reports "beacon/done-<road>?bad=<outcome>&ok=<outcome>" (or "?error=..." when the place the
// road starts from could not be made).
constexpr const char* roadPageHtml = R"(<!DOCTYPE html><html><head><meta charset=utf-8><title>road</title>
<script src='/roads/attempt.js'></script></head><body><script>
var query = new URLSearchParams(location.search);
var from = query.get('from'), road = query.get('road'), kind = query.get('kind');
function report(what) {
  return fetch('http://kids.example/beacon/' + what, {mode: 'no-cors', cache: 'no-store'}).catch(function () {});
}
// A function that makes one attempt from the place the road starts from.
function place() {
  if (from === 'page') {
    return Promise.resolve(function (address) { return attempt(kind, address, window); });
  }
  if (from === 'blank-frame') {
    var frame = document.createElement('iframe');
    document.body.appendChild(frame);
    return Promise.resolve(function (address) { return attempt(kind, address, frame.contentWindow); });
  }
  var port;
  if (from === 'worker') {
    port = new Worker('/roads/worker.js');
  } else if (from === 'shared-worker') {
    port = new SharedWorker('/roads/worker.js').port;
  }
  var ready = Promise.resolve(port);
  if (from === 'service-worker') {
    // The page is not in the worker's scope ("/roads/"): serviceWorker.ready would never come.
    ready = navigator.serviceWorker.register('/roads/worker.js').then(function (registration) {
      var worker = registration.installing || registration.waiting || registration.active;
      return new Promise(function (resolve) {
        if (worker.state === 'activated') {
          resolve(worker);
        }
        worker.onstatechange = function () {
          if (worker.state === 'activated') {
            resolve(worker);
          }
        };
      });
    }).then(function (worker) {
      return {
        postMessage: function (message) { worker.postMessage(message); },
        set onmessage(handler) { navigator.serviceWorker.onmessage = handler; }
      };
    });
  }
  return ready.then(function (port) {
    if (!port) {
      throw new Error('no place ' + from);
    }
    return function (address) {
      return new Promise(function (resolve) {
        port.onmessage = function (event) { resolve(event.data); };
        port.postMessage({kind: kind, address: address});
      });
    };
  });
}
if (from === 'frame') {
  var inner = document.createElement('iframe');
  inner.src = 'http://frames.example/roads?from=page&road=' + road + '&kind=' + kind;
  document.body.appendChild(inner);
} else {
  var outcomes = {};
  place().then(function (tryRoad) {
    return tryRoad(roadAddress(kind, 'bad.example', road)).then(function (outcome) {
      outcomes.bad = outcome;
      return tryRoad(roadAddress(kind, 'ok.example', road));
    }).then(function (outcome) {
      report('done-' + road + '?bad=' + outcomes.bad + '&ok=' + outcome);
    });
  }).catch(function (error) {
    report('done-' + road + '?error=' + encodeURIComponent(String(error)));
  });
}
</script></body></html>)";

// Not in the table, because the engine never requests them in this program, from any host: <link
// rel=prefetch> (the engine's prefetching is off) and <link rel=icon> (the program keeps no site icons).
const Road roads[] = {
    // Judged by the extension: the yardstick for the others.
    {"PageFetch", "page", "fetch", "answered"},
    {"PageWebSocket", "page", "ws", "message"},
    {"PageSecureWebSocket", "page", "wss", nullptr},
    {"FrameWebSocket", "frame", "ws", "message"},
    {"BlankFrameWebSocket", "blank-frame", "ws", "message"},
    {"DedicatedWorkerWebSocket", "worker", "ws", "message"},
    {"DedicatedWorkerFetch", "worker", "fetch", "answered"},
    {"SharedWorkerWebSocket", "shared-worker", "ws", "message"},
    {"SharedWorkerFetch", "shared-worker", "fetch", "answered"},
    {"ServiceWorkerWebSocket", "service-worker", "ws", "message"},
    {"ServiceWorkerFetch", "service-worker", "fetch", "answered"},
    {"Beacon", "page", "beacon", nullptr},
    {"Ping", "page", "ping", nullptr},
    {"EventSource", "page", "eventsource", "message"},
    {"SecurityPolicyReport", "page", "report", nullptr},
};

struct Mode
{
    const char* name;
    GlimmerwickTest::Rules rules;
    bool blocks;
};

void PrintTo(const Mode& mode, std::ostream* out)
{
    *out << mode.name;
}

const Mode modes[] = {
    {"BlacklistOn", {.whitelist = false, .blacklist = true, .blockDocuments = true}, true},
    {"EveryRuleOff", {.whitelist = false, .blacklist = false, .blockDocuments = false}, false},
};

std::string lines(const std::vector<std::string>& requests)
{
    std::string text;
    for (const std::string& request : requests) {
        text += "\n  " + request;
    }
    return text;
}

// The value of name in the query of a report ("...?bad=error&ok=message").
std::string reported(const std::string& report, const std::string& name)
{
    const std::size_t query = report.find('?');
    if (query == std::string::npos) {
        return {};
    }
    const std::string text = "&" + report.substr(query + 1) + "&";
    const std::size_t start = text.find("&" + name + "=");
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t value = start + name.size() + 2;
    return text.substr(value, text.find('&', value) - value);
}

class RoadTest : public GlimmerwickTest, public ::testing::WithParamInterface<std::tuple<Road, Mode>>
{
protected:
    const Road& road() const { return std::get<0>(GetParam()); }
    bool blocks() const { return std::get<1>(GetParam()).blocks; }

    SiteMap site() const override
    {
        const auto answer = [](std::string type, std::string body,
                               std::vector<std::pair<std::string, std::string>> headers = {}) {
            return SitePage{.status = 200,
                            .type = std::move(type),
                            .body = std::move(body),
                            .headers = std::move(headers)};
        };
        SiteMap pages = KidsSite::pages();
        for (const char* origin : {"http://kids.example", "http://frames.example", "http://localhost"}) {
            const std::string base = std::string(origin) + "/roads";
            pages[base] = answer("text/html; charset=utf-8", roadPageHtml);
            pages[base + "/attempt.js"] = answer("text/javascript", attemptScript);
            pages[base + "/worker.js"] = answer("text/javascript", workerScript);
        }
        // What the roads reach, readable from any site so that the script sees the answer: an event stream
        // of one message, or a short text.
        for (const Road& each : roads) {
            const std::string kind = each.kind;
            for (const std::string_view host : {blacklistedHost, allowedHost}) {
                const std::string address = "http://" + std::string(host) + "/roads/" + each.name;
                pages[address] = kind == "eventsource"
                                     ? answer("text/event-stream", "retry: 60000\ndata: hello\n\n",
                                              {{"Access-Control-Allow-Origin", "*"}})
                                     : answer("text/plain", "hello", {{"Access-Control-Allow-Origin", "*"}});
                // A report's frame: its picture breaks the policy that names address for the report.
                if (kind == "report") {
                    const std::string frame = "http://kids.example/roads/" + std::string(each.name) +
                                              "/violation-" + std::string(host.substr(0, host.find('.')));
                    pages[frame] =
                        answer("text/html; charset=utf-8", "<!DOCTYPE html><img src='/roads/picture.png'>",
                               {{"Content-Security-Policy", "img-src 'none'; report-uri " + address}});
                }
            }
        }
        return pages;
    }

    // The requests of this road that reached host. A secure socket's tunnel names only the host; every
    // other request names its address, in whatever form it came through the proxy ("GET
    // ws://ok.example/roads/PageWebSocket"; through a tunnel, "GET http://ok.example/roads/...").
    std::size_t reached(std::string_view host)
    {
        const std::string wanted = std::string_view(road().kind) == "wss"
                                       ? "CONNECT " + std::string(host) + ":443"
                                       : "://" + std::string(host) + "/roads/" + road().name;
        std::size_t found = 0;
        for (const std::string& line : server().requests()) {
            found += line.ends_with(wanted) ? 1 : 0;
        }
        return found;
    }
    [[nodiscard]] bool waitUntilReached(std::string_view host)
    {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (reached(host) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    void SetUp() override
    {
        GlimmerwickTest::SetUp();
        if (!HasFatalFailure()) {
            startProgram(std::get<1>(GetParam()).rules,
                         {.whitelist = {}, .blacklist = {"http://bad.example"}});
        }
    }
};

TEST_P(RoadTest, ReachesTheAllowedHostNeverTheBlacklistedOne)
{
    ASSERT_TRUE(typeAddress(roadPage(road())) && pressKey("Return"));
    // The page tries the blacklisted host first, the allowed one once that attempt has ended (or was given
    // up after 20 seconds), and then reports.
    const std::string done = KidsSite::beacon("done-" + std::string(road().name) + "?");
    ASSERT_TRUE(waitFor(done + "*", 1, 120s)) << "the page never finished the road";
    const std::string report = requestsContaining(done).front();
    ASSERT_EQ(reported(report, "error"), "") << report;

    // The road works: the allowed host is reached (a beacon or a ping may still be on its way) and, where
    // the script can tell, it answered.
    ASSERT_TRUE(waitUntilReached(allowedHost)) << "report: " << report;
    if (road().works != nullptr) {
        EXPECT_EQ(reported(report, "ok"), road().works) << report;
    }
    if (blocks()) {
        // It was tried before the allowed host (where the script can tell, that attempt had ended first):
        // had its request left the browser, it would have arrived by now.
        EXPECT_TRUE(requestsContaining(blacklistedHost).empty())
            << "report: " << report << lines(requestsContaining(blacklistedHost));
    } else {
        EXPECT_TRUE(waitUntilReached(blacklistedHost)) << "report: " << report;
        if (road().works != nullptr) {
            EXPECT_EQ(reported(report, "bad"), road().works) << report;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadTest,
                         ::testing::Combine(::testing::ValuesIn(roads), ::testing::ValuesIn(modes)),
                         [](const ::testing::TestParamInfo<std::tuple<Road, Mode>>& param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::get<1>(param.param).name;
                         });

} // namespace
} // namespace zoobrix::test
