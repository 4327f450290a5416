#pragma once
// The interface build, compiled into the executable: one entry per file of dist/, sorted by path,
// each file Brotli-compressed. The table itself is generated at build time (tools/embed_assets.cpp).
#include "result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vdz {

struct Asset {
    const char* path; // absolute, e.g. "/index.html"
    const char* mime;
    std::size_t raw_size;
    const std::uint8_t* bytes; // Brotli stream
    std::size_t compressed_size;
};

// Generated table (asset_data.cpp).
std::span<const Asset> embedded_assets();

// Exact-path lookup in a sorted table; nullptr when absent.
const Asset* find_asset(std::span<const Asset> table, std::string_view path);

// The file's original bytes; an error when the stream is corrupt or not of the recorded size.
Result<std::vector<std::uint8_t>> decompress_asset(const Asset& asset);

// Checks that the table is usable: sorted, unique paths, every path absolute. Run at start-up.
Status check_asset_table(std::span<const Asset> table);

} // namespace vdz
