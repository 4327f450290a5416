#pragma once
// The updater service: check the configured endpoint, download and verify a package, install it.
#include "updater/http_client.h"
#include "updater/installer.h"
#include "updater/manifest.h"
#include "updater/minisign.h"

#include <optional>

namespace vdz {

struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string public_key_base64;
    std::string ca_file;
    std::string current_version;
    std::string platform;
    Installation installation;
};

// Package bytes whose signature was checked; only verify() makes one, and only install() takes one.
class VerifiedPackage {
public:
    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    friend class Updater;
    explicit VerifiedPackage(std::vector<std::uint8_t> b) : bytes_(std::move(b)) {}
    std::vector<std::uint8_t> bytes_;
};

class Updater {
public:
    static Result<std::unique_ptr<Updater>> create(UpdaterSettings settings);

    using CheckDone = std::function<void(Result<std::optional<Release>>)>;
    using DownloadDone = std::function<void(Result<VerifiedPackage>)>;

    // An offered release when the manifest names a newer version for this platform and packaging.
    void check(CheckDone done);
    void download(const Release& release, DownloadDone done);
    Status install(const VerifiedPackage& package);

    // The offer decision alone, for a manifest already received.
    [[nodiscard]] Result<std::optional<Release>> offer_from(std::string_view manifest_text) const;
    [[nodiscard]] Result<VerifiedPackage> verify(const Release& release, std::vector<std::uint8_t> bytes) const;
    [[nodiscard]] const UpdaterSettings& settings() const { return settings_; }

private:
    Updater(UpdaterSettings settings, PublicKey key);
    UpdaterSettings settings_;
    PublicKey key_;
    HttpClient http_;
};

} // namespace vdz
