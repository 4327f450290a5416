#include "bridge_gtk.h"
#include "glib_ptr.h"

#include <gtest/gtest.h>

using namespace vdz;

namespace {
Result<Json> read(const char* script) {
    GObjectPtr<JSCContext> context(jsc_context_new());
    GObjectPtr<JSCValue> value(jsc_context_evaluate(context.get(), script, -1));
    return message_json(value.get());
}
} // namespace

TEST(BridgeMessages, ReadsThePagesValuesAsJson) {
    struct Case {
        const char* script;
        const char* json; // nullptr: refused
    } cases[] = {
        {"({cmd: 'chemin_existe', args: {chemin: '/tmp'}})", R"({"args":{"chemin":"/tmp"},"cmd":"chemin_existe"})"},
        {"({cmd: 'x', args: {rid: 3, n: 1.5, ok: true, rien: null, absent: undefined}})",
         R"({"args":{"n":1.5,"ok":true,"rid":3,"rien":null},"cmd":"x"})"},
        {"({parts: ['/a', 'b']})", R"({"parts":["/a","b"]})"},
        {"({n: Infinity})", R"({"n":null})"},
        {"'texte'", R"("texte")"},
        {"({f: function () {}})", nullptr},
        {"(() => { let v = 1; for (let i = 0; i < 40; i++) v = {v}; return v; })()", nullptr},
    };
    for (const auto& c : cases) {
        const auto got = read(c.script);
        if (c.json == nullptr) {
            EXPECT_FALSE(got.ok()) << c.script;
            continue;
        }
        ASSERT_TRUE(got.ok()) << c.script << ": " << got.error();
        EXPECT_EQ(got->dump(), c.json) << c.script;
        if (std::string(c.script).find("rid") != std::string::npos)
            EXPECT_TRUE((*got)["args"]["rid"].is_number_integer());
    }
}

// A text holding a NUL reaches the checks whole: "/etc/passwd\0x" must not arrive as "/etc/passwd".
TEST(BridgeMessages, KeepsANulInsideAText) {
    const auto got = read("({chemin: '/etc/passwd\\u0000x'})");
    ASSERT_TRUE(got.ok());
    EXPECT_EQ((*got)["chemin"].get<std::string>(), std::string("/etc/passwd\0x", 13));
}
