/*
 * Path operations on strings alone, with resolve_directory reading standard folders from GLib.
 * path_join and path_resolve both end in path_normalize, and path_extname reuses path_extension
 * from the file commands, so the page and the writing check agree on what an extension is.
 */
#include "paths.h"

#include "file_commands.h"

#include <glib.h>

namespace vdz {

std::string path_normalize(std::string_view path) {
    if (path.empty())
        return ".";
    const bool absolute = path.front() == '/';
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const auto part = path.substr(start, end - start);
        // Parts go on a stack. Empty parts (from "//" or a trailing "/") and "." vanish, and ".."
        // pops the last name. A ".." with nothing to pop is kept in a relative path but dropped at
        // the root: "a/../../b" gives "../b" and "/../x" gives "/x".
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        out += parts[i];
    }
    // A relative path that folds away entirely, as "a/.." does, becomes ".".
    if (out.empty())
        out = ".";
    return out;
}

std::string path_join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& p : parts) {
        if (p.empty())
            continue;
        if (!joined.empty())
            joined += '/';
        joined += p;
    }
    return path_normalize(joined);
}

std::string path_resolve(const std::vector<std::string>& parts, std::string_view cwd) {
    std::string current(cwd);
    for (const auto& p : parts) {
        if (p.empty())
            continue;
        // An absolute part replaces everything before it, cwd included: parts {"a", "/b", "c"}
        // with cwd "/w" give "/b/c".
        current = path_is_absolute(p) ? p : current + "/" + p;
    }
    return path_normalize(current);
}

std::string path_basename(std::string_view path, std::string_view ext) {
    // Trailing slashes go first, but a lone "/" is kept: "/a/b/" gives "b", while "/" gives an
    // empty name.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // The suffix is cut only when a name remains: ("x.txt", ".txt") gives "x", but (".txt",
    // ".txt") stays ".txt".
    if (!ext.empty() && name.size() > ext.size() && name.ends_with(ext))
        name.resize(name.size() - ext.size());
    return name;
}

std::string path_dirname(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    // No slash means the current folder, and a slash only in front means the root: "a" gives ".",
    // "/a" gives "/", and "/a/b/" gives "/a".
    if (slash == std::string_view::npos)
        return ".";
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

std::string path_extname(std::string_view path) {
    return path_extension(path);
}

bool path_is_absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

Result<std::string> resolve_directory(std::string_view name, std::string_view identifier) {
    auto special = [](GUserDirectory d) -> Result<std::string> {
        const char* dir = g_get_user_special_dir(d);
        if (dir == nullptr)
            return Error{"dossier standard introuvable"};
        return std::string(dir);
    };
    if (name == "home")
        return std::string(g_get_home_dir());
    if (name == "desktop")
        return special(G_USER_DIRECTORY_DESKTOP);
    if (name == "document")
        return special(G_USER_DIRECTORY_DOCUMENTS);
    if (name == "download")
        return special(G_USER_DIRECTORY_DOWNLOAD);
    if (name == "picture")
        return special(G_USER_DIRECTORY_PICTURES);
    if (name == "music")
        return special(G_USER_DIRECTORY_MUSIC);
    if (name == "video")
        return special(G_USER_DIRECTORY_VIDEOS);
    if (name == "data")
        return std::string(g_get_user_data_dir());
    if (name == "config")
        return std::string(g_get_user_config_dir());
    if (name == "cache")
        return std::string(g_get_user_cache_dir());
    if (name == "temp")
        return std::string(g_get_tmp_dir());
    // The app_ folders put the identifier under the XDG base. path_join skips an empty identifier,
    // so in that case the base itself comes back.
    const std::string id(identifier);
    if (name == "app_data")
        return path_join({g_get_user_data_dir(), id});
    if (name == "app_config")
        return path_join({g_get_user_config_dir(), id});
    if (name == "app_cache")
        return path_join({g_get_user_cache_dir(), id});
    return Error{"dossier standard inconnu : " + std::string(name)};
}

} // namespace vdz
