// Decode speed of the image handlers against giflib and the toolkit's own
// loaders on generated 2000x2000 pictures. Prints medians and ratios. Beside
// each toolkit ratio stands the fair baseline, doing the work TARPA does:
// libjpeg quantizing to the same 128 colours, the BMP file read with one
// fread and turned into RGB rows. Every decoder runs once before any timing,
// so that none is timed on a fresh allocator.
#include <gif_lib.h>
#include <setjmp.h>

#include <cstdio>
// libjpeg needs FILE declared first.
#include <jpeglib.h>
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
// An odd number, so that the median is a run that was really measured.
constexpr int kRuns = 11;

// Times each call separately and returns the middle of the sorted times, the sixth of eleven, so a
// few slow runs do not shift the result. A decode that fails while timed ends the program, since
// its time would mean nothing.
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
    // The shift keeps the top four bits, so the noise is 0 to 15. For x = 6, y = 10, channel 1 the
    // noise is 11 and the smooth part (2 + 2) * 2 = 8, which gives 19.
    unsigned noise = (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 28;
    int v = ((x / 3 + y / 5) * (channel + 1) + ((x * y) >> 9)) & 255;
    return static_cast<std::uint8_t>((v + static_cast<int>(noise)) & 255);
}

// Writes the same picture in either row order, so the two files differ only in how their rows are
// stored.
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
        // The four passes of GIF interlacing: every 8th row from 0, every 8th from 4, every 4th
        // from 2, every 2nd from 1. A height of 8 gives 0, 4, 2, 6, 1, 3, 5, 7. giflib writes
        // lines in the order it gets them, so the caller must do this ordering.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (int r = start[p]; r < kSide; r += step[p]) order.push_back(r);
    } else {
        for (int r = 0; r < kSide; ++r) order.push_back(r);
    }
    // y is the row's true place in the picture, whatever its turn in the file.
    for (int y : order) {
        // Runs of equal indices, as drawings and dithered photos have.
        for (int x = 0; x < kSide; ++x) line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(Sample(x / 4 * 4, y / 4 * 4, 0) & 0xF8);
        EGifPutLine(gif, line.data(), kSide);
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK;
}

// checksum may be null, as in the timed runs, which then measure decoding alone.
bool GiflibDecode(const std::string& path, unsigned long* checksum) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return false;
    bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1;
    if (ok && checksum) {
        const SavedImage& im = gif->SavedImages[0];
        unsigned long sum = 0;
        // Adds up every 97th pixel. The step shares no factor with the width of 2000, so the
        // samples move across the columns instead of staying in a few. The pixel check in main
        // must use the same step, or the sums cannot agree.
        for (long i = 0; i < static_cast<long>(im.ImageDesc.Width) * im.ImageDesc.Height; i += 97) sum += im.RasterBits[i];
        *checksum = sum;
    }
    // Closing frees the saved images too, so the sum has to be taken before this.
    DGifCloseFile(gif, &error);
    return ok;
}

// pub must stay the first member: libjpeg knows only a pointer to it, and JpegFail casts that
// pointer back to the whole struct.
struct JpegJump {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Takes the place of libjpeg's standard handler, which ends the process. An error_exit handler
// must not return, so it jumps back into LibjpegQuantized.
void JpegFail(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegJump*>(cinfo->err)->jump, 1); }

// libjpeg's own best way to the same result: decoded and quantized to 128
// colours, the rows into one buffer.
bool LibjpegQuantized(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    jpeg_decompress_struct cinfo;
    JpegJump err;
    cinfo.err = jpeg_std_error(&err.pub);
    // Must follow jpeg_std_error, which fills in every handler and would overwrite this one.
    err.pub.error_exit = JpegFail;
    // Declared before setjmp, so that a jump does not skip its construction or destruction and the
    // buffer is freed on either way out.
    std::vector<JSAMPLE> pixels;
    // Set before the first libjpeg call that can fail. A later error arrives here with a non-zero
    // value, and the decoder and the file are released.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(f);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    // Reading the header sets the default parameters, and starting the decompression fixes them,
    // so the colour settings belong between the two.
    cinfo.quantize_colors = TRUE;
    cinfo.desired_number_of_colors = 128;
    jpeg_start_decompress(&cinfo);
    // The output sizes are valid only after the start. Quantized output has one component, so a
    // row takes one byte per pixel.
    size_t stride = cinfo.output_width * static_cast<size_t>(cinfo.output_components);
    pixels.resize(stride * cinfo.output_height);
    // jpeg_read_scanlines itself advances output_scanline, which both ends the loop and selects
    // the row in the buffer.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    bool ok = cinfo.output_width == kSide && cinfo.actual_number_of_colors <= 128;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return ok;
}

// Reads four bytes, lowest first, whatever the machine's own byte order: D0 07 00 00 is 208 + 7 *
// 256 = 2000.
std::uint32_t Le32(const unsigned char* p) {
    return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

// The plainest reading of a 24-bit BMP: the whole file in one fread (the
// work TARPA does, which keeps the file's rows as the DIB), then, with toRgb,
// its bottom-up BGR rows into top-down RGB (the work wxImage does).
bool FreadBmp(const std::string& path, bool toRgb) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::vector<unsigned char> file(static_cast<size_t>(size));
    bool ok = std::fread(file.data(), 1, file.size(), f) == file.size();
    std::fclose(f);
    // 54 bytes are the file header and the basic info header together, so the fields read below
    // lie inside the buffer.
    if (!ok || size < 54) return false;
    std::uint32_t offset = Le32(&file[10]);
    int w = static_cast<int>(Le32(&file[18])), h = static_cast<int>(Le32(&file[22]));
    // BMP marks top-down rows with a negative height, so this test also refuses such a file and
    // the flip below may assume bottom-up rows.
    if (w != kSide || h != kSide || file[28] != 24) return false;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 takes 15 bytes and is stored as
    // 16, while 2000 pixels take exactly 6000.
    size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
    // Checked once for the whole picture, so the copying loop needs no bounds test of its own.
    if (offset + stride * static_cast<size_t>(h) > file.size()) return false;
    if (!toRgb) return true;
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        // Row 0 of the result comes from the last row in the file, h - 1.
        const unsigned char* src = &file[offset + stride * static_cast<size_t>(h - 1 - y)];
        unsigned char* dst = &rgb[static_cast<size_t>(y) * w * 3];
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return true;
}

