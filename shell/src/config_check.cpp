/*
 * Validates a built configuration and stops at the first failure: the version, then a non-empty
 * endpoint list, then the base64 public key, then the embedded asset table, whose own error is
 * passed on unchanged.
 */
#include "asset_table.h"
#include "config.h"
#include "updater/minisign.h"
#include "updater/version.h"

namespace vdz {

Status check_config(const Config& config) {
    if (!parse_version(config.version))
        return Error{"configuration : version invalide « " + config.version + " »"};
    if (config.update_endpoints.empty())
        return Error{"configuration : aucune adresse de mise à jour"};
    if (auto key = parse_public_key_base64(config.update_public_key); !key)
        return Error{"configuration : clé publique de mise à jour invalide : " + key.error()};
    if (auto assets = check_asset_table(embedded_assets()); !assets)
        return assets;
    return ok_status();
}

} // namespace vdz
