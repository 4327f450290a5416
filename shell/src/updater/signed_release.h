#pragma once
// What a package's signature says it is. minisign signs a trusted comment together with the signature, so the
// comment cannot be changed without the release key; the release's comment names the version and the file:
//
//     timestamp:<seconds>\tfile:<package file name>\tversion:<version>
//
// (fields separated by tabs or spaces, in any order; see the README for the signing command). A package is
// installed only when its comment names the version the manifest announces and the file the manifest points to,
// and that version is newer than the running one: an older, correctly signed package served under a newer
// manifest (a rollback) is refused.
#include "result.h"
#include "updater/manifest.h"

#include <string>
#include <string_view>

namespace vdz {

struct SignedRelease {
    std::string version;
    std::string file;
};

// The version and file a trusted comment names; an error when either is missing, repeated or malformed.
Result<SignedRelease> parse_trusted_comment(std::string_view comment);

// The file name of a package address: the last component of its path, percent-decoded; empty when none.
std::string package_file_name(std::string_view url);

// Accepts a verified trusted comment only for this release and only for a version newer than current_version.
Status check_signed_release(std::string_view comment, const Release& release, std::string_view current_version);

} // namespace vdz
