#include "updater/updater.h"

#include "updater/signed_release.h"
#include "updater/version.h"

namespace vdz {

Result<std::unique_ptr<Updater>> Updater::create(UpdaterSettings settings) {
    auto key = parse_public_key_base64(settings.public_key_base64);
    if (!key)
        return Error{key.error()};
    if (settings.endpoints.empty())
        return Error{"aucune adresse de mise à jour"};
    if (!parse_version(settings.current_version))
        return Error{"version courante invalide"};
    return std::unique_ptr<Updater>(new Updater(std::move(settings), *key));
}

namespace {

// Redirects stay on the host of the configured endpoint.
ClientLimits client_limits(const UpdaterSettings& settings) {
    ClientLimits limits;
    if (!settings.endpoints.empty()) {
        if (GUri* uri = g_uri_parse(settings.endpoints.front().c_str(), G_URI_FLAGS_NONE, nullptr)) {
            limits.redirect_host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
            g_uri_unref(uri);
        }
    }
    return limits;
}

constexpr TransferLimits kManifestTransfer{kMaxManifestBytes, 60};
constexpr TransferLimits kPackageTransfer{kMaxDownloadBytes, 30 * 60};

} // namespace

Updater::Updater(UpdaterSettings settings, PublicKey key)
    : settings_(std::move(settings)), key_(key), http_(settings_.ca_file, kMaxDownloadBytes, client_limits(settings_)) {}

Result<std::optional<Release>> Updater::offer_from(std::string_view manifest_text) const {
    const auto version = manifest_version(manifest_text);
    if (!version)
        return Error{version.error()};
    if (compare_versions(*parse_version(*version), *parse_version(settings_.current_version)) <= 0)
        return std::optional<Release>();
    // A newer release is offered only to the platforms and packagings it names; a release for other systems
    // (or none for a plain build) means nothing to install here, not a failure.
    const auto packaging = packaging_name(settings_.installation.packaging);
    if (!names_package(manifest_text, settings_.platform, packaging))
        return std::optional<Release>();
    auto release = parse_manifest(manifest_text, settings_.platform, packaging);
    if (!release)
        return Error{release.error()};
    return std::optional<Release>(*release);
}

void Updater::check(CheckDone done) {
    // The first endpoint only: each is the same manifest, and a fallback would widen what the shell contacts.
    http_.get(settings_.endpoints.front(), "application/json", kManifestTransfer,
              [this, done](Result<std::vector<std::uint8_t>> body) {
                  if (!body)
                      return done(Error{body.error()});
                  const std::string text(body->begin(), body->end());
                  done(offer_from(text));
              });
}

Result<VerifiedPackage> Updater::verify(const Release& release, std::vector<std::uint8_t> bytes) const {
    auto verified = verify_minisign(key_, bytes, release.signature);
    if (!verified)
        return Error{"vérification de la signature : " + verified.error()};
    // A good signature proves who made the package, not which release it is: the signed comment must name the
    // version and file the manifest announced, and that version must be newer than this one.
    if (auto named = check_signed_release(*verified, release, settings_.current_version); !named)
        return Error{"vérification de la signature : " + named.error()};
    return VerifiedPackage(std::move(bytes));
}

void Updater::download(const Release& release, DownloadDone done) {
    http_.get(release.url, "application/octet-stream", kPackageTransfer,
              [this, release, done](Result<std::vector<std::uint8_t>> body) {
                  if (!body)
                      return done(Error{body.error()});
                  done(verify(release, std::move(body).value()));
              });
}

Status Updater::install(const VerifiedPackage& package) {
    return install_package(settings_.installation, package.bytes());
}

} // namespace vdz
