#pragma once
// Serves the embedded interface on the shell's own scheme, vididezida://app/<path>. Nothing is read from
// disk.
#include "asset_table.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <webkit2/webkit2.h>

namespace vdz {

inline constexpr const char* kScheme = "vididezida";
inline constexpr const char* kAppHost = "app";

struct AssetResponse {
    int status = 404;
    std::string mime = "text/plain; charset=utf-8";
    std::vector<std::uint8_t> body;
};

// The response for one request: the asset at exactly that path on the app host, or 404.
AssetResponse respond_to(std::span<const Asset> table, std::string_view host, std::string_view path);

// Registers the scheme on the context; every response carries the given content security policy.
void register_app_scheme(WebKitWebContext* context, std::span<const Asset> table, std::string policy);

} // namespace vdz
