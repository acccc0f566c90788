// Decode speed of the image handlers against giflib and the toolkit's own
// loaders on generated 2000x2000 pictures. Prints medians and ratios.
#include <gif_lib.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/PngJpegRegistration.h"

namespace {

constexpr int kSide = 2000;
constexpr int kRuns = 11;

double MedianMs(const std::function<bool()>& decode) {
    std::vector<double> ms;
    decode();  // warm the caches and the allocator first
    for (int i = 0; i < kRuns; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        if (!decode()) {
            std::fprintf(stderr, "decode failed\n");
            std::exit(1);
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// A picture with smooth areas and some noise, like a scanned photo.
std::uint8_t Sample(int x, int y, int channel) {
    unsigned noise = (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 28;
    int v = ((x / 3 + y / 5) * (channel + 1) + ((x * y) >> 9)) & 255;
    return static_cast<std::uint8_t>((v + static_cast<int>(noise)) & 255);
}

bool WriteGif(const std::string& path, bool interlaced) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                                  static_cast<GifByteType>((i * 7) & 255)};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(gif, kSide, kSide, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, kSide, kSide, interlaced, nullptr);
    std::vector<GifPixelType> line(kSide);
    std::vector<int> order;
    if (interlaced) {
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (int r = start[p]; r < kSide; r += step[p]) order.push_back(r);
    } else {
        for (int r = 0; r < kSide; ++r) order.push_back(r);
    }
    for (int y : order) {
        // Runs of equal indices, as drawings and dithered photos have.
        for (int x = 0; x < kSide; ++x) line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(Sample(x / 4 * 4, y / 4 * 4, 0) & 0xF8);
        EGifPutLine(gif, line.data(), kSide);
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK;
}

bool GiflibDecode(const std::string& path, unsigned long* checksum) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return false;
    bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1;
    if (ok && checksum) {
        const SavedImage& im = gif->SavedImages[0];
        unsigned long sum = 0;
        for (long i = 0; i < static_cast<long>(im.ImageDesc.Width) * im.ImageDesc.Height; i += 97) sum += im.RasterBits[i];
        *checksum = sum;
    }
    DGifCloseFile(gif, &error);
    return ok;
}

bool TarpaDecode(const std::string& path) {
    Image image(path, -1);
    return image.Width() == kSide && image.Height() == kSide;
}

bool WxDecode(const std::string& path, wxBitmapType type) {
    wxImage image;
    return image.LoadFile(path, type) && image.GetWidth() == kSide;
}

void Row(const char* what, double tarpa, double other, const char* otherName) {
    std::printf("%-22s TARPA %8.2f ms   %-8s %8.2f ms   ratio TARPA/%s %.3f\n", what, tarpa, otherName, other, otherName,
                tarpa / other);
}

}  // namespace

int main() {
    wxInitializer init;
    wxLog::EnableLogging(false);
    wxInitAllImageHandlers();
    RegisterPngAndJpegFormats();
    // A private directory: a fixed name under /tmp could be anyone's.
    char dirTemplate[] = "/tmp/tarpa-bench-image-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::fprintf(stderr, "cannot make a temporary directory\n");
        return 1;
    }
    const std::string dir = dirTemplate;
    struct RemoveAtExit {
        std::string path;
        ~RemoveAtExit() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } removeAtExit{dir};

    const std::string gifPlain = dir + "/plain.gif", gifInterlaced = dir + "/interlaced.gif";
    const std::string bmp = dir + "/picture.bmp", png = dir + "/picture.png", jpg = dir + "/picture.jpg";
    if (!WriteGif(gifPlain, false) || !WriteGif(gifInterlaced, true)) {
        std::fprintf(stderr, "cannot write the GIF files\n");
        return 1;
    }
    wxImage rgb(kSide, kSide, false);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) rgb.SetRGB(x, y, Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2));
    rgb.SetOption(wxIMAGE_OPTION_QUALITY, 85);
    if (!rgb.SaveFile(bmp, wxBITMAP_TYPE_BMP) || !rgb.SaveFile(png, wxBITMAP_TYPE_PNG) ||
        !rgb.SaveFile(jpg, wxBITMAP_TYPE_JPEG)) {
        std::fprintf(stderr, "cannot write the test pictures\n");
        return 1;
    }

    // Both GIF decoders must see the same pixels (plain file: same order).
    {
        unsigned long expected = 0;
        GiflibDecode(gifPlain, &expected);
        Image mine(gifPlain, -1);
        unsigned long sum = 0;
        for (long i = 0; i < static_cast<long>(kSide) * kSide; i += 97)
            sum += static_cast<unsigned long>(mine.GetIndex(static_cast<int>(i % kSide), kSide - 1 - static_cast<int>(i / kSide)));
        std::printf("GIF pixel check: %s\n", sum == expected ? "same pixels as giflib" : "DIFFERENT from giflib");
        Image interlacedMine(gifInterlaced, -1);
        bool same = true;
        for (int y = 0; y < kSide && same; y += 13)
            for (int x = 0; x < kSide; x += 11)
                if (interlacedMine.GetIndex(x, y) != mine.GetIndex(x, y)) {
                    same = false;
                    break;
                }
        std::printf("interlaced GIF check: %s\n", same ? "same picture as the plain file" : "DIFFERENT");
    }

    std::printf("%dx%d pictures, median of %d runs\n", kSide, kSide, kRuns);
    double t, o;
    t = MedianMs([&] { return TarpaDecode(gifPlain); });
    o = MedianMs([&] { return GiflibDecode(gifPlain, nullptr); });
    Row("GIF plain", t, o, "giflib");
    o = MedianMs([&] { return WxDecode(gifPlain, wxBITMAP_TYPE_GIF); });
    Row("GIF plain", t, o, "wxImage");
    t = MedianMs([&] { return TarpaDecode(gifInterlaced); });
    o = MedianMs([&] { return GiflibDecode(gifInterlaced, nullptr); });
    Row("GIF interlaced", t, o, "giflib");
    o = MedianMs([&] { return WxDecode(gifInterlaced, wxBITMAP_TYPE_GIF); });
    Row("GIF interlaced", t, o, "wxImage");
    t = MedianMs([&] { return TarpaDecode(bmp); });
    o = MedianMs([&] { return WxDecode(bmp, wxBITMAP_TYPE_BMP); });
    Row("BMP 24-bit", t, o, "wxImage");
    t = MedianMs([&] { return TarpaDecode(png); });
    o = MedianMs([&] { return WxDecode(png, wxBITMAP_TYPE_PNG); });
    Row("PNG RGB", t, o, "wxImage");
    t = MedianMs([&] { return TarpaDecode(jpg); });
    o = MedianMs([&] { return WxDecode(jpg, wxBITMAP_TYPE_JPEG); });
    Row("JPEG (128 colours)", t, o, "wxImage");
    return 0;
}
