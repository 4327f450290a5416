/*
 * Wraps libsodium's standard padded base64 in both directions.
 */
#include "base64.h"

#include <sodium.h>

namespace vdz {

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    // At most three bytes come from each four characters, plus slack for a partial final group:
    // for example, 8 characters get a 9-byte buffer.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t len = 0;
    const char* end = nullptr;
    // The decoder must consume the whole input; any trailing character where it stops makes the
    // text invalid.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(len);
    return out;
}

std::string base64_encode(const std::uint8_t* data, std::size_t size) {
    std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1); // drop the terminating NUL
    return out;
}

} // namespace vdz
