#include "events.h"

#include <gtest/gtest.h>

using namespace vdz;

TEST(Events, DeliversToEveryListenerOfTheEventOnly) {
    std::vector<std::string> sent;
    EventHub hub([&sent](const std::string& s) { sent.push_back(s); });
    const long a = hub.listen("sauvegarde");
    const long b = hub.listen("sauvegarde");
    hub.listen("autre");
    EXPECT_NE(a, b);
    EXPECT_EQ(hub.emit("sauvegarde", Json{{"ok", true}}), 2u);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], EventHub::delivery_script(a, "sauvegarde", Json{{"ok", true}}));
    hub.unlisten("sauvegarde", a);
    sent.clear();
    EXPECT_EQ(hub.emit("sauvegarde", nullptr), 1u);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(hub.emit("personne", nullptr), 0u);
}

TEST(Events, DeliveryScriptEncodesNamesAndPayloadsAsJson) {
    const auto script = EventHub::delivery_script(3, "x\"); alert(1); (\"", Json("</script>\u2028"));
    EXPECT_EQ(script, "window.__vididezida && window.__vididezida.deliver(3, \"x\\\"); alert(1); (\\\"\", "
                      "\"</script>\u2028\");");
}

TEST(Events, BridgeCommands) {
    Bridge bridge;
    std::vector<std::string> sent;
    EventHub hub([&sent](const std::string& s) { sent.push_back(s); });
    const std::string label = "main";
    register_event_commands(bridge, hub, label);
    Json id;
    bridge.dispatch("main", R"({"cmd":"event.listen","args":{"event":"e"}})",
                    [&](Result<Json> r) { id = r.value(); });
    ASSERT_TRUE(id.is_number_integer());
    std::string error;
    bridge.dispatch("main", R"({"cmd":"event.emit_to","args":{"target":"autre","event":"e"}})",
                    [&](Result<Json> r) { error = r.error(); });
    EXPECT_EQ(error, "fenêtre inconnue : autre");
    EXPECT_TRUE(sent.empty());
    bridge.dispatch("main", R"({"cmd":"event.emit_to","args":{"target":"main","event":"e","payload":5}})",
                    [](Result<Json>) {});
    EXPECT_EQ(sent.size(), 1u);
}
