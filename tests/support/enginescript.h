#pragma once

#include "base/glibptr.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <webkit/webkit.h>

namespace zoobrix::test {

// Runs script in the page of view and returns its result as text (nullopt when it failed or gave no answer
// before wait gave up). wait runs the main loop until the condition it is given holds. An answer that comes
// after that is dropped.
inline std::optional<std::string>
evaluateScript(WebKitWebView* view, const std::string& script,
               const std::function<void(const std::function<bool()>&)>& wait)
{
    struct Result
    {
        bool done = false;
        std::optional<std::string> value;
    };
    // Shared with the answer's callback, which may come after this call has returned.
    auto result = std::make_shared<Result>();
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            const std::unique_ptr<std::shared_ptr<Result>> r(static_cast<std::shared_ptr<Result>*>(data));
            GErrorPtr error;
            const GObjectPtr<JSCValue> value(
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, outPtr(error)));
            if (value) {
                (*r)->value = GCharPtr(jsc_value_to_string(value.get())).get();
            }
            (*r)->done = true;
        },
        new std::shared_ptr<Result>(result));
    wait([&] { return result->done; });
    return result->done ? result->value : std::nullopt;
}

} // namespace zoobrix::test
