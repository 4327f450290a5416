/*
 * Checks parse_manifest, which picks one platform-and-packaging entry out of a JSON update
 * manifest, and manifest_version. The first test reads a complete entry and expects raw_json to be
 * the input text unchanged; the second lists inputs that must fail with an exact message each.
 */
#include "updater/manifest.h"

#include <gtest/gtest.h>

using namespace vdz;

namespace {
const char* kGood = R"({
  "version": "0.15.0", "date": "2026-12-01T10:00:00Z", "notes": "Corrections",
  "platforms": {
    "linux-x86_64": {"appimage": {"url": "https://maj.example/v.AppImage", "signature": "sig"},
                     "deb": {"url": "https://maj.example/v.deb", "signature": "sig-deb"}},
    "darwin-aarch64": {"app": {"url": "https://maj.example/v.app.tar.gz", "signature": "s"}}
  }
})";
}

// raw_json keeps the manifest byte for byte, so it can be passed on as received.
TEST(Manifest, ReadsTheEntryOfThePlatformAndPackaging) {
    const auto r = parse_manifest(kGood, "linux-x86_64", "deb");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->version, "0.15.0");
    EXPECT_EQ(r->date, "2026-12-01T10:00:00Z");
    EXPECT_EQ(r->notes, "Corrections");
    EXPECT_EQ(r->url, "https://maj.example/v.deb");
    EXPECT_EQ(r->signature, "sig-deb");
    EXPECT_EQ(r->raw_json, kGood);
    EXPECT_EQ(*manifest_version(kGood), "0.15.0");
}

// Cases cover a non-object and truncated JSON, a missing or two-part version, missing platforms,
// non-text notes, an unknown platform or packaging, a missing signature, and package URLs that are
// not https, including a file URL.
TEST(Manifest, RefusesWhatItCannotUse) {
    struct Case {
        const char *text, *platform, *packaging, *error;
    } cases[] = {
        {"[]", "linux-x86_64", "appimage", "manifeste invalide : JSON attendu"},
        {"{", "linux-x86_64", "appimage", "manifeste invalide : JSON attendu"},
        {R"({"platforms":{}})", "linux-x86_64", "appimage",
         "manifeste invalide : champ « version » manquant"},
        {R"({"version":"1.0","platforms":{}})", "linux-x86_64", "appimage",
         "manifeste invalide : version « 1.0 »"},
        {R"({"version":"1.0.0"})", "linux-x86_64", "appimage",
         "manifeste invalide : champ « platforms » manquant"},
        {R"({"version":"1.0.0","notes":5,"platforms":{}})", "linux-x86_64", "appimage",
         "manifeste invalide : champ « notes » non textuel"},
        {kGood, "linux-aarch64", "appimage", "aucun paquet pour linux-aarch64 (appimage)"},
        {kGood, "linux-x86_64", "binaire", "aucun paquet pour linux-x86_64 (binaire)"},
        {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"appimage":{"url":"https://x/y"}}}})",
         "linux-x86_64", "appimage", "manifeste invalide : champ « signature » manquant"},
        {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"appimage":{"url":"http://x/y","signature":"s"}}}})",
         "linux-x86_64", "appimage", "adresse de paquet refusée (HTTPS exigé) : http://x/y"},
        {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"appimage":{"url":"file:///tmp/y","signature":"s"}}}})",
         "linux-x86_64", "appimage", "adresse de paquet refusée (HTTPS exigé) : file:///tmp/y"},
    };
    // Errors are compared exactly, so changing any message's wording breaks this table.
    for (const auto& c : cases) {
        const auto r = parse_manifest(c.text, c.platform, c.packaging);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
    }
}
