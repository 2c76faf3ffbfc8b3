#include "platform/engine/engineguards.h"

#include "base/log.h"

namespace zoobrix::engine {

namespace {

gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer)
{
    // Alerts are swallowed, questions answered "no", prompts given no text. Leaving a page is always
    // allowed: a page cannot keep the child on it with a question.
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        break;
    }
    return TRUE;
}

gboolean onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer)
{
    webkit_permission_request_deny(request);
    return TRUE;
}

gboolean onQueryPermissionState(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer)
{
    webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
    return TRUE;
}

gboolean onAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer)
{
    webkit_authentication_request_cancel(request);
    return TRUE;
}

gboolean onFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer)
{
    webkit_file_chooser_request_cancel(request);
    return TRUE;
}

gboolean onColorChooser(WebKitWebView*, WebKitColorChooserRequest* request, gpointer)
{
    webkit_color_chooser_request_cancel(request);
    return TRUE;
}

gboolean onNotification(WebKitWebView*, WebKitNotification* notification, gpointer)
{
    webkit_notification_close(notification);
    return TRUE;
}

gboolean refuse(WebKitWebView*, gpointer)
{
    return TRUE;
}

gboolean refuseWith(WebKitWebView*, gpointer, gpointer)
{
    return TRUE;
}

gboolean refuseContextMenu(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*, gpointer)
{
    return TRUE;
}

} // namespace

std::string text(const char* value)
{
    return value != nullptr ? std::string(value) : std::string();
}

void guardAgainstPage(WebKitWebView* view)
{
    g_signal_connect(view, "script-dialog", G_CALLBACK(&onScriptDialog), nullptr);
    g_signal_connect(view, "permission-request", G_CALLBACK(&onPermissionRequest), nullptr);
    g_signal_connect(view, "query-permission-state", G_CALLBACK(&onQueryPermissionState), nullptr);
    g_signal_connect(view, "authenticate", G_CALLBACK(&onAuthenticate), nullptr);
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(&onFileChooser), nullptr);
    g_signal_connect(view, "run-color-chooser", G_CALLBACK(&onColorChooser), nullptr);
    g_signal_connect(view, "show-notification", G_CALLBACK(&onNotification), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(&refuseContextMenu), nullptr);
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(&refuse), nullptr);
    g_signal_connect(view, "print", G_CALLBACK(&refuseWith), nullptr);
    // "close" (window.close()) is not connected: the engine itself closes nothing, only its host does.
}

namespace {

// A response with an HTTP status outside 2xx is a server's (or a proxy's) refusal, not a file: a proxy
// that will not tunnel to an https site answers the page's request with an empty 405 of type
// "application/octet-stream".
bool isHttpError(WebKitURIResponse* response)
{
    const guint status = response != nullptr ? webkit_uri_response_get_status_code(response) : 0;
    return status != 0 && (status < 200 || status > 299);
}

bool wouldDownload(WebKitResponsePolicyDecision* decision)
{
    bool attachment = false;
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    if (SoupMessageHeaders* headers =
            response != nullptr ? webkit_uri_response_get_http_headers(response) : nullptr) {
        const char* disposition = soup_message_headers_get_one(headers, "Content-Disposition");
        attachment = disposition != nullptr && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
    }
    return attachment || !webkit_response_policy_decision_is_mime_type_supported(decision);
}

std::optional<std::string> responseAddress(WebKitResponsePolicyDecision* decision)
{
    if (WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision)) {
        if (const char* uri = webkit_uri_response_get_uri(response); uri != nullptr && *uri != '\0') {
            return std::string(uri);
        }
    }
    if (WebKitURIRequest* request = webkit_response_policy_decision_get_request(decision)) {
        if (const char* uri = webkit_uri_request_get_uri(request); uri != nullptr && *uri != '\0') {
            return std::string(uri);
        }
    }
    return std::nullopt;
}

} // namespace

ResponseVerdict decideResponse(WebKitPolicyDecision* decision,
                               const std::function<void(const std::optional<std::string>& address)>& report)
{
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!wouldDownload(response)) {
        webkit_policy_decision_use(decision);
        return ResponseVerdict::shown;
    }
    webkit_policy_decision_ignore(decision);
    // The view would show a refusal that it cannot show as an empty page: it is the load's failure.
    if (isHttpError(webkit_response_policy_decision_get_response(response))) {
        return ResponseVerdict::refusal;
    }
    const std::optional<std::string> address = responseAddress(response);
    try {
        report(address);
    } catch (...) {
        // The download stays refused.
        logHandlerFailure("a download report");
    }
    return ResponseVerdict::download;
}

} // namespace zoobrix::engine
