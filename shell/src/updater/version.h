#pragma once
// Semantic versions (MAJOR.MINOR.PATCH[-pre-release][+build]) and their precedence.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdz {

struct Version {
    unsigned long major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre_release; // dot-separated identifiers
};

std::optional<Version> parse_version(std::string_view text);

// <0, 0, >0 by semantic-version precedence (build metadata ignored).
int compare_versions(const Version& a, const Version& b);

} // namespace vdz
