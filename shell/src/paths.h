#pragma once
// Path operations offered to the page, with "/" as separator (the shell runs on Linux only).
#include "result.h"

#include <string>
#include <string_view>
#include <vector>

namespace vdz {

std::string path_normalize(std::string_view path);            // "." and ".." folded, repeated "/" merged
std::string path_join(const std::vector<std::string>& parts); // joined then normalised
std::string path_resolve(const std::vector<std::string>& parts, std::string_view cwd); // absolute, normalised
std::string path_basename(std::string_view path, std::string_view ext = {});
std::string path_dirname(std::string_view path);
std::string path_extname(std::string_view path); // without the dot; "" when none
bool path_is_absolute(std::string_view path);

// A standard folder by name (home, document, download, desktop, picture, music, video, data, config, cache,
// temp, app_data, app_config, app_cache), from the XDG settings; an error for an unknown name.
Result<std::string> resolve_directory(std::string_view name, std::string_view identifier);

} // namespace vdz
