#include "file_commands.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <string>
#include <sys/file.h>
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

std::string_view path_refusal(std::string_view path) {
    if (path.find('\0') != std::string_view::npos)
        return kRefusedNul;
    if (path.empty() || path.front() != '/')
        return kRefusedRelative;
    return {};
}

bool chemin_existe(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// "<description> (os error <n>)": the kind and number of the system error, as the page's console shows it.
static std::string os_error(int err) {
    return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

namespace {

constexpr std::string_view kTempMark = ".vdz-";
constexpr std::size_t kTempNameKeep = 200;

bool is_mkstemp_tail(std::string_view tail) {
    if (tail.size() != 6)
        return false;
    for (char c : tail)
        if (!g_ascii_isalnum(c))
            return false;
    return true;
}

} // namespace

bool is_our_temporary_name(std::string_view entry, std::string_view target_name) {
    if (entry.size() < 2 || entry.front() != '.')
        return false;
    // ".<any name>.vdz-XXXXXX": made by this version for any target of the folder.
    if (entry.size() > 1 + kTempMark.size() + 6) {
        const auto mark = entry.size() - 6 - kTempMark.size();
        if (entry.substr(mark, kTempMark.size()) == kTempMark && is_mkstemp_tail(entry.substr(entry.size() - 6)))
            return mark > 1;
    }
    // ".<this name>.XXXXXX": the form of earlier versions, recognised for this target only.
    const auto kept = target_name.substr(0, kTempNameKeep);
    return entry.size() == 1 + kept.size() + 1 + 6 && entry.substr(1, kept.size()) == kept &&
           entry[1 + kept.size()] == '.' && is_mkstemp_tail(entry.substr(entry.size() - 6));
}

int remove_stale_temporaries(const std::string& folder, std::string_view target_name) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    const int dfd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!is_our_temporary_name(name, target_name))
            continue;
        // Only a regular file of ours, and only when no live writer holds its lock: a write in progress in
        // another instance keeps its temporary file.
        const int fd = ::openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
        if (ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(dfd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

Status ecrire_fichier_texte(const std::string& path, std::string_view contenu) {
    if (const auto refusal = path_refusal(path); !refusal.empty())
        return Error{std::string(refusal)};
    if (!chemin_autorise(path))
        return Error{std::string(kRefusedExtension)};

    const auto slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    // The temporary name must fit the folder's name limit (255 bytes) even when the target's name nearly fills it.
    std::string temp = folder + "/." + name.substr(0, kTempNameKeep) + std::string(kTempMark) + "XXXXXX";

    // The target's folder must exist: it is not created. Checked first so the error is about the folder.
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0)
        return Error{os_error(errno)};

    // Replacing by rename needs only the folder's permission; a file the user may not write to stays refused,
    // as a plain truncating write would refuse it.
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return Error{os_error(errno)};

    // What earlier writes into this folder left when they were killed (a crash, a power cut).
    remove_stale_temporaries(folder, name);

    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Error{os_error(errno)};
    // Held until the file is renamed or the process ends: it tells a live write from an abandoned one.
    ::flock(fd, LOCK_EX);
    auto fail = [&](int err) {
        ::unlink(temp.c_str());
        ::close(fd);
        return Status(Error{os_error(err)});
    };

    // Owner only: a new file 0600; a replaced file keeps no more than its owner's read and write bits.
    const mode_t mode = replacing ? (old.st_mode & 0600) : 0600;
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
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail(errno);
    if (::close(fd) != 0)
        return Error{os_error(errno)};
    // Make the rename itself durable.
    if (const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return ok_status();
}

Status prepare_private_folder(const std::string& path) {
    if (g_mkdir_with_parents(path.c_str(), 0700) != 0)
        return Error{os_error(errno)};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Error{os_error(errno)};
    if ((st.st_mode & 0077) != 0 && st.st_uid == ::geteuid() && ::chmod(path.c_str(), 0700) != 0)
        return Error{os_error(errno)};
    return ok_status();
}

bool is_named_backup_name(std::string_view name) {
    constexpr std::string_view prefix = "vididezida-";
    constexpr std::string_view suffix = ".json";
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
        return false;
    const auto middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // slug: lower-case letters and digits in runs joined by single hyphens; then "-" and a tail of 1 to 6
    // letters and digits.
    const auto dash = middle.rfind('-');
    if (dash == std::string_view::npos || dash == 0)
        return false;
    const auto slug = middle.substr(0, dash);
    const auto tail = middle.substr(dash + 1);
    if (tail.empty() || tail.size() > 6)
        return false;
    for (char c : tail)
        if (!g_ascii_isalnum(c))
            return false;
    if (slug.front() == '-' || slug.back() == '-' || slug.find("--") != std::string_view::npos)
        return false;
    for (char c : slug)
        if (!(g_ascii_islower(c) || g_ascii_isdigit(c) || c == '-'))
            return false;
    return true;
}

Status retirer_ancienne_sauvegarde(const std::string& path) {
    if (const auto refusal = path_refusal(path); !refusal.empty())
        return Error{std::string(refusal)};
    const auto slash = path.rfind('/');
    if (!is_named_backup_name(std::string_view(path).substr(slash + 1)))
        return Error{std::string(kRefusedNotNamedBackup)};
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? ok_status() : Status(Error{os_error(errno)});
    if (!S_ISREG(st.st_mode))
        return Error{std::string(kRefusedNotNamedBackup)};
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return Error{os_error(errno)};
    return ok_status();
}

} // namespace vdz
