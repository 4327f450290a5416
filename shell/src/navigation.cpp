/*
 * Classifies window navigations: an exact interface address is allowed, a blob: or data: address
 * becomes a download, and every other address is refused.
 */
#include "navigation.h"

#include "scheme_handler.h"

#include <glib.h>
#include <string>

namespace vdz {

bool is_interface_address(std::string_view uri) {
    const std::string text(uri);
    // A NUL would end the C string that g_uri_parse reads, so only the part before it would be
    // checked; such an address is refused outright.
    if (text.find('\0') != std::string::npos)
        return false;
    GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (parsed == nullptr)
        return false;
    const char* scheme = g_uri_get_scheme(parsed);
    const char* host = g_uri_get_host(parsed);
    const char* path = g_uri_get_path(parsed);
    // No user part and no port: "vididezida://app@elsewhere/" or "vididezida://app:1/" are not the interface.
    const bool ok = g_strcmp0(scheme, kScheme) == 0 && g_strcmp0(host, kAppHost) == 0 &&
                    g_uri_get_userinfo(parsed) == nullptr && g_uri_get_port(parsed) == -1 && path != nullptr &&
                    path[0] == '/';
    g_uri_unref(parsed);
    return ok;
}

Navigation decide_navigation(std::string_view uri) {
    if (is_interface_address(uri))
        return Navigation::Allow;
    // The prefix test is case-sensitive, so "BLOB:…" falls through to Refuse.
    if (uri.substr(0, 5) == "blob:" || uri.substr(0, 5) == "data:")
        return Navigation::Download;
    return Navigation::Refuse;
}

} // namespace vdz
