#pragma once
// minisign signature checking with libsodium, in this order: the signature's key id is the pinned key's, the
// file signature is the prehashed kind ("ED": Ed25519 over the BLAKE2b-512 of the file; the legacy "Ed" kind
// is refused), then the global signature over signature + trusted comment, so the comment cannot be swapped.
#include "result.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vdz {

struct PublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

// The two-line public key file ("untrusted comment: ..." then the key line), or just the key line.
Result<PublicKey> parse_public_key(std::string_view text);
// The same file encoded as a whole in base64 (the form kept in the build settings).
Result<PublicKey> parse_public_key_base64(std::string_view base64_text);

// Verifies data against the text of a .minisig file; the trusted comment on success.
Result<std::string> verify_minisign(const PublicKey& key, std::span<const std::uint8_t> data,
                                    std::string_view signature_file);

} // namespace vdz
