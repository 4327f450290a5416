#include "updater/updater.h"

#include <gtest/gtest.h>

using namespace vdz;

namespace {
std::unique_ptr<Updater> updater_for(Packaging packaging) {
    UpdaterSettings settings;
    settings.endpoints = {"https://maj.example/vididezida/latest.json"};
    settings.public_key_base64 = VIDIDEZIDA_UPDATE_PUBKEY;
    settings.current_version = "0.14.1";
    settings.platform = "linux-x86_64";
    settings.installation.packaging = packaging;
    auto created = Updater::create(std::move(settings));
    EXPECT_TRUE(created.ok()) << created.error();
    return std::move(created).value();
}

std::string manifest(const char* version, const char* platforms) {
    return std::string(R"({"version":")") + version + R"(","date":"2026-12-01","notes":"n","platforms":)" +
           platforms + "}";
}

const char* kImageOnly =
    R"({"linux-x86_64":{"appimage":{"url":"https://maj.example/v.AppImage","signature":"s"}}})";
} // namespace

// What a check answers for a manifest: an offer only for a newer release that names this platform and
// packaging.
TEST(UpdaterOffer, OffersOnlyANewerReleaseForThisPlatformAndPackaging) {
    struct Case {
        std::string text;
        Packaging packaging;
        bool ok;
        const char* offered; // nullptr: nothing offered
    } cases[] = {
        {manifest("0.15.0", kImageOnly), Packaging::Image, true, "0.15.0"},
        {manifest("0.14.1", kImageOnly), Packaging::Image, true, nullptr},
        {manifest("0.14.0", kImageOnly), Packaging::Image, true, nullptr},
        // A newer release for other packagings or other systems has nothing to install here.
        {manifest("0.15.0", kImageOnly), Packaging::SystemPackage, true, nullptr},
        {manifest("0.15.0", kImageOnly), Packaging::Plain, true, nullptr},
        {manifest("0.15.0", R"({"darwin-aarch64":{"appimage":{"url":"https://x/y","signature":"s"}}})"),
         Packaging::Image, true, nullptr},
        // A malformed entry for this platform stays an error.
        {manifest("0.15.0", R"({"linux-x86_64":{"appimage":{"url":"http://x/y","signature":"s"}}})"),
         Packaging::Image, false, nullptr},
        {"pas du JSON", Packaging::Image, false, nullptr},
    };
    for (const auto& c : cases) {
        const auto offer = updater_for(c.packaging)->offer_from(c.text);
        ASSERT_EQ(offer.ok(), c.ok) << c.text;
        if (!c.ok)
            continue;
        if (c.offered) {
            ASSERT_TRUE(offer->has_value()) << c.text;
            EXPECT_EQ((*offer)->version, c.offered);
        } else {
            EXPECT_FALSE(offer->has_value()) << c.text;
        }
    }
}
