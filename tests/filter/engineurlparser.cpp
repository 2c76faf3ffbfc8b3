/*
 * Parses addresses with the web engine's own URL class by running a script in a blank WebKitGTK
 * page. The constructor loads that page and turns the main loop until a signal handler sets a flag
 * in Engine. parse() then sends the inputs as one JSON string, waits in the same way for the
 * script's answer, and turns each element of the returned array into an EngineUrl or an empty
 * optional. Both waits run the default main context, so its other sources are dispatched
 * meanwhile. A web process that ends stays marked in Engine, so later parse() calls throw too.
 */
#include "engineurlparser.h"

#include "base/glibptr.h"

#include <functional>
#include <gtk/gtk.h>
#include <stdexcept>
#include <webkit/webkit.h>

namespace zoobrix::test {

namespace {

// Runs the main loop until done() holds or limit has passed, waiting in the loop's poll in between.
bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    bool expired = false;
    const guint timer = g_timeout_add_seconds(
        static_cast<guint>(limit.count()),
        [](gpointer data) {
            *static_cast<bool*>(data) = true;
            return G_SOURCE_REMOVE;
        },
        &expired);
    // The iteration blocks until some source is ready. The timer is such a source, so the loop
    // wakes at the limit even when the engine sends nothing.
    while (!done() && !expired) {
        g_main_context_iteration(nullptr, TRUE);
    }
    // After firing, the timer has removed itself, and its id must not be removed again. If it has
    // not fired it must go now, because it holds a pointer to the local flag.
    if (!expired) {
        g_source_remove(timer);
    }
    // Asked once more, so a result that arrives in the same iteration as the timeout still counts.
    return done();
}

// The inputs as one JSON array. A NUL or any other control character is written as an escape, so the
// text itself holds no NUL and stays valid UTF-8.
std::string jsonArray(const std::vector<std::string>& inputs)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string json = "[";
    for (const std::string& input : inputs) {
        // An element is already there once the text is longer than "[", since even an empty input
        // adds two quotes.
        if (json.size() > 1) {
            json += ',';
        }
        json += '"';
        for (const char c : input) {
            // Where char is signed, UTF-8 bytes from 0x80 up would be negative and taken for
            // control characters.
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                json += '\\';
                json += c;
            } else if (u < 0x20) {
                json += "\\u00";
                json += digits[u >> 4];
                json += digits[u & 0x0F];
            } else {
                json += c;
            }
        }
        json += '"';
    }
    json += ']';
    return json;
}

std::string textOf(JSCValue* value)
{
    const GCharPtr text(jsc_value_to_string(value));
    // A std::string must not be built from a null pointer, so a failed conversion gives an empty
    // text.
    return text ? std::string(text.get()) : std::string();
}

// Each input is parsed on its own; one that throws gives null.
constexpr const char* parseBatchScript = R"js(
const inputs = JSON.parse(batch);
return inputs.map((text) => {
    let url;
    try {
        url = new URL(text);
    } catch (e) {
        return null;
    }
    return [url.protocol, url.hostname, url.port, url.pathname, url.search, url.hash];
});
)js";

} // namespace

// The window holds the view as its child, so view is a borrowed pointer that ends with the window.
// The three flags are set by signal handlers, which get this as their data; the object must
// therefore stay at one address, and copying is deleted.
struct EngineUrlParser::Engine
{
    GObjectPtr<WebKitNetworkSession> session{webkit_network_session_new_ephemeral()};
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    bool loaded = false;
    bool loadFailed = false;
    bool terminated = false;

