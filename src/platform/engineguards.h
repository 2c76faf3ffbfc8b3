#pragma once

#include <optional>
#include <string>
#include <webkit/webkit.h>

namespace zoobrix::engine {

// What a page may not do to a child's screen, for every view of the engine: no dialogs, no context
// menu, no notifications, no fullscreen, no printing of its own, every permission denied, every log-in
// and chooser refused. Every handler answers without showing anything.
void guardAgainstPage(WebKitWebView* view);

// A response the view cannot show, or one the server sends as an attachment: taking it would start a
// download.
bool responseIsDownload(WebKitResponsePolicyDecision* decision);

// The address of what the response would download: the response's own, else the request's.
std::optional<std::string> responseAddress(WebKitResponsePolicyDecision* decision);

std::string text(const char* value);

} // namespace zoobrix::engine
