#pragma once
// Puts a verified package in place, according to how the program was installed. Never restarts anything.
#include "result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vdz {

enum class Packaging { Image, SystemPackage, Plain };

struct Installation {
    Packaging packaging = Packaging::Plain;
    std::string image_path; // the self-contained image file, for Packaging::Image
};

// APPIMAGE (set by the image's runtime to the image file) means Image; an executable under /usr means the
// system package; anything else is a plain build that the updater does not replace.
Installation detect_installation(const char* appimage_env, const std::string& executable_path);
// The same, for this process: its executable is read from the link exe_link (/proc/self/exe).
Installation installation_of_process(const char* appimage_env, const char* exe_link = "/proc/self/exe");

std::string packaging_name(Packaging p); // "appimage", "deb", "binaire"

// Replaces the image file atomically: temporary file beside it with the same permissions, flushed, renamed
// over.
Status replace_image(const std::string& image_path, std::span<const std::uint8_t> bytes);

// The administrator-prompt command that installs a system package file.
std::vector<std::string> system_package_command(const std::string& package_file);

Status install_package(const Installation& where, std::span<const std::uint8_t> bytes);

} // namespace vdz
