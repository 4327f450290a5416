/*
 * Opens and writes the self-test report through a raw descriptor. open_report hands the descriptor
 * back, and write_report closes it whether its write succeeds or fails.
 */
#include "self_test_report.h"

#include "file_commands.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vdz {

Result<int> open_report(const std::string& path) {
    if (!chemin_autorise(path))
        return Error{std::string(kRefusedExtension)};
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return Error{std::strerror(errno)};
    return fd;
}

Status write_report(int fd, std::string_view line) {
    std::string text(line);
    text += '\n';
    std::size_t done = 0;
    // Loops because write may accept only part of the text; an interrupted call is retried.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return Error{std::strerror(errno)};
        }
        done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    return ok_status();
}

} // namespace vdz
