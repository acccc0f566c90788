// The table of named references and the reading of numeric ones.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/parser/Entities.h"

namespace {

TEST(EntityTableTest, HoldsEveryLatin1CharacterOnceAndTheAsciiAndSecondNames) {
    ASSERT_EQ(tarpa::kEntityCount, 104);
    std::set<std::string> names;
    std::multiset<int> codes;
    for (int i = 0; i < tarpa::kEntityCount; ++i) {
        names.insert(tarpa::EntityName(i));
        codes.insert(tarpa::EntityCode(i));
        // Looks every name up again through EntityCharacter. The distinct-name count below matters
        // here: if two entries shared a name, the lookup could only ever return one of their
        // codes.
        EXPECT_EQ(tarpa::EntityCharacter(tarpa::EntityName(i)), tarpa::EntityCode(i)) << tarpa::EntityName(i);
    }
    EXPECT_EQ(names.size(), 104u);
    // The counts add up to the whole table: 96 codes from 160 to 255, one second name for each of
    // 166, 168, 175 and 208, and the four ASCII characters give 96 + 4 + 4 = 104.
    for (int c = 160; c <= 255; ++c) {
        int expected = (c == 166 || c == 168 || c == 175 || c == 208) ? 2 : 1;
        EXPECT_EQ((int)codes.count(c), expected) << c;
    }
    for (int c : {60, 62, 34, 38}) EXPECT_EQ(codes.count(c), 1u) << c;
}

TEST(EntityTableTest, Lookups) {
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"lt", 60},      {"gt", 62},      {"quot", 34},    {"amp", 38},     {"nbsp", 160},  {"plusm", 177},
        {"plusmn", -1},  {"AMP", -1},     {"Lt", -1},      {"AElig", 198},  {"aelig", 230}, {"yuml", 255},
        {"brkbar", 166}, {"die", 168},    {"hibar", 175},  {"Dstrok", 208}, {"ETH", 208},   {"eth", 240},
        {"#65", 65},     {"#321", 65},    {"#x41", 0},     {"# 66", 66},    {"#-190", 66},  {"#", 0},
        {"#256", 0},     {"#65abc", 65},  {"", -1},        {"!x", -1},      {"/y", -1},     {"szlig", 223},
    };
    // Unknown names yield -1, numbers without a usable value 0. Numbers keep their low eight bits,
    // so 321 - 256 = 65 and -190 + 256 = 66, while 256 becomes 0.
    for (const auto& c : cases) EXPECT_EQ(tarpa::EntityCharacter(c.text), c.code) << c.text;
}

}  // namespace
