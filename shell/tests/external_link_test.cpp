#include "external_link.h"

#include <gtest/gtest.h>
#include <string>

using namespace vdz;

TEST(ExternalLink, OpensOnlyCheckedHttpsAndMailtoAddresses) {
    struct Case {
        std::string url;
        bool accepted;
    } cases[] = {
        {"https://ardoval.fr/aide", true},
        {"HTTPS://ardoval.fr/", true},
        {"https://ardoval.fr:8443/a?b=c#d", true},
        {"https://xn--ardval-bva.fr/", true},
        {"https://ardoval.fr/%C3%A9t%C3%A9", true},
        {"mailto:contact@ardoval.fr", true},
        {"mailto:contact@ardoval.fr?subject=Question%20sur%20Duredivoru", true},
        {"MAILTO:contact@ardoval.fr", true},
        // other schemes, however harmless they look
        {"http://ardoval.fr/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"vididezida://app/index.html", false},
        {"blob:vididezida://app/1234", false},
        {"ftp://ardoval.fr/", false},
        {"smb://serveur/partage", false},
        {"ardoval.fr", false},
        {"/etc/passwd", false},
        {"", false},
        // malformed https: and mailto:
        {"https://", false},
        {"https:///chemin", false},
        {"https:ardoval.fr", false},
        {"https://banque.fr@ailleurs.example/", false},
        {"https://user:pass@ardoval.fr/", false},
        {"https://ardoval.fr:99999/", false},
        {"https://[::1/", false},
        {"mailto:", false},
        {"mailto:?subject=x", false},
        {"mailto://ardoval.fr", false},
        // characters that split or disguise an address
        {"https://ardoval.fr/a b", false},
        {"https://ardoval.fr/\n--new-window", false},
        {"https://ardoval.fr/\t", false},
        {std::string("https://ardoval.fr/\0x", 21), false},
        {"https://ardoval.fr/\x7f", false},
        {"https://ardoval.fr/\xc2\x85", false},
        {"https://ardoval.fr/\xe2\x80\xae" "gpj.exe", false},
        {"https://ardoval.fr/\xe2\x81\xa6", false},
        {"https://ardoval.fr/\xff", false},
        {" https://ardoval.fr/", false},
    };
    for (const auto& c : cases) {
        const auto checked = checked_external_link(c.url);
        EXPECT_EQ(checked.ok(), c.accepted) << c.url << " -> " << (checked ? *checked : checked.error());
        if (checked)
            EXPECT_EQ(*checked, c.url);
        else
            EXPECT_EQ(checked.error().rfind("adresse refusée : ", 0), 0u) << checked.error();
    }
}

TEST(ExternalLink, RefusesAddressesLongerThanTheLimit) {
    const std::string base = "https://ardoval.fr/";
    const std::string longest = base + std::string(kMaxExternalLinkBytes - base.size(), 'a');
    EXPECT_TRUE(checked_external_link(longest).ok());
    EXPECT_FALSE(checked_external_link(longest + "a").ok());
}
