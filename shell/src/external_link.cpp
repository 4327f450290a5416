#include "external_link.h"

#include <glib.h>

namespace vdz {
namespace {

Error refused(std::string_view why) {
    return Error{"adresse refusée : " + std::string(why)};
}

// Characters that have no business in an address typed into an interface: C0 and C1 controls, spaces (an
// address with a raw space is two arguments to some launchers), and the bidirectional overrides and isolates
// that make an address read differently from what it is.
bool forbidden_character(gunichar c) {
    if (c <= 0x20 || (c >= 0x7f && c <= 0xa0))
        return true;
    if (c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
        return true;
    return false;
}

} // namespace

Result<std::string> checked_external_link(std::string_view url) {
    if (url.empty())
        return refused("vide");
    if (url.size() > kMaxExternalLinkBytes)
        return refused("trop longue");
    const char* end = nullptr;
    if (!g_utf8_validate(url.data(), static_cast<gssize>(url.size()), &end))
        return refused("texte invalide");
    for (const char* p = url.data(); p < url.data() + url.size(); p = g_utf8_next_char(p))
        if (forbidden_character(g_utf8_get_char(p)))
            return refused("caractère interdit");

    const std::string text(url);
    GError* error = nullptr;
    GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, &error);
    if (parsed == nullptr) {
        g_clear_error(&error);
        return refused("illisible");
    }
    const char* scheme = g_uri_get_scheme(parsed);
    const char* host = g_uri_get_host(parsed);
    const char* user = g_uri_get_userinfo(parsed);
    const char* path = g_uri_get_path(parsed);
    std::string why;
    if (scheme != nullptr && g_ascii_strcasecmp(scheme, "https") == 0) {
        // A user part ("https://banque.fr@ailleurs.example/") is the classic way to dress one host as another.
        if (host == nullptr || host[0] == '\0')
            why = "hôte manquant";
        else if (user != nullptr)
            why = "partie utilisateur refusée";
    } else if (scheme != nullptr && g_ascii_strcasecmp(scheme, "mailto") == 0) {
        if (host != nullptr)
            why = "adresse de courrier mal formée";
        else if (path == nullptr || path[0] == '\0')
            why = "destinataire manquant";
    } else {
        why = "seules les adresses https: et mailto: s'ouvrent hors du logiciel";
    }
    g_uri_unref(parsed);
    if (!why.empty())
        return refused(why);
    return text;
}

} // namespace vdz
