// The encoded text of a submission, without windows.
#include <gtest/gtest.h>

#include <string>

#include "engine/forms/FormControl.h"
#include "engine/forms/FormQuery.h"

// Checks how control names and values become the text of a request. FormEncode turns a blank into
// + and other bytes that need it into % and two hex digits, AppendFormPair joins encoded pairs
// into a query, and FormGetURL puts that query behind the action. FormControlTable gives the order
// in which a form's controls are visited.
TEST(FormQuery, EncodesBlanksControlEightBitAndReservedBytes) {
    struct Case {
        std::string text, encoded;
    } cases[] = {
        {"abcXYZ019", "abcXYZ019"},
        {"a b", "a+b"},
        {"&=#%+?", "%26%3D%23%25%2B%3F"},
        {std::string("\x01\t\n\r\x7f", 5), "%01%09%0A%0D%7F"},
        {std::string("\0", 1), "%00"},
        {"\xe9\x80\xff", "%E9%80%FF"},
        // punctuation that means nothing special in a query stays
        {"-_.~!*'();:@$,/[]", "-_.~!*'();:@$,/[]"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FormEncode(c.text), c.encoded) << c.text;
}

TEST(FormQuery, PairsAreJoinedWithAmpersands) {
    std::string q;
    // The first pair gets no ampersand before it, and the equals sign is written even when the
    // name or the value is empty.
    AppendFormPair(q, "", "Submit Form");
    AppendFormPair(q, "q", "a b&c");
    AppendFormPair(q, "n\xe9=", "");
    EXPECT_EQ(q, "=Submit+Form&q=a+b%26c&n%E9%3D=");
    EXPECT_EQ(FormGetURL("/s", q), "/s?=Submit+Form&q=a+b%26c&n%E9%3D=");
    EXPECT_EQ(FormGetURL("", "a=1"), "?a=1");
}

TEST(FormQuery, TheTableWalksBucketsByByteSumThenInsertionOrder) {
    FormControl button, q, c1, c2;
    button.name = "";   // bucket 0
    q.name = "q";       // 113 % 13 = 9
    c1.name = "c";      // 99 % 13 = 8
    c2.name = "c";
    FormControlTable table;
    for (FormControl* c : {&q, &c1, &button, &c2}) table.Insert(c);
    std::vector<FormControl*> order = table.InOrder();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], &button);
    EXPECT_EQ(order[1], &c1);
    EXPECT_EQ(order[2], &c2);
    EXPECT_EQ(order[3], &q);
    EXPECT_EQ(table.Find("c"), &c1);
    EXPECT_EQ(table.Find("zz"), nullptr);
    // Bytes count as unsigned: 510 % 13 = 3, whereas signed chars would sum to -2.
    EXPECT_EQ(FormControlTable::BucketOf("\xff\xff"), (255 * 2) % 13);
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
}
