// Signatures made at test time by the minisign command, checked by our verifier.
#include "base64.h"
#include "updater/minisign.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vdz;

namespace {

// Reads the whole file in binary mode, byte for byte.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Generates the keys and signatures once per suite in a temporary folder with the minisign
// command, which must be on PATH.
class Minisign : public ::testing::Test {
protected:
    static inline fs::path dir;
    static void SetUpTestSuite() {
        std::string tmpl = (fs::temp_directory_path() / "vdz-minisign-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        // minisign writes the key id in the comment without leading zeros; about one key in sixteen has a
        // shorter comment. Keep a key whose file has the usual 152-character base64 form.
        for (int tries = 0; tries < 64; ++tries) {
            // -W makes a key without password and -f lets each retry overwrite the previous key;
            // if all 64 tries miss, the last key is kept and the 152-character check below fails.
            run("minisign -G -W -f -p k.pub -s k.key");
            const auto text = read(dir / "k.pub");
            if (text.find('\n') == 55)
                break;
        }
        // A second key, used only for the signature made with another key.
        run("minisign -G -W -p other.pub -s other.key");
        std::ofstream(dir / "paquet.bin") << "contenu du paquet 0.15.0";
        // -t sets the trusted comment that verify_minisign returns on success; -l at the next line
        // makes a legacy-format signature.
        run("minisign -S -s k.key -m paquet.bin -x paquet.sig -t 'version 0.15.0'");
        run("minisign -S -l -s k.key -m paquet.bin -x legacy.sig -t 'version 0.15.0'");
        run("minisign -S -s other.key -m paquet.bin -x other.sig -t 'version 0.15.0'");
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    // Runs inside the folder with all output discarded; an ASSERT failure in this static helper
    // returns only from it, so setup goes on with the next command.
    static void run(const std::string& cmd) {
        const std::string full = "cd '" + dir.string() + "' && " + cmd + " >/dev/null 2>&1 </dev/null";
        ASSERT_EQ(std::system(full.c_str()), 0) << cmd;
    }
    // Dereferences without checking, so a key file the parser rejects fails here rather than with
    // a message.
    static PublicKey key() { return *parse_public_key(read(dir / "k.pub")); }
    static std::vector<std::uint8_t> package() { return bytes(read(dir / "paquet.bin")); }
};

} // namespace

TEST_F(Minisign, AcceptsAGoodPrehashedSignature) {
    const auto comment = verify_minisign(key(), package(), read(dir / "paquet.sig"));
    ASSERT_TRUE(comment.ok()) << comment.error();
    EXPECT_EQ(*comment, "version 0.15.0");
    // The base64 form of the key file (the build setting) gives the same key.
    const auto text = read(dir / "k.pub");
    // The whole key file, both lines, is encoded, giving the 152 characters checked next.
    const auto b64 = base64_encode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    EXPECT_EQ(b64.size(), 152u);
    EXPECT_TRUE(verify_minisign(*parse_public_key_base64(b64), package(), read(dir / "paquet.sig")).ok());
}

TEST_F(Minisign, RefusesEveryBadSignature) {
    const std::string good = read(dir / "paquet.sig");
    auto tampered_comment = good;
    // The replacement has the same 14 characters, so the signature stays well formed and only the
    // trusted-comment check can reject it.
    tampered_comment.replace(tampered_comment.find("version 0.15.0"), 14, "version 9.99.9");
    auto tampered_package = package();
    // Flipping the lowest bit of the last byte changes the package by one bit.
    tampered_package.back() ^= 1;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        std::string signature;
        const char* error;
    } cases[] = {
        {"legacy", package(), read(dir / "legacy.sig"), "signature de l'ancien format refusée"},
        {"tampered file", tampered_package, good, "signature invalide"},
        {"tampered trusted comment", package(), tampered_comment,
         "commentaire de confiance de la signature invalide"},
        {"another key", package(), read(dir / "other.sig"), "signature faite avec une autre clé"},
        {"truncated", package(), good.substr(0, good.size() / 2), "signature mal formée"},
        {"empty", package(), "", "signature mal formée"},
        {"garbage", package(), "untrusted comment: x\n!!!\ntrusted comment: y\n!!!\n",
         "signature mal formée"},
    };
    for (const auto& c : cases) {
        // Errors are compared exactly, so each case must reach its own rejection path.
        const auto r = verify_minisign(key(), c.data, c.signature);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name;
    }
}

TEST_F(Minisign, RefusesMalformedPublicKeys) {
    const auto text = read(dir / "k.pub");
    // Rejects an empty key, a too-short base64 key, a file cut 10 bytes short, and a file whose
    // first line no longer has the form minisign writes.
    for (const std::string& bad : {std::string(""), std::string("RWQ="), text.substr(0, text.size() - 10),
                                  std::string("comment\n") + text.substr(text.find('\n') + 1)})
        EXPECT_FALSE(parse_public_key(bad).ok()) << bad;
    EXPECT_FALSE(parse_public_key_base64("pas du base64").ok());
}
