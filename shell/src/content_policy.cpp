#include "content_policy.h"

#include "base64.h"

#include <sodium.h>

namespace vdz {

const std::vector<std::string>& injected_scripts() {
    // Event receiver: the shell delivers events by calling deliver(); the page registers its callbacks by the
    // listener id that event.listen returned. Frozen so page code cannot swap the receiver.
    static const std::vector<std::string> scripts{
        "(() => {\n"
        "  if (window.__vididezida) return;\n"
        "  const callbacks = new Map();\n"
        "  Object.defineProperty(window, '__vididezida', { value: Object.freeze({\n"
        "    on(id, callback) { callbacks.set(id, callback); },\n"
        "    off(id) { callbacks.delete(id); },\n"
        "    deliver(id, event, payload) { const f = callbacks.get(id); if (f) f({ event, id, payload }); "
        "},\n"
        "  }) });\n"
        "})();\n"};
    return scripts;
}

std::string script_hash_source(std::string_view script) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(script.data()), script.size());
    return "'sha256-" + base64_encode(digest, sizeof digest) + "'";
}

std::string policy_with_hashes(std::string_view policy, const std::vector<std::string>& hash_sources) {
    std::string out(policy);
    if (hash_sources.empty())
        return out;
    constexpr std::string_view directive = "script-src 'self'";
    const auto at = out.find(directive);
    if (at == std::string::npos)
        return out;
    std::string extra;
    for (const auto& h : hash_sources)
        extra += " " + h;
    out.insert(at + directive.size(), extra);
    return out;
}

} // namespace vdz
