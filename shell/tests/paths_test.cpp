/*
 * Checks the path helpers against tables of inputs: normalize drops empty and dot segments and
 * resolves .. textually, join concatenates its pieces and normalizes the result, resolve starts
 * from the given directory and restarts at any absolute piece, and resolve_directory reads the
 * environment.
 */
#include "paths.h"

#include <gtest/gtest.h>

using namespace vdz;

TEST(Paths, NormalizeJoinResolve) {
    struct Case {
        std::string in, out;
    } normalize[] = {{"/a/b/../c", "/a/c"},
                     {"a//b/./c/", "a/b/c"},
                     {"/../x", "/x"},
                     {"../x/..", ".."},
                     {"", "."},
                     {"/", "/"},
                     {"./", "."},
                     {"a/../..", ".."}};
    // At the root .. is dropped ("/../x" gives "/x"), while relative paths keep leading ..; an
    // empty path becomes ".".
    for (const auto& c : normalize)
        EXPECT_EQ(path_normalize(c.in), c.out) << c.in;
    EXPECT_EQ(path_join({"/home/u/Sauvegardes", "dossier-2026.json"}),
              "/home/u/Sauvegardes/dossier-2026.json");
    // Unlike resolve, a later absolute piece is appended, not restarted from.
    EXPECT_EQ(path_join({"/home/u/", "/x", "y"}), "/home/u/x/y");
    // Empty pieces are skipped, so only "a" remains.
    EXPECT_EQ(path_join({"", "a", ""}), "a");
    EXPECT_EQ(path_resolve({"a", "../b"}, "/cwd"), "/cwd/b");
    EXPECT_EQ(path_resolve({"a", "/abs", "c"}, "/cwd"), "/abs/c");
}

TEST(Paths, Components) {
    struct Case {
        std::string path, base, dir, ext;
        bool absolute;
    } cases[] = {{"/a/b/c.json", "c.json", "/a/b", "json", true},
                 {"c.tar.gz", "c.tar.gz", ".", "gz", false},
                 {"/a/.profil", ".profil", "/a", "", true},
                 {"/a/b/", "b", "/a", "", true},
                 {"/", "", "/", "", true},
                 {"x/..", "..", "x", "", false}};
    // Trailing slashes are ignored, the extension is only the last one and has no dot, and a
    // leading-dot name has none.
    for (const auto& c : cases) {
        EXPECT_EQ(path_basename(c.path), c.base) << c.path;
        EXPECT_EQ(path_dirname(c.path), c.dir) << c.path;
        EXPECT_EQ(path_extname(c.path), c.ext) << c.path;
        EXPECT_EQ(path_is_absolute(c.path), c.absolute) << c.path;
    }
    EXPECT_EQ(path_basename("/a/rapport.json", ".json"), "rapport");
    // The suffix is kept when it is the whole name.
    EXPECT_EQ(path_basename("/a/.json", ".json"), ".json");
}

TEST(Paths, StandardDirectories) {
    // setenv with overwrite 1 changes the process environment for any test that runs afterwards.
    setenv("HOME", "/home/essai", 1);
    setenv("XDG_DATA_HOME", "/home/essai/.local/share", 1);
    EXPECT_EQ(*resolve_directory("home", "fr.x.vididezida"), "/home/essai");
    EXPECT_EQ(*resolve_directory("app_data", "fr.x.vididezida"), "/home/essai/.local/share/fr.x.vididezida");
    // The temp directory is only checked for success; an unknown name fails.
    EXPECT_TRUE(resolve_directory("temp", "id").ok());
    EXPECT_FALSE(resolve_directory("racine", "id").ok());
}
