/*
 * Checks that escaped text survives the script parser: each case is escaped, wrapped first in
 * single and then in double quotes, and passed to keep() in a fresh PageScript, whose received
 * array must then hold the text twice, unchanged.
 */
#include "../PageScript.h"

#include "platform/browser/PageText.h"

#include <gtest/gtest.h>

TEST(PageText, EveryTextArrivesInThePageAsTheSameString) {
    const std::string cases[] = {
        "plain",
        "it's \"quoted\" and back\\slashed",
        "ends with a backslash\\",
        "lines\nand\rtabs\t, a bell \x07 and a delete \x7f",
        "</script><script>alert(1)</script>",
        "separators \xe2\x80\xa8 and \xe2\x80\xa9",
        "umlauts \xc3\xa4\xc3\xb6 and an emoji \xf0\x9f\x98\x80",
        "",
    };
    for (const std::string& text : cases) {
        PageScript page;
        // One escaped form has to work inside either quote, so both quote characters must come out
        // escaped.
        for (const char quote : {'\'', '"'}) {
            const std::string statement =
                std::string("keep(") + quote + escapedForPage(text) + quote + ");";
            ASSERT_TRUE(page.run(statement)) << statement;
        }
        EXPECT_EQ(page.text("received[0]"), text);
        EXPECT_EQ(page.text("received[1]"), text);
        EXPECT_EQ(page.text("received.length"), "2");
    }
}

TEST(PageText, EscapesBothQuotesAndTheScriptEnd) {
    EXPECT_EQ(escapedForPage("a'b\"c</d"), "a\\'b\\\"c<\\/d");
    EXPECT_EQ(singleQuotedForPage("it's"), "'it\\'s'");
    EXPECT_EQ(doubleQuotedForPage("a\"b"), "\"a\\\"b\"");
}
