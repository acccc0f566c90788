// Main windows that browse a private nginx (or a scripted server) on
// loopback, with the cache in a private directory.
#pragma once

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "app/BrowserView.h"
#include "app/FrameView.h"
#include "engine/cache/DocumentCache.h"
#include "net/ClientSocket.h"
#include "engine/image/PngJpegRegistration.h"
#include "engine/links/LinkArea.h"
#include "platform/wx/WxDrawSurface.h"
#include "tests/app/AppFixture.h"
#include "tests/image/ImageFixtures.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/Colours.h"

// Gives each test a cache directory of its own, a connection pool with nothing left from the test
// before, and the picture formats its pages need, then puts the process-wide settings back
// afterwards. The static helpers let a test act on a window and observe the outcome: one says when
// loading has ended, others read the drawn pixels, the server's log or a directory. Loads run
// partly from the event loop, so a test polls until the window is settled before it relies on what
// the helpers report.
class NetFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        cacheBase = testsupport::MakeTempDir("cachebase");
        // The final 1 overwrites a value inherited from the environment, so a cache set up outside
        // the tests is not used.
        setenv("tarpa_cache_path", cacheBase.c_str(), 1);
        URLTransfer::Clock = [] { return time(nullptr); };
        nettest::DropConnectionPool();
        RegisterPngAndJpegFormats();
        // The handler list belongs to the whole process and outlasts a test, so a handler is added
        // only when none is there yet.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
    }
    void TearDown() override {
        AppFixture::TearDown();
        // A test's selector may capture its local variables by reference, so it must not outlive
        // the test.
        BrowserView::saveFileSelector = nullptr;
        URLTransfer::Clock = [] { return time(nullptr); };
        nettest::DropConnectionPool();
        unsetenv("tarpa_cache_path");
    }
    // Nothing more is loading in the window.
    static bool Settled(BrowserFrame* f) {
        wxHtml* v = f->view;
        // The request count is not kept per view: a request made for another window also keeps
        // this false.
        return v->imageQueue.IsEmpty() && v->mediaQueue.IsEmpty() && ActiveRequestCount == 0 && !v->IsBusy() &&
               !f->throbber.IsRunning();
    }
    static std::string Str(const RefString& s) { return std::string(s.Text()); }

    // Square pictures of one colour, written by the toolkit (PNG, JPEG) or by
    // the decoder tests' builder (GIF).
    static std::string SolidPicture(wxBitmapType type, unsigned char r, unsigned char g, unsigned char b, int side) {
        wxImage image(side, side);
        image.SetRGB(wxRect(0, 0, side, side), r, g, b);
        wxMemoryOutputStream out;
        image.SaveFile(out, type);
        std::string bytes(out.GetSize(), '\0');
        out.CopyTo(bytes.data(), bytes.size());
        return bytes;
    }

    // The view's back buffer as it stands.
    static wxImage BackBuffer(wxHtml* v) {
        WxDrawSurface* s = v->GetScreenSurface();
        if (!s) return wxImage();
        wxBitmap copy(s->Width(), s->Height(), 24);
        {
            // The inner block ends the DC's hold on the bitmap before the bitmap is converted.
            wxMemoryDC dc(copy);
            s->CopyTo(dc);
        }
        return copy.ConvertToImage();
    }
    // Pixels of the view's back buffer that match.
    template <class Match>
    static int CountPixels(wxHtml* v, Match match) {
        wxImage image = BackBuffer(v);
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (match(testsupport::Rgb(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)))) ++n;
        return n;
    }

    // The access log's "connection requests "request" status" lines.
    static std::vector<std::string> LogLines(const nettest::Nginx& nginx, size_t atLeast = 0) {
        std::vector<std::string> lines;
        // The server may write a line only after the client has its answer, hence the polling. If
        // the wait runs out, the lines found so far are returned, so callers still check the
        // number.
        testsupport::PollUntil([&] {
            lines = testsupport::NonEmptyLines(nginx.AccessLog());
            return lines.size() >= atLeast;
        });
        return lines;
    }
    static int CountRequests(const std::vector<std::string>& log, const std::string& path) {
        int n = 0;
        // The path comes without its leading slash. The closing space makes it match whole:
        // "a.htm" does not count a request for "/a.html" or "/a.htm?x".
        for (const std::string& l : log)
            if (l.find("\"GET /" + path + " ") != std::string::npos) ++n;
        return n;
    }
    static void ClickLink(wxHtml* v, const char* href) {
        for (PointerListNode* n = v->linkAreas.head; n; n = n->next) {
            LinkArea* a = static_cast<LinkArea*>(n->data);
            if (a->isName || Str(a->href) != href) continue;
            wxMouseEvent e(wxEVT_LEFT_UP);
            e.SetPosition(wxPoint((int)a->x + 2, (int)a->y + 2));
            e.SetEventObject(v);
            // The click can load another page before it returns and so replace the link areas; the
            // walk ends here without touching them again.
            v->ProcessWindowEvent(e);
            return;
        }
        ADD_FAILURE() << "no link to " << href;
    }
    static std::vector<std::string> FilesIn(const std::string& d) {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code, a missing directory gives an empty list instead of an exception.
        // The order of the names is unspecified.
        for (const auto& e : std::filesystem::directory_iterator(d, ec)) names.push_back(e.path().filename().string());
        return names;
    }

    std::string cacheBase;
};
