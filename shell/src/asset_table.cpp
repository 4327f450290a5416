/*
 * Looks up and unpacks interface files embedded as a path-sorted table of Brotli streams;
 * check_asset_table verifies the ordering that the binary search in find_asset relies on.
 */
#include "asset_table.h"

#include <algorithm>
#include <brotli/decode.h>

namespace vdz {

const Asset* find_asset(std::span<const Asset> table, std::string_view path) {
    // Binary search on the byte order of the paths, which finds the right entry only in a table
    // sorted the way check_asset_table demands.
    auto it = std::lower_bound(table.begin(), table.end(), path, [](const Asset& a, std::string_view p) {
        return std::string_view(a.path) < p;
    });
    if (it == table.end() || std::string_view(it->path) != path)
        return nullptr;
    return &*it;
}

Result<std::vector<std::uint8_t>> decompress_asset(const Asset& asset) {
    std::vector<std::uint8_t> out(asset.raw_size);
    std::size_t size = out.size();
    // The buffer holds exactly raw_size bytes, so a stream that decodes to fewer bytes, or does
    // not fit, is reported as corrupt.
    if (BrotliDecoderDecompress(asset.compressed_size, asset.bytes, &size, out.data()) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        size != asset.raw_size)
        return Error{std::string("asset corrompu : ") + asset.path};
    return out;
}

Status check_asset_table(std::span<const Asset> table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].path == nullptr || table[i].path[0] != '/')
            return Error{"table des assets : chemin non absolu"};
        // Paths must be strictly increasing, so a repeated path fails as unsorted.
        if (i > 0 && !(std::string_view(table[i - 1].path) < std::string_view(table[i].path)))
            return Error{std::string("table des assets non triée à ") + table[i].path};
    }
    // An empty table also fails here.
    if (find_asset(table, "/index.html") == nullptr)
        return Error{"table des assets : /index.html absent"};
    return ok_status();
}

} // namespace vdz
