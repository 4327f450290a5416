#include "file_commands.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vdz {

std::string path_extension(std::string_view path) {
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "..")
        return {};
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    const auto ext = name.substr(dot + 1);
    if (!g_utf8_validate(ext.data(), static_cast<gssize>(ext.size()), nullptr))
        return {};
    return std::string(ext);
}

bool chemin_autorise(std::string_view path) {
    std::string ext = path_extension(path);
    for (auto& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    static constexpr std::array<std::string_view, 4> allowed{"txt", "svg", "csv", "json"};
    for (auto a : allowed)
        if (ext == a)
            return true;
    return false;
}

bool chemin_existe(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// "<description> (os error <n>)": the kind and number of the system error, as the page's console shows it.
static std::string os_error(int err) {
    return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

Status ecrire_fichier_texte(const std::string& path, std::string_view contenu) {
    if (!chemin_autorise(path))
        return Error{std::string(kRefusedExtension)};

    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary name must fit the folder's name limit (255 bytes) even when the target's name nearly fills it.
    std::string temp = folder + "/." + name.substr(0, 200) + ".XXXXXX";

    // The target's folder must exist: it is not created. Checked first so the error is about the folder.
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0)
        return Error{os_error(errno)};

    // Replacing by rename needs only the folder's permission; a file the user may not write to stays refused,
    // as a plain truncating write would refuse it.
    if (struct stat existing {}; ::stat(path.c_str(), &existing) == 0 &&
                                 ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return Error{os_error(errno)};

    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return Error{os_error(errno)};
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Status(Error{os_error(err)});
    };

    // Keep the permissions of the file being replaced; a new file gets read-write for all less the umask.
    struct stat old {};
    mode_t mode;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        return fail(errno);

    const char* p = contenu.data();
    std::size_t left = contenu.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return Error{os_error(err)};
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return Error{os_error(err)};
    }
    // Make the rename itself durable.
    if (const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return ok_status();
}

} // namespace vdz
