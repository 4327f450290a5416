#pragma once
// Application information and the path operations.
#include "bridge.h"
#include "config.h"

namespace vdz {

void register_app_commands(Bridge& bridge, const Config& config, std::string packaging);
void register_path_commands(Bridge& bridge, const Config& config);

} // namespace vdz
