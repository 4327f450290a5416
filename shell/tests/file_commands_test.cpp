#include "file_commands.h"

#include <csignal>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/file.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vdz;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "vdz-fc-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(CheminAutorise, FollowsTheExtensionOfTheLastComponent) {
    struct Case {
        std::string path;
        bool allowed;
    } cases[] = {
        {"/d/a.txt", true},
        {"/d/a.TXT", true},
        {"/d/a.Txt", true},
        {"/d/a.svg", true},
        {"/d/a.SVG", true},
        {"/d/a.sVg", true},
        {"/d/a.csv", true},
        {"/d/a.CSV", true},
        {"/d/a.CsV", true},
        {"/d/a.json", true},
        {"/d/a.JSON", true},
        {"/d/a.JsOn", true},
        {"relative.json", true},
        {"/d/x.sh.json", true},
        {"/d.json/a.txt", true},
        {"/d/x.json.sh", false},
        {"/d/.json", false},
        {"/d/a.json/..", false},
        {"..", false},
        {"/d/noextension", false},
        {"/d/a.", false},
        {"/d.json/noext", false},
        {"/d/a.log", false},
        {"/d/a.jsonx", false},
        {"/d/a.json ", false},
        {"", false},
        {"/d/a.j\xffson", false},
        {"/d/a.\xe9json", false},
        {"/d/a.json/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chemin_autorise(c.path), c.allowed) << c.path;
}

TEST(EcrireFichierTexte, CreatesAFileWithTheUtf8Text) {
    TempDir dir;
    const auto target = dir.path / "sauvegarde.json";
    ASSERT_TRUE(ecrire_fichier_texte(target, "{\"nom\":\"Élodie\"}").ok());
    EXPECT_EQ(read(target), "{\"nom\":\"Élodie\"}");
}

TEST(EcrireFichierTexte, ReplacesAnExistingFileEntirelyKeepingNoMoreThanItsOwnersRights) {
    TempDir dir;
    const auto target = dir.path / "notes.txt";
    std::ofstream(target) << std::string(4096, 'x');
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(ecrire_fichier_texte(target, "court").ok());
    EXPECT_EQ(read(target), "court");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(EcrireFichierTexte, WritesANameThatNearlyFillsTheNameLimit) {
    TempDir dir;
    const auto target = dir.path / (std::string(250, 'n') + ".json");
    ASSERT_TRUE(ecrire_fichier_texte(target, "{}").ok());
    EXPECT_EQ(read(target), "{}");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(EcrireFichierTexte, MissingFolderGivesTheSystemErrorText) {
    TempDir dir;
    const auto status = ecrire_fichier_texte(dir.path / "absent" / "a.json", "{}");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "No such file or directory (os error 2)");
    EXPECT_FALSE(fs::exists(dir.path / "absent"));
}

TEST(EcrireFichierTexte, RefusedExtensionTouchesNothing) {
    TempDir dir;
    const auto existing = dir.path / "script.sh";
    std::ofstream(existing) << "echo ok";
    for (const auto& name : {"script.sh", "nouveau.sh", "x.json.sh", ".json", "sans"}) {
        const auto status = ecrire_fichier_texte(dir.path / name, "rm -rf /");
        ASSERT_FALSE(status.ok()) << name;
        EXPECT_EQ(status.error(), "chemin refusé : extension non autorisée à l'écriture") << name;
    }
    EXPECT_EQ(read(existing), "echo ok");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(EcrireFichierTexte, WritingOverAFolderFailsWithTheSystemTextAndKeepsIt) {
    TempDir dir;
    fs::create_directory(dir.path / "dossier.json");
    const auto status = ecrire_fichier_texte(dir.path / "dossier.json", "{}");
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().find("(os error "), std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir.path / "dossier.json"));
}

TEST(CheminExiste, AnswersFromTheFileSystemMetadata) {
    TempDir dir;
    std::ofstream(dir.path / "f.txt") << "x";
    fs::create_directory(dir.path / "sub");
    fs::create_symlink(dir.path / "gone", dir.path / "broken");
    fs::create_symlink(dir.path / "f.txt", dir.path / "link");
    struct Case {
        std::string name;
        bool exists;
    } cases[] = {{"f.txt", true}, {"sub", true}, {"link", true}, {"missing", false}, {"broken", false}};
    for (const auto& c : cases)
        EXPECT_EQ(chemin_existe(dir.path / c.name), c.exists) << c.name;
}

// Root ignores search permission, so the check runs in a child that has dropped to an unprivileged user.
TEST(CheminExiste, FalseUnderAFolderWithoutSearchPermission) {
    TempDir dir;
    fs::permissions(dir.path, fs::perms::owner_all | fs::perms::others_exec | fs::perms::others_read);
    fs::create_directory(dir.path / "ferme");
    std::ofstream(dir.path / "ferme" / "f.txt") << "x";
    fs::permissions(dir.path / "ferme",
                    fs::perms::owner_read | fs::perms::owner_write); // no search for anyone else
    const std::string inside = dir.path / "ferme" / "f.txt";
    const std::string open_folder = dir.path;

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        if (getuid() == 0)
            _exit(11);
        // 0: as expected; 1: the hidden file was reported; 2: the readable folder was not.
        if (chemin_existe(inside))
            _exit(1);
        if (!chemin_existe(open_folder))
            _exit(2);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(chemin_existe(inside)) << "the file is there for its owner";
}

// The file is replaced by a rename, which only the folder's permission governs: a read-only file in a writable
// folder must still be refused. Checked as an unprivileged user, since root may write anything.
TEST(EcrireFichierTexte, AFileWithoutWritePermissionIsRefusedAndKept) {
    TempDir dir;
    fs::permissions(dir.path, fs::perms::all); // anyone may create and rename here
    const auto target = dir.path / "lecture.json";
    std::ofstream(target) << "{\"garde\":1}";
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string path = target;

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        // 0: refused with the system's permission text; 1: written; 2: another message.
        const auto status = ecrire_fichier_texte(path, "{}");
        if (status.ok())
            _exit(1);
        _exit(status.error() == "Permission denied (os error 13)" ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read(target), "{\"garde\":1}");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

// A writer killed at any point leaves the last good copy or the new one, never a mix or a truncated file.
TEST(EcrireFichierTexte, AKilledWriteLeavesTheOldOrTheNewFileWhole) {
    TempDir dir;
    const auto target = dir.path / "sauvegarde.json";
    const std::string old_text(1 << 20, 'a');
    const std::string new_text(8 << 20, 'b');
    std::ofstream(target) << old_text;
    int saw_old = 0, saw_new = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            (void)ecrire_fichier_texte(target, new_text);
            _exit(0);
        }
        usleep(static_cast<useconds_t>(500 + round * 1500));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const std::string now = read(target);
        ASSERT_TRUE(now == old_text || now == new_text)
            << "round " << round << ": " << now.size() << " bytes";
        (now == old_text ? saw_old : saw_new)++;
        std::ofstream(target, std::ios::trunc) << old_text;
    }
    EXPECT_GT(saw_old, 0) << "no write was interrupted: the test proves nothing";
}

