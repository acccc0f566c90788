/*
 * Checks the feature switches of the four program variants against a table, then that the current
 * variant can be switched.
 */
#include <gtest/gtest.h>

#include "engine/base/Deliverable.h"

TEST(Deliverable, EachProgramDiffersWhereItShould) {
    struct Row { const Deliverable* d; const char* name; bool cookies; RequestLimit limit; bool png; bool ssl; };
    const Row rows[] = {
        {&kTarpa32, "tarpa32", true, RequestLimit::FromProfile, true, false},
        {&kTarpa32Ssl, "tarpa32ssl", true, RequestLimit::FixedFour, true, true},
        {&kTarpa16S, "TARPA16S", false, RequestLimit::OneAtATime, false, false},
        {&kTarpaView16, "tarpaview16", false, RequestLimit::OneAtATime, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(r.d->programName, r.name);
        EXPECT_EQ(r.d->cookies, r.cookies);
        EXPECT_EQ(r.d->requestLimit, r.limit);
        EXPECT_EQ(r.d->pngAndJpeg, r.png);
        EXPECT_EQ(r.d->secureSockets, r.ssl);
    }
    // The current variant is one setting for the whole process. This expects tarpa32 to be in
    // force on entry, and the last call restores it so that later tests find it again.
    EXPECT_EQ(&CurrentDeliverable(), &kTarpa32);
    SetDeliverable(kTarpa16S);
    EXPECT_EQ(&CurrentDeliverable(), &kTarpa16S);
    SetDeliverable(kTarpa32);
}
