/*
 * Parses semantic version text into a Version and orders two Versions. parse_version peels off
 * build metadata, then pre-release identifiers, then the three core numbers, using split and the
 * identifier checks. compare_versions relies on parse_version having rejected leading zeros when
 * it compares numeric identifiers as text.
 */
#include "version.h"

#include <charconv>

namespace vdz {
namespace {

bool is_numeric(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::optional<unsigned long> number(std::string_view s) {
    // Leading zeros are refused ("01" fails, "0" passes), and from_chars fails on values beyond
    // unsigned long, so an overflowing part gives no number.
    if (!is_numeric(s) || (s.size() > 1 && s.front() == '0'))
        return std::nullopt;
    unsigned long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size())
        return std::nullopt;
    return v;
}

// Keeps empty pieces: "1..2" gives {"1","","2"} and "" gives {""}, which the callers then reject.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const auto at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return out;
        start = at + 1;
    }
}

bool valid_identifier(std::string_view id) {
    if (id.empty())
        return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'))
            return false;
    return true;
}

} // namespace

std::optional<Version> parse_version(std::string_view text) {
    // Build metadata is only checked and then discarded, so "1.2.3+build.5" and "1.2.3" parse to
    // equal Versions.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        for (auto id : split(text.substr(plus + 1), '.'))
            if (!valid_identifier(id))
                return std::nullopt;
        text = text.substr(0, plus);
    }
    Version v;
    // The first dash starts the pre-release, so "1.2.3-rc-1" has the single identifier "rc-1"; an
    // all-digit identifier may not start with 0.
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        for (auto id : split(text.substr(dash + 1), '.')) {
            if (!valid_identifier(id) || (is_numeric(id) && id.size() > 1 && id.front() == '0'))
                return std::nullopt;
            v.pre_release.emplace_back(id);
        }
        text = text.substr(0, dash);
    }
    const auto core = split(text, '.');
    if (core.size() != 3)
        return std::nullopt;
    const auto a = number(core[0]), b = number(core[1]), c = number(core[2]);
    if (!a || !b || !c)
        return std::nullopt;
    v.major = *a;
    v.minor = *b;
    v.patch = *c;
    return v;
}

int compare_versions(const Version& a, const Version& b) {
    if (a.major != b.major)
        return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor)
        return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch)
        return a.patch < b.patch ? -1 : 1;
    // A pre-release ranks below its release.
    if (a.pre_release.empty() || b.pre_release.empty())
        return a.pre_release.empty() == b.pre_release.empty() ? 0 : (a.pre_release.empty() ? 1 : -1);
    for (std::size_t i = 0; i < a.pre_release.size() && i < b.pre_release.size(); ++i) {
        const auto &x = a.pre_release[i], &y = b.pre_release[i];
        if (x == y)
            continue;
        const bool nx = is_numeric(x), ny = is_numeric(y);
        if (nx && ny)
            return x.size() != y.size() ? (x.size() < y.size() ? -1 : 1) : (x < y ? -1 : 1);
        if (nx != ny)
            return nx ? -1 : 1; // numeric identifiers rank lower
        // Non-numeric identifiers compare by ASCII order, so "Beta" ranks below "alpha".
        return x < y ? -1 : 1;
    }
    if (a.pre_release.size() == b.pre_release.size())
        return 0;
    // When all shared identifiers match, the longer list ranks higher: 1.0.0-alpha <
    // 1.0.0-alpha.1.
    return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
}

} // namespace vdz
