/*
 * Works out how the running program was installed and installs a downloaded package to match.
 * install_package replaces an image file through a temporary file renamed over it. It installs a
 * system package by writing it to a temporary .deb and running the administrator-prompt command on
 * it, and it refuses a plain build.
 */
#include "installer.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vdz {

Installation detect_installation(const char* appimage_env, const std::string& executable_path) {
    // Only an absolute APPIMAGE counts; a relative or empty one falls through to the executable's
    // path.
    if (appimage_env != nullptr && appimage_env[0] == '/')
        return {Packaging::Image, appimage_env};
    // A prefix test: "/usr/bin/vididezida" gives SystemPackage, and "/opt/v/vididezida" gives
    // Plain.
    if (executable_path.rfind("/usr/", 0) == 0)
        return {Packaging::SystemPackage, {}};
    return {Packaging::Plain, {}};
}

Installation installation_of_process(const char* appimage_env, const char* exe_link) {
    gchar* exe = g_file_read_link(exe_link, nullptr);
    // An unreadable link gives an empty path, hence Plain unless APPIMAGE is set.
    const std::string exe_path = exe != nullptr ? exe : "";
    g_free(exe);
    return detect_installation(appimage_env, exe_path);
}

std::string packaging_name(Packaging p) {
    switch (p) {
    case Packaging::Image:
        return "appimage";
    case Packaging::SystemPackage:
        return "deb";
    case Packaging::Plain:
        return "binaire";
    }
    // Reached only for a value outside the enumerators.
    return "binaire";
}

static std::string os_error(const char* what, int err) {
    return std::string(what) + " : " + std::strerror(err) + " (os error " + std::to_string(err) + ")";
}

Status replace_image(const std::string& image_path, std::span<const std::uint8_t> bytes) {
    // APPIMAGE may name a link to the image (a launcher's "Vididezida.AppImage" pointing to a versioned file): the
    // file it points to is replaced, and the link kept, rather than the link turned into a file of its own while
    // the old image it pointed to stays what the user starts.
    char* resolved = ::realpath(image_path.c_str(), nullptr);
    if (resolved == nullptr)
        return Error{os_error("image introuvable", errno)};
    const std::string target = resolved;
    ::free(resolved);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return Error{os_error("image introuvable", errno)};
    if (!S_ISREG(st.st_mode))
        return Error{"l'image à remplacer n'est pas un fichier"};
    const auto slash = target.rfind('/');
    // The temporary file sits in the target's own folder so the rename stays on one file system.
    // "/home/u/V.AppImage" gives the folder "/home/u" and the temp "/home/u/.maj-XXXXXX", while
    // "/V.AppImage" gives the folder "/".
    const std::string folder = slash == 0 ? "/" : target.substr(0, slash);
    std::string temp = target.substr(0, slash + 1) + ".maj-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Error{os_error("installation impossible", errno)};
    // Removes the temporary file on any failure before the rename, so the old image stays
    // untouched.
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Status(Error{os_error("installation impossible", err)});
    };
    // mkostemp creates the file with mode 0600; the image's permission bits, the executable ones
    // included, are copied onto it.
    if (::fchmod(fd, st.st_mode & 07777) != 0)
        return fail(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    // A failed close can be the first report of a failed write (network file systems): the image is kept then.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return Error{os_error("installation impossible", err)};
    }
    // rename replaces the target in one step, so a reader sees either the whole old image or the
    // whole new one.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return Error{os_error("installation impossible", err)};
    }
    // The rename itself must reach the disk, or a power cut could bring the old image back.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // From here the new image is already in place; errors report the install as unfinished and
    // remove nothing.
    if (dfd < 0)
        return Error{os_error("installation inachevée", errno)};
    const int synced = ::fsync(dfd);
    // errno is saved before close, which could change it.
    const int sync_err = errno;
    ::close(dfd);
    if (synced != 0)
        return Error{os_error("installation inachevée", sync_err)};
    return ok_status();
}

std::vector<std::string> system_package_command(const std::string& package_file) {
    return {"pkexec", "dpkg", "-i", package_file};
}

Status install_package(const Installation& where, std::span<const std::uint8_t> bytes) {
    if (where.packaging == Packaging::Image)
        return replace_image(where.image_path, bytes);
    if (where.packaging == Packaging::Plain)
        return Error{
            "installation impossible : ce programme n'a été installé ni par une image ni par un paquet"};

    gchar* temp_name = nullptr;
    GError* error = nullptr;
    // g_file_open_tmp puts the file in the temporary directory and keeps the .deb ending after the
    // random part.
    const int fd = g_file_open_tmp("vididezida-XXXXXX.deb", &temp_name, &error);
    if (fd < 0) {
        std::string msg = error ? error->message : "fichier temporaire";
        g_clear_error(&error);
        return Error{"installation impossible : " + msg};
    }
    const std::string package_file = temp_name;
    g_free(temp_name);
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    if (!written) {
        ::unlink(package_file.c_str());
        return Error{"installation impossible : écriture du paquet"};
    }
    const auto command = system_package_command(package_file);
    std::vector<char*> argv;
    for (const auto& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int status = 0;
    const gboolean ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                      nullptr, nullptr, &status, &error);
    ::unlink(package_file.c_str());
    if (!ran) {
        std::string msg = error ? error->message : "pkexec";
        g_clear_error(&error);
        return Error{"installation impossible : " + msg};
    }
    // Fails on a non-zero exit status or on termination by a signal.
    if (!g_spawn_check_wait_status(status, nullptr))
        return Error{"installation du paquet refusée ou échouée"};
    return ok_status();
}

} // namespace vdz
