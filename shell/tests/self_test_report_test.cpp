/*
 * Checks that open_report creates a report whose mode follows the umask and that write_report
 * stores the text plus a trailing newline, and that a refused extension or a missing folder fails
 * without creating any file, all inside a fresh mkdtemp directory.
 */
#include "self_test_report.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vdz;

TEST(SelfTestReport, CreatesTheReportReadWriteForAllLessTheUmask) {
    std::string tmpl = (fs::temp_directory_path() / "vdz-rep-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());
    // Read-write for all, 0666, less umask 027 gives the 0640 checked below.
    const mode_t old = ::umask(027);
    auto fd = open_report(dir / "rapport.txt");
    ::umask(old);
    ASSERT_TRUE(fd.ok());
    ASSERT_TRUE(write_report(*fd, "installee 0.15.0").ok());
    std::ifstream in(dir / "rapport.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "installee 0.15.0\n");
    struct stat st {};
    ::stat((dir / "rapport.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Refused extension or missing folder: an error, and nothing is created.
    EXPECT_FALSE(open_report(dir / "rapport.log").ok());
    EXPECT_FALSE(open_report(dir / "absent" / "rapport.txt").ok());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}
