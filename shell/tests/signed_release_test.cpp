/*
 * Tests the checks on a release's signed trusted comment: parsing its key:value fields, taking the
 * package file name from a URL, and accepting a package only when the comment's file and version
 * match the announced release and that version is newer than the running one. Each table case runs
 * on its own and prints its input on failure.
 */
#include "updater/signed_release.h"

#include <gtest/gtest.h>

using namespace vdz;

namespace {
// Builds a Release with only version and url set, the two fields these cases read.
Release release(const char* version, const char* url) {
    Release r;
    r.version = version;
    r.url = url;
    return r;
}
} // namespace

TEST(SignedRelease, ReadsTheVersionAndFileOfATrustedComment) {
    const auto ok = parse_trusted_comment("timestamp:1765000000\tfile:Vididezida-0.15.0.AppImage\tversion:0.15.0");
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(ok->version, "0.15.0");
    EXPECT_EQ(ok->file, "Vididezida-0.15.0.AppImage");
    // Tabs and spaces both separate fields and their order does not matter; a missing, empty,
    // unparsable or repeated version or file field makes the comment invalid, as does an empty
    // comment.
    struct Case {
        const char* comment;
        bool ok;
    } cases[] = {
        {"version:0.15.0 file:a.AppImage", true},
        {"file:a.AppImage version:0.15.0 timestamp:1", true},
        {"Vididezida 0.15.0", false},
        {"version:0.15.0", false},
        {"file:a.AppImage", false},
        {"version:quinze file:a.AppImage", false},
        {"version: file:a.AppImage", false},
        {"version:0.15.0 file:", false},
        {"version:0.15.0 version:0.13.0 file:a.AppImage", false},
        {"version:0.15.0 file:a.AppImage file:b.AppImage", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_trusted_comment(c.comment).ok(), c.ok) << c.comment;
}

TEST(SignedRelease, PackageFileNameIsTheLastPathComponentDecoded) {
    EXPECT_EQ(package_file_name("https://maj.example/paquets/Vididezida-0.15.0.AppImage"), "Vididezida-0.15.0.AppImage");
    // Percent-escapes are decoded, so %20 becomes a space, and the query and fragment are dropped
    // before the last component is taken.
    EXPECT_EQ(package_file_name("https://maj.example/p/Vididezida%200.15.0.AppImage?x=1#y"), "Vididezida 0.15.0.AppImage");
    // A URL ending in a slash has an empty last component.
    EXPECT_EQ(package_file_name("https://maj.example/"), "");
}

// The rollback of the probe: a manifest announcing 0.15.0 served an older package, correctly signed. The package's
// signed comment names its real version, which must match the manifest's and be newer than the running one.
TEST(SignedRelease, AcceptsOnlyThePackageTheManifestAnnouncesAndOnlyANewerOne) {
    const auto r15 = release("0.15.0", "https://maj.example/paquets/Vididezida-0.15.0.AppImage");
    struct Case {
        const char* what;
        Release release;
        const char* comment;
        const char* current;
        bool ok;
    } cases[] = {
        {"the announced release", r15, "timestamp:1\tfile:Vididezida-0.15.0.AppImage\tversion:0.15.0", "0.14.1", true},
        {"an older package under a newer manifest", r15, "timestamp:1\tfile:Vididezida-0.15.0.AppImage\tversion:0.13.0",
         "0.14.1", false},
        {"another file of the same version", r15, "file:Vididezida-0.15.0.deb\tversion:0.15.0", "0.14.1", false},
        {"a comment naming neither", r15, "Vididezida 0.15.0", "0.14.1", false},
        {"the running version, re-announced", release("0.14.1", "https://maj.example/p/V.AppImage"),
         "file:V.AppImage\tversion:0.14.1", "0.14.1", false},
        {"an older version announced as such", release("0.13.0", "https://maj.example/p/V.AppImage"),
         "file:V.AppImage\tversion:0.13.0", "0.14.1", false},
    };
    for (const auto& c : cases) {
        // The running version 0.14.1, re-announced with a matching comment, fails just as an older
        // one does, so the signed version must be strictly newer than current.
        const auto status = check_signed_release(c.comment, c.release, c.current);
        EXPECT_EQ(status.ok(), c.ok) << c.what << ": " << (status.ok() ? "" : status.error());
    }
}
