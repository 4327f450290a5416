#include "asset_table.h"
#include "content_policy.h"
#include "mime_types.h"
#include "scheme_handler.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace fs = std::filesystem;
using namespace vdz;

static std::vector<std::uint8_t> read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AssetTable, HoldsEveryFileOfTheBuildWithIdenticalBytesAndItsMimeType) {
    const auto table = embedded_assets();
    std::set<std::string> seen;
    for (const auto& entry : fs::recursive_directory_iterator(DIST_DIR)) {
        if (!entry.is_regular_file())
            continue;
        const std::string path = "/" + fs::relative(entry.path(), DIST_DIR).generic_string();
        seen.insert(path);
        const Asset* asset = find_asset(table, path);
        ASSERT_NE(asset, nullptr) << path;
        const auto bytes = decompress_asset(*asset);
        ASSERT_TRUE(bytes.ok()) << path;
        EXPECT_EQ(*bytes, read(entry.path())) << path;
        EXPECT_EQ(std::string(asset->mime), mime_type_for(path)) << path;
    }
    EXPECT_EQ(seen.size(), table.size()) << "the table holds files that are not in the build";
    EXPECT_TRUE(check_asset_table(table).ok());
}

TEST(AssetTable, MimeTypesOfTheInterfaceFiles) {
    struct Case {
        const char *path, *mime;
    } cases[] = {{"/index.html", "text/html; charset=utf-8"},
                 {"/assets/index-C7avOMhc.js", "text/javascript; charset=utf-8"},
                 {"/assets/index-DQ5yCpvn.css", "text/css; charset=utf-8"},
                 {"/manifest.webmanifest", "application/manifest+json"},
                 {"/favicon.svg", "image/svg+xml"},
                 {"/pwa-192.png", "image/png"},
                 {"/LICENCES.md", "text/markdown; charset=utf-8"},
                 {"/UPPER.PNG", "image/png"},
                 {"/no-extension", "application/octet-stream"}};
    for (const auto& c : cases)
        EXPECT_EQ(mime_type_for(c.path), c.mime) << c.path;
}

TEST(AssetTable, ChecksOrderAndIndex) {
    static const std::uint8_t none[] = {0};
    const Asset unsorted[] = {{"/z.js", "x", 0, none, 1}, {"/index.html", "x", 0, none, 1}};
    const Asset no_index[] = {{"/a.js", "x", 0, none, 1}};
    const Asset relative[] = {{"index.html", "x", 0, none, 1}};
    EXPECT_FALSE(check_asset_table(unsorted).ok());
    EXPECT_FALSE(check_asset_table(no_index).ok());
    EXPECT_FALSE(check_asset_table(relative).ok());
}

TEST(SchemeHandler, ServesExactPathsOnTheAppHostAnd404Otherwise) {
    const auto table = embedded_assets();
    const auto index = respond_to(table, "app", "/index.html");
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.mime, "text/html; charset=utf-8");
    EXPECT_EQ(index.body, read(fs::path(DIST_DIR) / "index.html"));
    for (const auto& [host, path] :
         std::vector<std::pair<std::string, std::string>>{{"app", "/"},
                                                          {"app", "/missing.js"},
                                                          {"app", "index.html"},
                                                          {"app", "/assets/../index.html"},
                                                          {"app", "/INDEX.HTML"},
                                                          {"other", "/index.html"},
                                                          {"", "/index.html"}})
        EXPECT_EQ(respond_to(table, host, path).status, 404) << host << path;
}

TEST(ContentPolicy, IsExactlyThePolicyWithTheInjectedScriptsHashes) {
    EXPECT_EQ(kContentSecurityPolicy, "default-src 'self'; script-src 'self'; style-src 'self' "
                                      "'unsafe-inline'; img-src 'self' data: blob:; "
                                      "font-src 'self' data:; connect-src 'self'");
    // SHA-256 of "alert(1)" in base64, as browsers compute it.
    EXPECT_EQ(script_hash_source("alert(1)"), "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='");
    EXPECT_EQ(
        policy_with_hashes(kContentSecurityPolicy, {"'sha256-A'", "'sha256-B'"}),
        "default-src 'self'; script-src 'self' 'sha256-A' 'sha256-B'; style-src 'self' 'unsafe-inline'; "
        "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'");
}
