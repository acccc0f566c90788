// The view's cache operations reach the one shared table from every view.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <filesystem>
#include <string>

#include "engine/cache/DocumentCache.h"
#include "engine/view/wxHtml.h"
#include "tests/support/TestSupport.h"

namespace {

// What the first view adds, the second finds, removes and clears, so a table kept per view would
// fail here. The count of 2 has to be taken before the removal.
TEST(DocumentCacheView, ViewsShareOneTable) {
    std::string dir = testsupport::MakeTempDir("viewcache");
    SharedDocumentCache().SetDirectory(dir.c_str());
    std::string file = dir + "/body.tmp";
    ASSERT_TRUE(testsupport::WriteFile(file, "x"));

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "cache");
    wxHtml* first = new wxHtml(frame, 0, 0, 200, 100);
    wxHtml* second = new wxHtml(frame, 0, 100, 200, 100);
    first->AddToCache("http://h/page", file.c_str(), "lm", "ex", 0, "text/html", 0);
    first->AddToCache("file:///visited.htm", "", "", "", 0, "", 0);

    RefString localFile, lastModified, expires, contentType;
    // Starts at -1 so that the 0 expected below must have been written by the lookup.
    int errorFlag = -1;
    ASSERT_EQ(1, second->LookupCache("http://h/page", &localFile, &lastModified, &expires, &errorFlag,
                                     &contentType, 1));
    EXPECT_STREQ(file.c_str(), localFile.Text());
    EXPECT_STREQ("text/html", contentType.Text());
    EXPECT_EQ(0, errorFlag);

    PointerList entries;
    wxHtml::ListCacheEntries(entries);
    EXPECT_EQ(2, entries.Count());

    // The result tells whether an entry was removed: 1 for the first call, 0 for the repeat on the
    // same URL.
    EXPECT_EQ(1, second->RemoveFromCache("file:///visited.htm"));
    EXPECT_EQ(0, second->RemoveFromCache("file:///visited.htm"));
    // Clearing also deletes the local file behind the cached page, so body.tmp must be gone from
    // disk afterwards.
    second->ClearCache();
    EXPECT_EQ(0, first->LookupCache("http://h/page", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_FALSE(std::filesystem::exists(file));

    frame->Destroy();
    SharedDocumentCache().SetDirectory("");
}

}  // namespace
