#pragma once
#include "config.h"

#include <functional>

namespace vdz {

// Runs build on a dedicated thread with an 8 MiB stack and waits for it (the configuration and the asset
// table are built there, away from the main thread's smaller stack).
Result<Config> build_on_large_stack(const std::function<Result<Config>()>& build);

} // namespace vdz
