/*
 * Maps a served file's extension to a MIME type by a linear search of a fixed twenty-row table,
 * with application/octet-stream for anything unmatched.
 */
#include "mime_types.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vdz {

std::string mime_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> table{{
        {"html", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"webmanifest", "application/manifest+json"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"webp", "image/webp"},
        {"ico", "image/x-icon"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"txt", "text/plain; charset=utf-8"},
        {"md", "text/markdown; charset=utf-8"},
        {"wasm", "application/wasm"},
        {"xml", "application/xml"},
    }};
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Only the last component counts: "/a.b/readme" finds no dot in "readme" and gets
    // octet-stream, and a leading dot, as in ".json", also means no extension.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return "application/octet-stream";
    std::string ext(name.substr(dot + 1));
    // Only ASCII letters are lowered, so "APP.JS" matches "js"; other bytes stay as they are and
    // match no row.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    for (const auto& [e, mime] : table)
        if (e == ext)
            return std::string(mime);
    return "application/octet-stream";
}

} // namespace vdz
