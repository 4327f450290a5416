#pragma once
// The release manifest served at the update endpoint (format documented in the README):
// {"version", "date", "notes", "platforms": {"linux-x86_64": {"appimage": {"url", "signature"}, "deb":
// {...}}}}
#include "result.h"

#include <string>
#include <string_view>

namespace vdz {

struct Release {
    std::string version;
    std::string date;
    std::string notes;
    std::string url;       // HTTPS address of the package
    std::string signature; // text of the package's .minisig file
    std::string raw_json;  // the whole manifest, as received
};

// The release for one platform ("linux-x86_64") and packaging ("appimage", "deb"); an error for a malformed
// manifest, a missing entry, or a package address that is not HTTPS.
Result<Release> parse_manifest(std::string_view text, std::string_view platform, std::string_view packaging);

// Whether the manifest has an entry for this platform and packaging (its content is checked by
// parse_manifest).
bool names_package(std::string_view text, std::string_view platform, std::string_view packaging);

// The manifest's version alone (checked before looking for a package: an older or equal release needs none).
Result<std::string> manifest_version(std::string_view text);

// The platform key of this build, e.g. "linux-x86_64".
std::string current_platform();

} // namespace vdz
