#include "bridge.h"

#include <gtest/gtest.h>

using namespace vdz;

namespace {

struct Answer {
    int calls = 0;
    bool ok = false;
    Json value;
    std::string error;
};

struct Harness {
    Bridge bridge;
    int runs = 0;
    Harness() {
        bridge.add("chemin_existe", {{"chemin", Arg::Text}}, [this](const Json& a, Reply r) {
            ++runs;
            r(Json(a["chemin"].get<std::string>() == "/"));
        });
        bridge.add("path.join", {{"parts", Arg::TextList}}, [this](const Json&, Reply r) {
            ++runs;
            r(Json("joined"));
        });
        bridge.add("dialog.message", {{"message", Arg::Text}}, [this](const Json&, Reply r) {
            ++runs;
            r(Json(nullptr));
        });
        bridge.add("app.version", {}, [this](const Json&, Reply r) {
            ++runs;
            r(Json("0.14.1"));
        });
    }
    Answer send(const std::string& message, const std::string& window = "main") {
        Answer a;
        bridge.dispatch(window, message, [&a](Result<Json> r) {
            ++a.calls;
            a.ok = r.ok();
            if (r.ok())
                a.value = r.value();
            else
                a.error = r.error();
        });
        return a;
    }
};

} // namespace

TEST(Bridge, RunsAPermittedCommandWithValidArguments) {
    Harness h;
    const auto a = h.send(R"({"cmd":"chemin_existe","args":{"chemin":"/"}})");
    EXPECT_EQ(a.calls, 1);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.value, Json(true));
    EXPECT_EQ(h.send(R"({"cmd":"app.version"})").value, Json("0.14.1"));
}

TEST(Bridge, RejectsWithoutRunningTheCommand) {
    struct Case {
        const char* message;
        const char* window;
        const char* error;
    } cases[] = {
        {R"({"cmd":"supprimer_tout","args":{}})", "main", "commande inconnue : supprimer_tout"},
        {R"({"cmd":"dialog.message","args":{"message":"x"}})", "main",
         "opération non permise : dialog.message"},
        {R"({"cmd":"chemin_existe","args":{"chemin":"/"}})", "autre",
         "opération non permise : chemin_existe"},
        {R"({"cmd":"chemin_existe","args":{}})", "main", "argument invalide : chemin"},
        {R"({"cmd":"chemin_existe"})", "main", "argument invalide : chemin"},
        {R"({"cmd":"chemin_existe","args":{"chemin":42}})", "main", "argument invalide : chemin"},
        {R"({"cmd":"chemin_existe","args":{"chemin":null}})", "main", "argument invalide : chemin"},
        {R"({"cmd":"chemin_existe","args":{"chemin":["/"]}})", "main", "argument invalide : chemin"},
        {R"({"cmd":"path.join","args":{"parts":["a",1]}})", "main", "argument invalide : parts"},
        {R"({"cmd":"chemin_existe","args":"/"})", "main", "message invalide : args doit être un objet"},
        {R"({"args":{}})", "main", "message invalide : cmd manquant"},
        {R"({"cmd":7})", "main", "message invalide : cmd manquant"},
        {"not json", "main", "message invalide : objet {cmd, args} attendu"},
        {"null", "main", "message invalide : objet {cmd, args} attendu"},
    };
    for (const auto& c : cases) {
        Harness h;
        const auto a = h.send(c.message, c.window);
        EXPECT_EQ(a.calls, 1) << c.message;
        EXPECT_FALSE(a.ok) << c.message;
        EXPECT_EQ(a.error, c.error) << c.message;
        EXPECT_EQ(h.runs, 0) << c.message;
    }
}

TEST(Bridge, AnswersForAHandlerThatThrows) {
    Bridge bridge;
    bridge.add("app.name", {}, [](const Json&, Reply) { throw std::runtime_error("boom"); });
    int calls = 0;
    std::string error;
    bridge.dispatch("main", R"({"cmd":"app.name"})", [&](Result<Json> r) {
        ++calls;
        error = r.error();
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error, "erreur interne : boom");
}

TEST(Bridge, AnswersWithAFileNameThatIsNotUtf8) {
    const Json answer = Json::array({"/home/u/caf\xe9.json", "ok"});
    std::string text;
    ASSERT_NO_THROW(text = answer_json(answer));
    EXPECT_EQ(text, "[\"/home/u/caf\xef\xbf\xbd.json\",\"ok\"]");
    EXPECT_EQ(Json::parse(text)[1], "ok");
}
