/*
 * Checks that a verified trusted comment matches the release the manifest describes.
 * parse_trusted_comment pulls the version: and file: fields out of the comment. package_file_name
 * derives the file name the manifest's url points to. check_signed_release compares both and then
 * demands that the signed version be strictly newer than the running one.
 */
#include "updater/signed_release.h"

#include "updater/version.h"

#include <glib.h>
#include <vector>

namespace vdz {

Result<SignedRelease> parse_trusted_comment(std::string_view comment) {
    SignedRelease found;
    bool has_version = false, has_file = false;
    std::size_t start = 0;
    // Splits at every tab or space, so "a\t\tb" yields an empty field between them, which matches
    // neither key; fields with other prefixes, such as timestamp:, are skipped.
    while (start <= comment.size()) {
        std::size_t end = comment.find_first_of("\t ", start);
        if (end == std::string_view::npos)
            end = comment.size();
        const auto field = comment.substr(start, end - start);
        start = end + 1;
        // Prefix match: "version:1.2.0" stores "1.2.0"; a second version: field anywhere is an
        // error even when its value is the same.
        auto take = [&](std::string_view key, bool& seen, std::string& into) -> Status {
            if (field.substr(0, key.size()) != key)
                return ok_status();
            if (seen)
                return Error{"signature : commentaire de confiance ambigu (« " + std::string(key) + " » répété)"};
            seen = true;
            into = std::string(field.substr(key.size()));
            return ok_status();
        };
        if (auto s = take("version:", has_version, found.version); !s)
            return Error{s.error()};
        if (auto s = take("file:", has_file, found.file); !s)
            return Error{s.error()};
    }
    if (!has_version || !parse_version(found.version))
        return Error{"signature : le commentaire de confiance ne nomme pas la version du paquet"};
    if (!has_file || found.file.empty())
        return Error{"signature : le commentaire de confiance ne nomme pas le fichier du paquet"};
    return found;
}

std::string package_file_name(std::string_view url) {
    const std::string text(url);
    // The path is kept encoded so that percent escapes are decoded once, below, and only in the
    // last segment; an unparseable address gives an empty name, which never equals the non-empty
    // signed file.
    GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED_PATH, nullptr);
    if (parsed == nullptr)
        return {};
    const std::string path = g_uri_get_path(parsed) ? g_uri_get_path(parsed) : "";
    g_uri_unref(parsed);
    const auto slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    // With "/" as the illegal character, a segment whose decoding would contain a slash gives null
    // and so an empty name; "app%202.AppImage" becomes "app 2.AppImage".
    gchar* decoded = g_uri_unescape_string(last.c_str(), "/");
    std::string name = decoded ? decoded : "";
    g_free(decoded);
    return name;
}

Status check_signed_release(std::string_view comment, const Release& release, std::string_view current_version) {
    const auto signed_release = parse_trusted_comment(comment);
    if (!signed_release)
        return Error{signed_release.error()};
    if (signed_release->version != release.version)
        return Error{"signature : paquet signé pour la version " + signed_release->version +
                     ", le manifeste annonce la version " + release.version};
    const std::string file = package_file_name(release.url);
    if (signed_release->file != file)
        return Error{"signature : paquet signé pour le fichier « " + signed_release->file + " », le manifeste désigne « " +
                     file + " »"};
    const auto current = parse_version(current_version);
    // parse_trusted_comment already rejected an unparseable signed version, so its parse here has
    // a value; an equal version is refused as well as an older one.
    if (!current || compare_versions(*parse_version(signed_release->version), *current) <= 0)
        return Error{"version " + signed_release->version + " refusée : pas plus récente que la version installée " +
                     std::string(current_version)};
    return ok_status();
}

} // namespace vdz
