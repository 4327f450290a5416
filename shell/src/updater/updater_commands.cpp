/*
 * Exposes the updater on the bridge as handle-based operations. updater.check stores an offered
 * release under a new numeric rid and returns it. updater.download verifies the package into that
 * handle, and updater.install installs a downloaded handle. updater.download_and_install does both
 * without storing the package, and resources.close drops the handle. The handles map is the only
 * state these calls share, so calls for one rid must come in the order check, download, install.
 */
#include "updater/updater_commands.h"

namespace vdz {

UpdaterCommands::Handle* UpdaterCommands::find(const Json& args) {
    // An rid never issued or already closed gives null, which each caller reports as an unknown
    // update.
    const auto it = handles_.find(args["rid"].get<long>());
    return it == handles_.end() ? nullptr : &it->second;
}

void UpdaterCommands::register_on(Bridge& bridge) {
    bridge.add("updater.check", {}, [this](const Json&, Reply r) {
        updater_->check([this, r](Result<std::optional<Release>> offered) {
            if (!offered)
                return r(Error{offered.error()});
            if (!offered->has_value())
                return r(Json(nullptr));
            const Release& rel = **offered;
            // Ids start at 1 and only increase, so a closed rid is never reused for a later offer.
            const long rid = next_rid_++;
            handles_.emplace(rid, Handle{rel, std::nullopt});
            r(Json{{"rid", rid},
                   {"version", rel.version},
                   {"currentVersion", updater_->settings().current_version},
                   {"date", rel.date},
                   {"body", rel.notes},
                   {"rawJson", Json::parse(rel.raw_json, nullptr, false)}});
        });
    });
    const std::vector<ArgSpec> rid{{"rid", Arg::Integer}};
    bridge.add("updater.download", rid, [this](const Json& a, Reply r) {
        Handle* h = find(a);
        if (h == nullptr)
            return r(Error{"mise à jour inconnue"});
        // The id rather than the handle pointer is kept for the callback, because resources.close
        // may erase the handle while the download runs; the handle is looked up again when the
        // bytes arrive.
        const long id = a["rid"].get<long>();
        updater_->download(h->release, [this, id, r](Result<VerifiedPackage> pkg) {
            if (!pkg)
                return r(Error{pkg.error()});
            const auto it = handles_.find(id);
            if (it == handles_.end())
                return r(Error{"mise à jour fermée pendant le téléchargement"});
            it->second.package = std::move(pkg).value();
            r(Json(nullptr));
        });
    });
    bridge.add("updater.install", rid, [this](const Json& a, Reply r) {
        Handle* h = find(a);
        if (h == nullptr)
            return r(Error{"mise à jour inconnue"});
        // A handle holds a package only after updater.download succeeded for it.
        if (!h->package)
            return r(Error{"mise à jour non téléchargée"});
        const auto status = updater_->install(*h->package);
        if (!status)
            return r(Error{status.error()});
        r(Json(nullptr));
    });
    bridge.add("updater.download_and_install", rid, [this](const Json& a, Reply r) {
        Handle* h = find(a);
        if (h == nullptr)
            return r(Error{"mise à jour inconnue"});
        // The verified package goes straight to install and is never stored in the handle, so a
        // later updater.install on this rid still reports it as not downloaded.
        updater_->download(h->release, [this, r](Result<VerifiedPackage> pkg) {
            if (!pkg)
                return r(Error{pkg.error()});
            const auto status = updater_->install(*pkg);
            if (!status)
                return r(Error{status.error()});
            r(Json(nullptr));
        });
    });
    bridge.add("resources.close", rid, [this](const Json& a, Reply r) {
        // Erasing an unknown rid has no effect, and the call answers null either way.
        handles_.erase(a["rid"].get<long>());
        r(Json(nullptr));
    });
}

Status register_updater_service(Bridge& bridge, Updater* updater, std::unique_ptr<UpdaterCommands>& keep) {
    if (updater == nullptr) {
        // Every name gets an empty argument list and the same error, so callers see the service as
        // unavailable rather than the operations as unknown.
        for (const char* name : {"updater.check", "updater.download", "updater.install",
                                 "updater.download_and_install", "resources.close"})
            bridge.add(name, {}, [](const Json&, Reply r) {
                r(Error{"mise à jour indisponible : le service de mise à jour n'est pas disponible"});
            });
        return ok_status();
    }
    // The handlers capture this, so keep must stay alive as long as the bridge can call them.
    keep = std::make_unique<UpdaterCommands>(updater);
    keep->register_on(bridge);
    return ok_status();
}

} // namespace vdz