    Engine()
    {
        // The session can be set only while the view is being constructed, hence g_object_new with
        // the property.
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session.get(), nullptr));
        window = GTK_WINDOW(gtk_window_new());
        gtk_window_set_child(window, GTK_WIDGET(view));
        g_signal_connect(view, "load-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                             // The signal also comes for earlier stages of a load. A failed load
                             // reaches this stage too, after "load-failed", so loaded alone does
                             // not mean success.
                             if (event == WEBKIT_LOAD_FINISHED) {
                                 static_cast<Engine*>(data)->loaded = true;
                             }
                         }),
                         this);
        g_signal_connect(view, "load-failed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer data) {
                             static_cast<Engine*>(data)->loadFailed = true;
                             return FALSE;
                         }),
                         this);
        g_signal_connect(view, "web-process-terminated",
                         G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                             static_cast<Engine*>(data)->terminated = true;
                         }),
                         this);
    }

    ~Engine()
    {
        // The handlers hold a raw pointer to this object. They go first, so that nothing emitted
        // while the window is torn down can reach it.
        g_signal_handlers_disconnect_by_data(view, this);
        gtk_window_destroy(window);
    }

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
};

EngineUrlParser::EngineUrlParser(std::chrono::seconds limit) : m_engine(std::make_unique<Engine>())
{
    webkit_web_view_load_html(m_engine->view, "<!DOCTYPE html><title>addresses</title>", nullptr);
    Engine& engine = *m_engine;
    // A web process that ends stops the wait early. A failed load needs no term in the wait, as
    // the finished event follows it.
    if (!runUntil([&engine] { return engine.loaded || engine.terminated; }, limit) || engine.loadFailed ||
        engine.terminated) {
        throw std::runtime_error("the engine did not load its blank page");
    }
}

// Defined here because unique_ptr needs the complete Engine type to delete it.
EngineUrlParser::~EngineUrlParser() = default;

std::vector<std::optional<EngineUrl>> EngineUrlParser::parse(const std::vector<std::string>& inputs,
                                                             std::chrono::seconds limit)
{
    // The call's state lives on the heap and belongs to the callback as well: when the engine does not
    // answer in time, the callback may still come later and must not reach a frame that is gone.
    struct Call
    {
        bool done = false;
        GObjectPtr<JSCValue> value;
        std::string error;
    };
    const auto call = std::make_shared<Call>();

    const std::string json = jsonArray(inputs);
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
    // The key becomes the name of the script function's parameter, which the script reads as
    // batch.
    g_variant_builder_add(&arguments, "{sv}", "batch", g_variant_new_string(json.c_str()));
    webkit_web_view_call_async_javascript_function(
        m_engine->view, parseBatchScript, -1, g_variant_builder_end(&arguments), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes over the heap-allocated shared_ptr, so the callback's share of the call is
            // released when it returns.
            const std::unique_ptr<std::shared_ptr<Call>> owner(static_cast<std::shared_ptr<Call>*>(data));
            Call& c = **owner;
            GErrorPtr error;
            c.value.reset(webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                                result, outPtr(error)));
            if (error) {
                c.error = messageOf(error);
            }
            c.done = true;
        },
        new std::shared_ptr<Call>(call));
    Engine& engine = *m_engine;
    if (!runUntil([&] { return call->done || engine.terminated; }, limit)) {
        throw std::runtime_error("the engine did not answer in time");
    }
    // Tested before the answer, since the end of the process also ends the wait with no value set.
    if (engine.terminated) {
        throw std::runtime_error("the engine's web process ended");
    }
    if (!call->value || !jsc_value_is_array(call->value.get())) {
        throw std::runtime_error("the engine's script failed: " + call->error);
    }

    std::vector<std::optional<EngineUrl>> answers;
    answers.reserve(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const GObjectPtr<JSCValue> item(
            jsc_value_object_get_property_at_index(call->value.get(), static_cast<guint>(i)));
        // The script maps the inputs in order, so element i belongs to input i, and a null there
        // means that new URL() threw.
        if (!item || jsc_value_is_null(item.get())) {
            answers.emplace_back();
            continue;
        }
        const auto field = [&item](guint index) {
            const GObjectPtr<JSCValue> value(jsc_value_object_get_property_at_index(item.get(), index));
            return textOf(value.get());
        };
        // The indexes follow the order of the script's array, which must match the order of
        // EngineUrl's members.
        answers.push_back(EngineUrl{field(0), field(1), field(2), field(3), field(4), field(5)});
    }
    return answers;
}

} // namespace zoobrix::test
