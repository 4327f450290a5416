/*
 * Table test for decide_navigation: only URIs on the app host of the program's own scheme are
 * shown, blob: and data: URIs become downloads, and every other URI is refused, including
 * near-misses of the app origin such as another host, userinfo, a port or a missing //.
 */
#include "navigation.h"

#include <gtest/gtest.h>
#include <string>

using namespace vdz;

TEST(Navigation, OnlyTheInterfaceIsShownBlobsAndDataAreDownloadedTheRestRefused) {
    struct Case {
        std::string uri;
        Navigation decision;
    } cases[] = {
        {"vididezida://app/index.html", Navigation::Allow},
        {"vididezida://app/index.html#/dossier/1", Navigation::Allow},
        {"vididezida://app/", Navigation::Allow},
        {"blob:vididezida://app/5d6c1a2e-0000-4000-8000-000000000000", Navigation::Download},
        {"data:text/plain;base64,eA==", Navigation::Download},
        {"data:text/html,<script>1</script>", Navigation::Download},
        {"about:blank", Navigation::Refuse},
        {"about:srcdoc", Navigation::Refuse},
        {"https://ardoval.fr/", Navigation::Refuse},
        {"http://127.0.0.1:8080/", Navigation::Refuse},
        {"file:///etc/passwd", Navigation::Refuse},
        {"javascript:alert(1)", Navigation::Refuse},
        {"vididezida://autre/index.html", Navigation::Refuse},
        {"vididezida://app.example/index.html", Navigation::Refuse},
        {"vididezida://app@ailleurs/index.html", Navigation::Refuse},
        {"vididezida://app:8080/index.html", Navigation::Refuse},
        {"vididezida:app/index.html", Navigation::Refuse},
        {"", Navigation::Refuse},
        {std::string("vididezida://app/\0x", 19), Navigation::Refuse},
    };
    // The last case is 19 bytes, built with an explicit length so the embedded NUL and the x after
    // it stay in the string.
    for (const auto& c : cases)
        EXPECT_EQ(decide_navigation(c.uri), c.decision) << c.uri;
}
