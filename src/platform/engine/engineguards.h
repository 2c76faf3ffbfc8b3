#pragma once

#include <functional>
#include <optional>
#include <string>
#include <webkit/webkit.h>

namespace zoobrix::engine {

// What a page may not do to a child's screen, for every view of the engine: no dialogs, no context
// menu, no notifications, no fullscreen, no printing of its own, every permission denied, every log-in
// and chooser refused. Every handler answers without showing anything.
void guardAgainstPage(WebKitWebView* view);

// What became of a response.
enum class ResponseVerdict
{
    shown,    // the view shows it
    download, // a file: refused and reported
    refusal,  // the server's or a proxy's refusal (an HTTP error) that the view cannot show: ignored, the
              // load fails; never a download
};

// A response decision: what the view can show is taken; a response it cannot show, or one the server
// sends as an attachment, would start a download: it is refused, and the address of what it would have
// downloaded (the response's own, else the request's; nullopt when neither is known) goes to report. An HTTP
// error is never a download.
ResponseVerdict decideResponse(WebKitPolicyDecision* decision,
                               const std::function<void(const std::optional<std::string>& address)>& report);

std::string text(const char* value);

} // namespace zoobrix::engine
