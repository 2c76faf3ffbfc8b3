#pragma once

#include <functional>
#include <optional>
#include <string>
#include <webkit/webkit.h>

namespace zoobrix::test {

// Runs script in the page of view and returns its result as text (nullopt when it failed). wait runs the
// main loop until the condition it is given holds.
inline std::optional<std::string>
evaluateScript(WebKitWebView* view, const std::string& script,
               const std::function<void(const std::function<bool()>&)>& wait)
{
    struct Result
    {
        bool done = false;
        std::optional<std::string> value;
    } result;
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            auto* r = static_cast<Result*>(data);
            GError* error = nullptr;
            if (JSCValue* value =
                    webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error)) {
                char* text = jsc_value_to_string(value);
                r->value = text;
                g_free(text);
                g_object_unref(value);
            } else {
                g_error_free(error);
            }
            r->done = true;
        },
        &result);
    wait([&] { return result.done; });
    return result.value;
}

} // namespace zoobrix::test
