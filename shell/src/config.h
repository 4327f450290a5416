#pragma once
// The shell's compiled-in configuration. build_config() (config.cpp) fills it from the build settings;
// each executable target compiles config.cpp with its own updater endpoint and key.
#include "result.h"

#include <string>
#include <vector>

namespace vdz {

struct Config {
    std::string product_name;
    std::string executable_name;
    std::string version;
    std::string identifier;
    std::string description;
    std::string window_label;
    std::string window_page;
    std::string window_title;
    int window_width = 0;
    int window_height = 0;
    int min_width = 0;
    int min_height = 0;
    std::string content_security_policy; // with the hashes of the injected scripts
    std::vector<std::string> script_hashes;
    std::vector<std::string> update_endpoints;
    std::string update_public_key; // base64 of the two-line minisign public key file
    std::string update_ca_file;    // extra trust anchors for the update server; empty for system trust
};

Result<Config> build_config();

// Checks the values that can be wrong in a build: version, endpoints, public key, and the asset table.
Status check_config(const Config& config);

} // namespace vdz