// The Image is built and destroyed within the call, so both are part of the measured time.
bool TarpaDecode(const std::string& path) {
    Image image(path, -1);
    return image.Width() == kSide && image.Height() == kSide;
}

bool WxDecode(const std::string& path, wxBitmapType type) {
    wxImage image;
    return image.LoadFile(path, type) && image.GetWidth() == kSide;
}

// A ratio below 1 means that TARPA took less time than the other decoder.
void Row(const char* what, double tarpa, double other, const char* otherName) {
    std::printf("%-22s TARPA %8.2f ms   %-10s %8.2f ms   ratio TARPA/%s %.3f\n", what, tarpa, otherName, other, otherName,
                tarpa / other);
}

}  // namespace

int main() {
    // Lives to the end of main, since its destructor shuts the toolkit down. Declared first, it
    // goes after the pictures made below.
    wxInitializer init;
    // Failures are reported through the return values and the messages below instead.
    wxLog::EnableLogging(false);
    wxInitAllImageHandlers();
    RegisterPngAndJpegFormats();
    // A private directory: a fixed name under /tmp could be anyone's.
    char dirTemplate[] = "/tmp/tarpa-bench-image-XXXXXX";
    // mkdtemp replaces the X characters in place, so the template must be a writable array, and
    // the name is copied only afterwards.
    if (!mkdtemp(dirTemplate)) {
        std::fprintf(stderr, "cannot make a temporary directory\n");
        return 1;
    }
    const std::string dir = dirTemplate;
    // Its destructor removes the directory on each return from main, the early ones included. The
    // error code form of remove_all reports a failure there without throwing.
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
    // The pixels start uninitialised, which is fine because the loop sets each one.
    wxImage rgb(kSide, kSide, false);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) rgb.SetRGB(x, y, Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2));
    // Affects only the JPEG file.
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
        // giflib stores rows from the top, while GetIndex counts them from the bottom, hence the
        // flip: i = 4850 is column 850 of row 2 and is read as (850, 1997).
        for (long i = 0; i < static_cast<long>(kSide) * kSide; i += 97)
            sum += static_cast<unsigned long>(mine.GetIndex(static_cast<int>(i % kSide), kSide - 1 - static_cast<int>(i / kSide)));
        std::printf("GIF pixel check: %s\n", sum == expected ? "same pixels as giflib" : "DIFFERENT from giflib");
        Image interlacedMine(gifInterlaced, -1);
        bool same = true;
        // Steps of 13 share no factor with 8, so the sampled rows fall into all four interlace
        // passes. The test of same is needed because break leaves only the inner loop.
        for (int y = 0; y < kSide && same; y += 13)
            for (int x = 0; x < kSide; x += 11)
                if (interlacedMine.GetIndex(x, y) != mine.GetIndex(x, y)) {
                    same = false;
                    break;
                }
        std::printf("interlaced GIF check: %s\n", same ? "same picture as the plain file" : "DIFFERENT");
    }

    // One pass over every decoder before any timing.
    bool warm = TarpaDecode(gifPlain) && GiflibDecode(gifPlain, nullptr) && WxDecode(gifPlain, wxBITMAP_TYPE_GIF) &&
                TarpaDecode(gifInterlaced) && TarpaDecode(bmp) && WxDecode(bmp, wxBITMAP_TYPE_BMP) &&
                FreadBmp(bmp, true) && TarpaDecode(png) && WxDecode(png, wxBITMAP_TYPE_PNG) && TarpaDecode(jpg) &&
                WxDecode(jpg, wxBITMAP_TYPE_JPEG) && LibjpegQuantized(jpg);
    if (!warm) {
        std::fprintf(stderr, "a decoder failed in the warm-up\n");
        return 1;
    }
    std::printf("%dx%d pictures, median of %d runs\n", kSide, kSide, kRuns);
    double t, o;
    // t holds TARPA's time for the current picture and serves each row up to its next assignment,
    // so it must be measured before the decoders it is compared with.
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
    // Here the file is only read and its header checked. The next measurement adds the conversion
    // to RGB, so the two differ by the cost of that step.
    o = MedianMs([&] { return FreadBmp(bmp, false); });
    Row("BMP 24-bit", t, o, "fread");
    o = MedianMs([&] { return FreadBmp(bmp, true); });
    Row("BMP 24-bit", t, o, "fread+RGB");
    t = MedianMs([&] { return TarpaDecode(png); });
    o = MedianMs([&] { return WxDecode(png, wxBITMAP_TYPE_PNG); });
    Row("PNG RGB", t, o, "wxImage");
    t = MedianMs([&] { return TarpaDecode(jpg); });
    o = MedianMs([&] { return WxDecode(jpg, wxBITMAP_TYPE_JPEG); });
    Row("JPEG (128 colours)", t, o, "wxImage");
    o = MedianMs([&] { return LibjpegQuantized(jpg); });
    Row("JPEG (128 colours)", t, o, "libjpeg128");
    return 0;
}
