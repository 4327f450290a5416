#pragma once
// The report file of the update self-test: one UTF-8 line ending with a line feed.
#include "result.h"

#include <string>
#include <string_view>

namespace vdz {

// Exit statuses of the self-test.
inline constexpr int kSelfTestDone = 0;
inline constexpr int kSelfTestUpdaterFailed = 1;
inline constexpr int kSelfTestReportRefused = 2;

// Opens (creates or truncates) the report file, read-write for all less the umask. An error when the path's
// extension is not one the shell may write, or when it cannot be created; nothing is created then.
Result<int> open_report(const std::string& path);

// Writes the line and a line feed, then closes the file.
Status write_report(int fd, std::string_view line);

} // namespace vdz
