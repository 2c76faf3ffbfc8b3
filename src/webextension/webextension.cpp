// The extension that WebKit loads into each of its web processes. It refuses every request a page makes
// for a resource (pictures, scripts, style sheets, media, frames' resources, script requests) whose address
// the blacklist rule blocks, so that a blocked site shows nothing inside an allowed page either. The pages
// and frames themselves are judged by the navigation gate in the browser before they are requested.

#include "filter/blacklistsnapshot.h"
#include "platform/engine/extensionprotocol.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <webkit/webkit-web-process-extension.h>

namespace zoobrix {
namespace {

class SubresourceFilter
{
public:
    explicit SubresourceFilter(std::filesystem::path snapshot) : m_snapshot(std::move(snapshot))
    {
        m_snapshot.refresh();
    }

    static void onPageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer self)
    {
        g_signal_connect(page, "send-request", G_CALLBACK(&SubresourceFilter::onSendRequest), self);
    }

    static gboolean onMessage(WebKitWebProcessExtension*, WebKitUserMessage* message, gpointer self)
    {
        const char* name = webkit_user_message_get_name(message);
        if (name == nullptr || std::strcmp(name, webextension::snapshotChangedMessage) != 0) {
            return FALSE;
        }
        static_cast<SubresourceFilter*>(self)->m_snapshot.refresh();
        return TRUE;
    }

    // TRUE cancels the request.
    static gboolean onSendRequest(WebKitWebPage* page, WebKitURIRequest* request,
                                  WebKitURIResponse* redirectedResponse, gpointer self)
    {
        auto& filter = *static_cast<SubresourceFilter*>(self);
        const char* address = webkit_uri_request_get_uri(request);
        const char* pageAddress = webkit_web_page_get_uri(page);
        if (address == nullptr) {
            return FALSE;
        }
        // The page's own document (and each redirect hop on its way) was judged by the navigation gate
        // before it was requested. A new page is a good moment to make sure the snapshot is current.
        const char* redirectedFrom =
            redirectedResponse ? webkit_uri_response_get_uri(redirectedResponse) : nullptr;
        if (pageAddress != nullptr &&
            (std::strcmp(address, pageAddress) == 0 ||
             (redirectedFrom != nullptr && std::strcmp(redirectedFrom, pageAddress) == 0))) {
            filter.m_snapshot.refresh();
            return FALSE;
        }
        return filter.m_snapshot.refusesSubresource(address, pageAddress ? pageAddress : "") ? TRUE : FALSE;
    }

    static void destroy(gpointer self) { delete static_cast<SubresourceFilter*>(self); }

private:
    BlacklistSnapshot m_snapshot;
};

} // namespace
} // namespace zoobrix

extern "C" G_MODULE_EXPORT void
webkit_web_process_extension_initialize_with_user_data(WebKitWebProcessExtension* extension,
                                                       const GVariant* userData)
{
    std::filesystem::path snapshot;
    auto* data = const_cast<GVariant*>(userData);
    if (data != nullptr && g_variant_is_of_type(data, G_VARIANT_TYPE_BYTESTRING)) {
        gsize size = 0;
        const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(data, &size, 1));
        std::string path(bytes ? bytes : "", bytes ? size : 0);
        path = path.substr(0, path.find('\0'));
        snapshot = path;
    }
    // Without a snapshot the filter refuses nothing; the navigation gate still judges every page.
    auto* filter = new zoobrix::SubresourceFilter(std::move(snapshot));
    g_object_set_data_full(G_OBJECT(extension), "zoobrix-subresource-filter", filter,
                           &zoobrix::SubresourceFilter::destroy);
    g_signal_connect(extension, "page-created", G_CALLBACK(&zoobrix::SubresourceFilter::onPageCreated),
                     filter);
    g_signal_connect(extension, "user-message-received", G_CALLBACK(&zoobrix::SubresourceFilter::onMessage),
                     filter);
}
