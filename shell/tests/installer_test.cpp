/*
 * Checks how the updater classifies its own installation and how it puts a downloaded package in
 * place. detect_installation and installation_of_process map an image path and an executable path
 * to a packaging kind, replace_image rewrites an image file (following a link to its target) while
 * keeping its mode, and install_package refuses plain builds. The file-system tests each work in a
 * fresh mkdtemp directory that they remove at the end.
 */
#include "updater/installer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vdz;

// An absolute image path makes an Image installation whatever the executable path; without one, an
// executable under /usr/bin is a system package and one elsewhere is Plain.
TEST(Installer, DetectsHowTheProgramWasInstalled) {
    EXPECT_EQ(
        detect_installation("/home/u/Vididezida.AppImage", "/tmp/.mount_x/usr/bin/vididezida").packaging,
        Packaging::Image);
    // Even with an empty executable path the image path is kept verbatim.
    EXPECT_EQ(detect_installation("/home/u/Vididezida.AppImage", "").image_path,
              "/home/u/Vididezida.AppImage");
    EXPECT_EQ(detect_installation(nullptr, "/usr/bin/vididezida").packaging, Packaging::SystemPackage);
    // A relative image path is not taken as an image, so the /opt executable decides: Plain.
    EXPECT_EQ(detect_installation("relative.AppImage", "/opt/v/vididezida").packaging, Packaging::Plain);
    EXPECT_EQ(packaging_name(Packaging::Image), "appimage");
    EXPECT_EQ(packaging_name(Packaging::SystemPackage), "deb");
    EXPECT_EQ(system_package_command("/tmp/p.deb"),
              (std::vector<std::string>{"pkexec", "dpkg", "-i", "/tmp/p.deb"}));
}

// The packaging the page is told and the one the updater installs by both come from the executable's real
// path.
TEST(Installer, ReadsThisProcessExecutableThroughItsLink) {
    // mkdtemp rewrites the XXXXXX inside the buffer, so tmpl must be a writable string and not a
    // literal.
    std::string tmpl = (fs::temp_directory_path() / "vdz-exe-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());
    // Each link is passed as the executable link to read, and its target decides the packaging.
    fs::create_symlink("/usr/bin/vididezida", dir / "deb");
    fs::create_symlink("/opt/vididezida/vididezida", dir / "plain");
    EXPECT_EQ(installation_of_process(nullptr, (dir / "deb").c_str()).packaging, Packaging::SystemPackage);
    EXPECT_EQ(installation_of_process(nullptr, (dir / "plain").c_str()).packaging, Packaging::Plain);
    // A given image path still wins over the link's target.
    EXPECT_EQ(installation_of_process("/home/u/V.AppImage", (dir / "deb").c_str()).packaging,
              Packaging::Image);
    // A link that does not exist falls back to Plain instead of failing.
    EXPECT_EQ(installation_of_process(nullptr, (dir / "absent").c_str()).packaging, Packaging::Plain);
    fs::remove_all(dir);
}

TEST(Installer, ReplacesTheImageInPlaceKeepingItsPermissions) {
    std::string tmpl = (fs::temp_directory_path() / "vdz-inst-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());
    const auto image = dir / "Vididezida.AppImage";
    std::ofstream(image) << "ancienne version";
    fs::permissions(image, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const std::string next = "nouvelle version, plus longue";
    // The new content is longer than the old, so a partial overwrite would leave a mismatch.
    ASSERT_TRUE(replace_image(image, std::vector<std::uint8_t>(next.begin(), next.end())).ok());
    std::ifstream in(image);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), next);
    EXPECT_EQ(fs::status(image).permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // One entry left in the directory means no temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // A missing file and a directory both fail rather than being created or overwritten.
    EXPECT_FALSE(replace_image(dir / "absent.AppImage", {}).ok());
    EXPECT_FALSE(replace_image(dir.string(), {}).ok()) << "a folder is not an image";
    fs::remove_all(dir);
}

TEST(Installer, APlainBuildIsNeverReplaced) {
    // Plain builds have no install path, so any bytes are refused.
    const auto status = install_package({Packaging::Plain, {}}, std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_FALSE(status.ok());
}

// APPIMAGE naming a link (a launcher pointing to a versioned image): the image it points to is replaced and the
// link stays a link to it.
TEST(Installer, ReplacesTheFileALinkPointsToAndKeepsTheLink) {
    std::string tmpl = (fs::temp_directory_path() / "vdz-inst-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());
    fs::create_directory(dir / "versions");
    const auto real = dir / "versions" / "Vididezida-0.14.1.AppImage";
    std::ofstream(real) << "ancienne version";
    fs::permissions(real, fs::perms::owner_all);
    const auto link = dir / "Vididezida.AppImage";
    fs::create_symlink(real, link);
    const std::string next = "nouvelle version";
    // Replacing through the link must write the versioned file, not turn the link into a regular
    // file.
    ASSERT_TRUE(replace_image(link, std::vector<std::uint8_t>(next.begin(), next.end())).ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), real);
    std::ifstream in(real);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), next);
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_all);
    // The versions folder must still hold only the one image after the swap.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "versions"), fs::directory_iterator()), 1);
    fs::remove(real);
    // Removing the target leaves a dangling link, which must fail.
    EXPECT_FALSE(replace_image(link, {}).ok()) << "a broken link has no image to replace";
    fs::remove_all(dir);
}
