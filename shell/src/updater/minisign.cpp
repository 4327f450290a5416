/*
 * Parses minisign public key and signature files and verifies a detached signature with libsodium.
 * lines_of splits either file into lines. parse_public_key and its base64 wrapper turn the key
 * file into a key id plus a 32-byte Ed25519 key. verify_minisign checks a signature file against
 * that key and the data, and on success returns the trusted comment text so the caller can check
 * what was signed.
 */
#include "minisign.h"

#include "base64.h"

#include <cstring>
#include <sodium.h>
#include <vector>

namespace vdz {
namespace {

// Splits on '\n' and drops one trailing '\r' per line; a final newline adds no empty line, so
// "a\nb\n" gives {"a","b"} while "a\n\n" gives {"a",""}.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

// sodium_init returns 0 on first success and 1 when already initialized, so any non-negative
// result lets every call proceed.
bool init_sodium() {
    return sodium_init() >= 0;
}

} // namespace

Result<PublicKey> parse_public_key(std::string_view text) {
    auto lines = lines_of(text);
    // Trailing blank lines are dropped so a file ending with extra newlines is accepted; a blank
    // line before the key line still counts toward the two-line limit.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (lines.empty() || lines.size() > 2)
        return Error{"clé publique mal formée"};
    if (lines.size() == 2 && lines[0].rfind("untrusted comment:", 0) != 0)
        return Error{"clé publique mal formée"};
    const auto raw = base64_decode(lines.back());
    // The decoded key is 42 bytes: 2 algorithm bytes that must read "Ed", then the 8-byte key id
    // at offset 2 and the 32-byte public key at offset 10.
    if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd')
        return Error{"clé publique mal formée"};
    PublicKey key;
    std::memcpy(key.key_id.data(), raw->data() + 2, 8);
    std::memcpy(key.key.data(), raw->data() + 10, 32);
    return key;
}

Result<PublicKey> parse_public_key_base64(std::string_view base64_text) {
    const auto text = base64_decode(base64_text);
    if (!text)
        return Error{"clé publique mal formée (base64)"};
    return parse_public_key(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
}

Result<std::string> verify_minisign(const PublicKey& key, std::span<const std::uint8_t> data,
                                    std::string_view signature_file) {
    if (!init_sodium())
        return Error{"signature : libsodium indisponible"};
    const auto lines = lines_of(signature_file);
    if (lines.size() < 4 || lines[0].rfind("untrusted comment:", 0) != 0 ||
        lines[2].rfind("trusted comment: ", 0) != 0)
        return Error{"signature mal formée"};
    const auto sig = base64_decode(lines[1]);
    const auto global = base64_decode(lines[3]);
    // The decoded signature is 74 bytes: 2 algorithm bytes, the 8-byte key id at offset 2 and the
    // 64-byte Ed25519 signature at offset 10; the global signature is exactly 64 bytes.
    if (!sig || sig->size() != 74 || !global || global->size() != crypto_sign_BYTES)
        return Error{"signature mal formée"};

    const std::uint8_t* alg = sig->data();
    const std::uint8_t* key_id = sig->data() + 2;
    const std::uint8_t* signature = sig->data() + 10;
    // The key id is compared before the algorithm, so a signature made with another key reports
    // the key mismatch even if its algorithm would also be refused.
    if (std::memcmp(key_id, key.key_id.data(), 8) != 0)
        return Error{"signature faite avec une autre clé"};
    if (alg[0] == 'E' && alg[1] == 'd')
        return Error{"signature de l'ancien format refusée"};
    if (alg[0] != 'E' || alg[1] != 'D')
        return Error{"signature d'un algorithme inconnu"};

    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    // Unkeyed BLAKE2b with a 64-byte output; the signature is checked over this digest, not over
    // the data itself.
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    if (crypto_sign_verify_detached(signature, digest.data(), digest.size(), key.key.data()) != 0)
        return Error{"signature invalide"};

    const auto comment = lines[2].substr(std::strlen("trusted comment: "));
    // The signed message is the 64 raw signature bytes followed by the comment text after the
    // "trusted comment: " prefix, tying the comment to this file signature.
    std::vector<std::uint8_t> signed_comment(signature, signature + crypto_sign_BYTES);
    signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
    if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(),
                                    key.key.data()) != 0)
        return Error{"commentaire de confiance de la signature invalide"};
    return std::string(comment);
}

} // namespace vdz
