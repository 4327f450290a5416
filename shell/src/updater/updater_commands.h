#pragma once
// The updater service's bridge operations: check, download, install, download-and-install, and closing the
// update handle (resources.close).
#include "bridge.h"
#include "updater/updater.h"

namespace vdz {

class UpdaterCommands {
public:
    explicit UpdaterCommands(Updater* updater) : updater_(updater) {}
    void register_on(Bridge& bridge);

private:
    struct Handle {
        Release release;
        std::optional<VerifiedPackage> package;
    };
    Handle* find(const Json& args);
    Updater* updater_;
    long next_rid_ = 1;
    std::map<long, Handle> handles_;
};

// With no updater (failed to build), every updater operation answers that the service is not available.
Status register_updater_service(Bridge& bridge, Updater* updater, std::unique_ptr<UpdaterCommands>& keep);

} // namespace vdz
