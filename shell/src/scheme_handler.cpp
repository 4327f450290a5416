/*
 * Serves the interface's embedded files over the custom scheme. on_scheme_request parses the
 * requested address, respond_to picks and unpacks the asset, and the result is wrapped as a WebKit
 * response carrying the content security policy and nosniff. register_app_scheme keeps the table
 * and policy in a SchemeData that WebKit's destroy callback frees, and marks the scheme secure and
 * CORS-enabled.
 */
#include "scheme_handler.h"

#include "glib_ptr.h"

#include <libsoup/soup.h>

namespace vdz {

AssetResponse respond_to(std::span<const Asset> table, std::string_view host, std::string_view path) {
    AssetResponse response;
    // Only the exact path on our host: no index fallback, no directory listing, no path normalisation that a
    // crafted "../" could use to reach anything but the table.
    const Asset* asset = host == kAppHost ? find_asset(table, path) : nullptr;
    if (asset != nullptr) {
        auto bytes = decompress_asset(*asset);
        if (bytes) {
            response.status = 200;
            response.mime = asset->mime;
            response.body = std::move(bytes).value();
            return response;
        }
        response.status = 500;
        const std::string text = bytes.error();
        response.body.assign(text.begin(), text.end());
        return response;
    }
    // A foreign host or an unknown path ends here; status and mime keep AssetResponse's defaults,
    // since this function does not set them.
    const std::string text = "404 : " + std::string(path);
    response.body.assign(text.begin(), text.end());
    return response;
}

namespace {

struct SchemeData {
    std::span<const Asset> table;
    std::string policy;
};

void on_scheme_request(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto* data = static_cast<const SchemeData*>(user_data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    // An address that fails to parse gives an empty host and path, which go to respond_to like any
    // other request.
    std::string host = parsed && g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    std::string path = parsed ? g_uri_get_path(parsed) : "";
    if (parsed)
        g_uri_unref(parsed);

    AssetResponse r = respond_to(data->table, host, path);
    // The body vector moves to the heap so GBytes can wrap its bytes without a copy. The free
    // function deletes the vector when the last reference to the bytes goes, after the stream is
    // done with them.
    auto* bytes = new std::vector<std::uint8_t>(std::move(r.body));
    GBytes* gbytes = g_bytes_new_with_free_func(
        bytes->data(), bytes->size(), [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
        bytes);
    const gsize size = g_bytes_get_size(gbytes);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(gbytes));
    // The memory stream holds its own reference to the bytes, so this one can be dropped at once.
    g_bytes_unref(gbytes);

    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_status(
        response.get(), static_cast<guint>(r.status),
        r.status == 200 ? "OK" : (r.status == 404 ? "Not Found" : "Internal Error"));
    webkit_uri_scheme_response_set_content_type(response.get(), r.mime.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", data->policy.c_str());
    soup_message_headers_append(headers, "Content-Type", r.mime.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

void register_app_scheme(WebKitWebContext* context, std::span<const Asset> table, std::string policy) {
    auto* data = new SchemeData{table, std::move(policy)};
    webkit_web_context_register_uri_scheme(context, kScheme, on_scheme_request, data,
                                           [](gpointer p) { delete static_cast<SchemeData*>(p); });
    // Secure so the page gets Web Crypto and storage as on https; CORS-enabled so module scripts load.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

} // namespace vdz