TEST(EcrireFichierTexte, NewFilesAreReadableByTheirOwnerOnlyWhateverTheUmask) {
    TempDir dir;
    const mode_t previous = ::umask(0);
    const auto status = ecrire_fichier_texte(dir.path / "sauvegarde.json", "{}");
    ::umask(previous);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(fs::status(dir.path / "sauvegarde.json").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(FileCommands, RefuseAPathHoldingANulOrNotAbsolute) {
    struct Case {
        std::string path;
        std::string_view refusal;
    } cases[] = {
        {std::string("/etc/passwd\0x", 13), kRefusedNul},
        {std::string("/tmp/x.sh\0.json", 15), kRefusedNul},
        {std::string("\0/a.json", 8), kRefusedNul},
        {"a.json", kRefusedRelative},
        {"./a.json", kRefusedRelative},
        {"../a.json", kRefusedRelative},
        {"~/a.json", kRefusedRelative},
        {"", kRefusedRelative},
        {"/tmp/a.json", {}},
        {"/", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(path_refusal(c.path), c.refusal) << c.path;
}

TEST(EcrireFichierTexte, WritesNothingForAPathHoldingANulOrARelativePath) {
    TempDir dir;
    const std::string nul = (dir.path / "x.sh").string() + std::string("\0.json", 6);
    const auto status = ecrire_fichier_texte(nul, "echo");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), kRefusedNul);
    const auto relative = ecrire_fichier_texte("relatif-vdz-test.json", "{}");
    ASSERT_FALSE(relative.ok());
    EXPECT_EQ(relative.error(), kRefusedRelative);
    EXPECT_FALSE(fs::exists("relatif-vdz-test.json"));
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(TemporaryFiles, OnlyOurOwnNamesAreRecognised) {
    struct Case {
        std::string entry;
        bool ours;
    } cases[] = {
        {".sauvegarde.json.vdz-aB3dE9", true},
        {".autre.txt.vdz-000000", true},
        {".sauvegarde.json.aB3dE9", true},  // earlier form, this target
        {".autre.json.aB3dE9", false},      // earlier form, another target: could be anything
        {".sauvegarde.json.vdz-aB3dE", false},
        {".sauvegarde.json.vdz-aB3dE!", false},
        {"sauvegarde.json.vdz-aB3dE9", false},
        {"..vdz-aB3dE9", false},
        {".bashrc.backup", false},
        {".sauvegarde.json", false},
        {"sauvegarde.json", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_our_temporary_name(c.entry, "sauvegarde.json"), c.ours) << c.entry;
}

TEST(TemporaryFiles, AWriteRemovesTheOnesInterruptedWritesLeftAndNothingElse) {
    TempDir dir;
    const auto put = [&](const std::string& name) { std::ofstream(dir.path / name) << "partiel"; };
    put(".sauvegarde.json.vdz-aB3dE9");
    put(".export.csv.vdz-Zz0000");
    put(".sauvegarde.json.Qw12Er");
    put(".autre.json.Qw12Er");
    put(".bashrc.backup");
    put("notes.txt");
    // A write under way in another instance: its temporary file is locked.
    put(".autre.json.vdz-L0ck3d");
    const int held = ::open((dir.path / ".autre.json.vdz-L0ck3d").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    fs::create_symlink(dir.path / "notes.txt", dir.path / ".lien.json.vdz-S1mL1k");

    ASSERT_TRUE(ecrire_fichier_texte(dir.path / "sauvegarde.json", "{}").ok());
    ::close(held);
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path))
        left.insert(e.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"sauvegarde.json", ".autre.json.Qw12Er", ".bashrc.backup", "notes.txt",
                                           ".autre.json.vdz-L0ck3d", ".lien.json.vdz-S1mL1k"}));
}

// Writers killed at random points leave their temporary files; the next write takes them all away.
TEST(TemporaryFiles, NoneRemainAfterKilledWritesAndOneMoreWrite) {
    TempDir dir;
    const auto target = dir.path / "sauvegarde.json";
    const std::string text(4 << 20, 'b');
    std::mt19937 random(20261215);
    int interrupted = 0;
    for (int round = 0; round < 25; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            (void)ecrire_fichier_texte(target, text);
            _exit(0);
        }
        usleep(static_cast<useconds_t>(random() % 20000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        for (const auto& e : fs::directory_iterator(dir.path))
            interrupted += e.path().filename().string().front() == '.';
        if (interrupted > 0 && round > 5)
            break;
        // Later rounds must find the earlier leftovers still there to prove anything.
    }
    ASSERT_GT(interrupted, 0) << "no write was interrupted: the test proves nothing";
    ASSERT_TRUE(ecrire_fichier_texte(target, "{}").ok());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    EXPECT_EQ(read(target), "{}");
}

TEST(RetirerAncienneSauvegarde, RemovesOnlyBackupsNamedAfterAPatient) {
    struct Case {
        std::string name;
        bool named_backup;
    } cases[] = {
        {"vididezida-helene-nunez-gomez-k3x9q2.json", true},
        {"vididezida-sans-nom-x.json", true},
        {"vididezida-ida-sao-tome-ent1ab.json", true},
        {"vididezida-lea-roy-ABCdef.json", true},
        {"vididezida-0123456789abcdef.json", false}, // the nameless form kept by every new backup
        {"vididezida-lea-roy-abcdefg.json", false},
        {"vididezida--roy-abc.json", false},
        {"vididezida-Lea-roy-abc.json", false},
        {"vididezida-lea-roy-abc.txt", false},
        {"vididezida-lea-roy-.json", false},
        {"autre-lea-roy-abc.json", false},
        {".bashrc", false},
        {"vididezida-lea roy-abc.json", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_named_backup_name(c.name), c.named_backup) << c.name;

    TempDir dir;
    std::ofstream(dir.path / "vididezida-lea-roy-abcdef.json") << "{}";
    std::ofstream(dir.path / "garde.json") << "{}";
    fs::create_symlink(dir.path / "garde.json", dir.path / "vididezida-lien-roy-abc.json");
    EXPECT_TRUE(retirer_ancienne_sauvegarde(dir.path / "vididezida-lea-roy-abcdef.json").ok());
    EXPECT_FALSE(fs::exists(dir.path / "vididezida-lea-roy-abcdef.json"));
    EXPECT_TRUE(retirer_ancienne_sauvegarde(dir.path / "vididezida-absent-roy-abc.json").ok()) << "already gone";
    EXPECT_EQ(retirer_ancienne_sauvegarde(dir.path / "garde.json").error(), kRefusedNotNamedBackup);
    EXPECT_EQ(retirer_ancienne_sauvegarde(dir.path / "vididezida-lien-roy-abc.json").error(), kRefusedNotNamedBackup);
    EXPECT_EQ(retirer_ancienne_sauvegarde("vididezida-lea-roy-abcdef.json").error(), kRefusedRelative);
    EXPECT_TRUE(fs::exists(dir.path / "garde.json"));
    EXPECT_TRUE(fs::is_symlink(dir.path / "vididezida-lien-roy-abc.json"));
}

TEST(PreparePrivateFolder, CreatesOwnerOnlyFoldersAndNarrowsAWideOne) {
    TempDir dir;
    const auto fresh = dir.path / "a" / "vididezida";
    ASSERT_TRUE(prepare_private_folder(fresh).ok());
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms::owner_all);
    const auto wide = dir.path / "large";
    fs::create_directory(wide);
    fs::permissions(wide, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    ASSERT_TRUE(prepare_private_folder(wide).ok());
    EXPECT_EQ(fs::status(wide).permissions(), fs::perms::owner_all);
}
