/*
 * Checks the free functions that decide how a name or URL is treated, without creating a view.
 * ClassifyLocalFile yields the kind that MediaWrapperPage turns into a page, and PathToFileURL and
 * FileURLToPath must undo each other. Nearly all of it is tables of strings in and out;
 * IsRegularFile is the one that looks at the disk.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/view/wxHtmlNavigation.h"
#include "tests/support/TestSupport.h"

TEST(NavigationRules, ExtensionComesFromTheLastComponent) {
    // kind and plain are separate answers. Only the HTML-like endings give plain false, so a .gif
    // is an Image and still counts as plain, and a name without an ending is a plain Page. Case
    // does not matter, and only the last ending counts: page.html.bak is judged by .bak and
    // becomes Other.
    struct Case {
        const char* name;
        LocalFileKind kind;
        bool plain;
    } cases[] = {
        {"/home/u/x.html", LocalFileKind::Page, false},
        {"/home/u/x.HTM", LocalFileKind::Page, false},
        {"/a/b.shtml", LocalFileKind::Page, false},
        {"/a/b.sht", LocalFileKind::Page, false},
        {"/a/b.wsml", LocalFileKind::Page, false},
        {"/a/readme.txt", LocalFileKind::Page, true},
        {"/a/README", LocalFileKind::Page, true},
        {"/dir.d/README", LocalFileKind::Page, true},      // dot in a directory name
        {"/my.pictures/photo", LocalFileKind::Page, true},
        {"/dir.html/notes", LocalFileKind::Page, true},
        {"/i/a.GIF", LocalFileKind::Image, true},
        {"/i/a.bmp", LocalFileKind::Image, true},
        {"/i/a.xpm", LocalFileKind::Image, true},
        {"/i/a.jpg", LocalFileKind::Image, true},
        {"/i/a.png", LocalFileKind::Image, true},
        {"/i/a.jpeg", LocalFileKind::Other, true},
        {"/s/a.wav", LocalFileKind::Sound, true},
        {"/v/a.AVI", LocalFileKind::Video, true},
        {"/d/letter.doc", LocalFileKind::Other, true},
        {"/d/archive.tar.gz", LocalFileKind::Other, true},
        {"/d/page.html.bak", LocalFileKind::Other, true},
        {"relative.htm", LocalFileKind::Page, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyLocalFile(c.name), c.kind) << c.name;
        EXPECT_EQ(IsPlainTextFileName(c.name), c.plain) << c.name;
    }
    // A dot in a directory name gives no extension. The result includes the dot and keeps its
    // case, so callers must compare without regard to case.
    EXPECT_EQ(LastComponentExtension("/a.b/c"), "");
    EXPECT_EQ(LastComponentExtension("/a/c.Html"), ".Html");
}

TEST(NavigationRules, FileURLNamesAnAbsolutePath) {
    // The fragment is cut off before escapes are decoded: a%23b.html#x first loses #x and then
    // becomes a#b.html. In the other order the decoded # would cut the name short. A percent sign
    // without two hex digits stays as it is, and localhost is accepted as a host while otherhost
    // is not.
    struct Case {
        const char* url;
        bool ok;
        const char* path;
    } cases[] = {
        {"file:///home/u/x.html", true, "/home/u/x.html"},
        {"file:///home/u/x.html#part", true, "/home/u/x.html"},
        {"FILE:///tmp/a", true, "/tmp/a"},
        {"file://localhost/tmp/a", true, "/tmp/a"},
        {"file:///c/dir/page.htm#part", true, "/c/dir/page.htm"},
        {"file:/tmp/a", true, "/tmp/a"},
        {"file:///a b/c d.txt", true, "/a b/c d.txt"},
        {"file:///d/a%23b.html#x", true, "/d/a#b.html"},
        {"file:///d/my%20file.html", true, "/d/my file.html"},
        {"file:///d/100%25.html", true, "/d/100%.html"},
        {"file:///d/%e9t%C3%A9", true, "/d/\xe9t\xc3\xa9"},
        {"file:///d/50%.html", true, "/d/50%.html"},  // no escape: kept as it is
        {"file:///d/a%zz%4", true, "/d/a%zz%4"},
        {"file:///d/a%00b", false, ""},  // no file name holds a NUL
        {"file:///", false, ""},   // too short to hold a path
        {"file://", false, ""},
        {"file:", false, ""},
        {"file:///#x", false, ""},
        {"file://otherhost/tmp/a", false, ""},
        {"http://host/x", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // A refused URL must leave the output alone, so the string starts with a value that can be
        // recognised afterwards.
        std::string path = "unchanged";
        EXPECT_EQ(FileURLToPath(c.url, &path), c.ok) << c.url;
        if (c.ok) {
            EXPECT_EQ(path, c.path) << c.url;
        } else {
            EXPECT_EQ(path, "unchanged") << c.url;
        }
    }
    EXPECT_EQ(PathToFileURL("/home/u/x.html"), "file:///home/u/x.html");
    // Escapes the four characters that would be misread in a URL: # becomes %23, the blank %20, %
    // becomes %25 and ? becomes %3F.
    EXPECT_EQ(PathToFileURL("/d/a#b c%?.html"), "file:///d/a%23b%20c%25%3F.html");
    // Paths must survive the trip to a URL and back. The name %41 is the telling one: if its
    // percent sign were not written as %25, decoding would turn it into the letter A. Raw high
    // bytes, a tab and a DEL have to come through as well.
    for (const char* name : {"/tmp/y.htm", "/d/a#b.html", "/d/my file.html", "/d/100%.html", "/d/%41?q=1#f",
                             "/d/\"<t>\".gif", "/d/\xe9t\xe9\t\x7f.txt"}) {
        std::string back;
        ASSERT_TRUE(FileURLToPath(PathToFileURL(name).c_str(), &back)) << name;
        EXPECT_EQ(back, name);
    }
}

TEST(NavigationRules, OnlyFetchableSchemesLoadInline) {
    // Schemes are given without the colon and compared as whole words in any case: "fil" and
    // "files" both fail, so neither a shortened nor a lengthened name passes for "file".
    struct Case {
        const char* scheme;
        bool inlineOk;
    } cases[] = {{"file", true},   {"HTTP", true},     {"https", true},       {"Ftp", true},
                 {"about", false}, {"mailto", false},  {"javascript", false}, {"news", false},
                 {"", false},      {"fil", false},     {"files", false}};
    for (const Case& c : cases) EXPECT_EQ(IsInlineScheme(c.scheme), c.inlineOk) << c.scheme;
}

TEST(NavigationRules, GeneratedPagesEscapeWhatTheyEmbed) {
    // With project set, an image gives a page with just its title, and sound and video give
    // nothing. Other gives an empty string as well, so callers must expect an empty result. In the
    // last row the title gets entities and the src gets percent escapes.
    struct Case {
        LocalFileKind kind;
        bool project;
        std::string resolved, base, page;
    } cases[] = {
        {LocalFileKind::Image, false, "file:///i/a.gif", "file:///i/a.gif",
         "<HEAD><TITLE>file:///i/a.gif</TITLE></HEAD><BODY><IMG src=\"file:///i/a.gif\"></BODY>"},
        {LocalFileKind::Sound, false, "file:///s/a.wav", "file:///s/a.wav",
         "<HEAD><TITLE>file:///s/a.wav</TITLE></HEAD><BODY><BGSOUND src=\"file:///s/a.wav\"></BODY>"},
        {LocalFileKind::Video, false, "file:///v/a.avi", "file:///v/a.avi",
         "<HEAD><TITLE>file:///v/a.avi</TITLE></HEAD><BODY><IMG dynsrc=\"file:///v/a.avi\"></BODY>"},
        {LocalFileKind::Image, true, "file:///i/a.gif", "file:///i/a.gif", "<HTML><TITLE>file:///i/a.gif</TITLE></HTML>"},
        {LocalFileKind::Sound, true, "file:///s/a.wav", "file:///s/a.wav", ""},
        {LocalFileKind::Video, true, "file:///v/a.avi", "file:///v/a.avi", ""},
        {LocalFileKind::Other, false, "file:///d/a.doc", "file:///d/a.doc", ""},
        {LocalFileKind::Image, false, "file:///i/\"><B>&x<.gif", "file:///i/\"><B>&x<.gif",
         "<HEAD><TITLE>file:///i/&quot;&gt;&lt;B&gt;&amp;x&lt;.gif</TITLE></HEAD>"
         "<BODY><IMG src=\"file:///i/%22%3E%3CB%3E&x%3C.gif\"></BODY>"},
    };
    for (const Case& c : cases) EXPECT_EQ(MediaWrapperPage(c.kind, c.resolved, c.base, c.project), c.page) << c.resolved;

    // Takes plain paths and builds the file URLs itself. The blank becomes %20 in the src but
    // stays a blank in the visible text, where & and the angle brackets turn into entities.
    EXPECT_EQ(DroppedFilesPage({"/a/x.gif", "/b/y & <z>.gif"}),
              "<IMG src=\"file:///a/x.gif\"> /a/x.gif<P>"
              "<IMG src=\"file:///b/y%20&%20%3Cz%3E.gif\"> /b/y &amp; &lt;z&gt;.gif<P>");
}

TEST(NavigationRules, ProposedFileName) {
    // A name is proposed only if the last component has an extension: noext and a trailing slash
    // give an empty string, and the dot in the directory a.b does not count for c. A bare
    // index.htm works without any slash.
    struct Case {
        const char* url;
        const char* name;
    } cases[] = {{"http://h/dir/page.html", "page.html"}, {"http://h/dir/", ""},         {"http://h/dir/noext", ""},
                 {"file:///a.b/c", ""},                  {"index.htm", "index.htm"},    {"plain", ""},
                 {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(ProposedFileNameOf(c.url), c.name) << c.url;
}

TEST(NavigationRules, RegularFilesOnly) {
    std::string dir = testsupport::MakeTempDir("nav");
    // If this write failed, the first check below would say nothing about IsRegularFile, so the
    // test ends here.
    ASSERT_TRUE(testsupport::WriteFile(dir + "/f.html", "x"));
    EXPECT_TRUE(IsRegularFile(dir + "/f.html"));
    EXPECT_FALSE(IsRegularFile(dir));
    EXPECT_FALSE(IsRegularFile(dir + "/missing"));
    // Exists and can be opened, but it is a device, so being present is not enough.
    EXPECT_FALSE(IsRegularFile("/dev/null"));
    EXPECT_FALSE(IsRegularFile(""));
}
