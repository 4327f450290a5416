/*
 * Builds the shell's configuration from fixed values and build constants, and returns it only if
 * check_config accepts it; otherwise it returns that check's error text.
 */
#include "config.h"

#include "content_policy.h"

namespace vdz {

Result<Config> build_config() {
    Config c;
    c.product_name = "Vididezida";
    c.executable_name = "vididezida";
    c.version = VIDIDEZIDA_VERSION;
    c.identifier = "fr.ardoval.vididezida";
    c.description = "Duredivoru clinique local — aucune donnée ne quitte l'appareil";
    c.window_label = "main";
    c.window_page = "index.html";
    c.window_title = "Duredivoru";
    c.window_width = 1280;
    c.window_height = 800;
    c.min_width = 900;
    c.min_height = 600;
    // The hashes are gathered first because the policy below is built from them; each injected
    // script gets one entry, in injection order.
    for (const auto& script : injected_scripts())
        c.script_hashes.push_back(script_hash_source(script));
    c.content_security_policy = policy_with_hashes(kContentSecurityPolicy, c.script_hashes);
    c.update_endpoints = {VIDIDEZIDA_UPDATE_ENDPOINT};
    c.update_public_key = VIDIDEZIDA_UPDATE_PUBKEY;
    c.update_ca_file = VIDIDEZIDA_UPDATE_CA_FILE;
    if (auto status = check_config(c); !status)
        return Error{status.error()};
    return c;
}

} // namespace vdz
