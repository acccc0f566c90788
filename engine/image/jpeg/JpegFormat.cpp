/*
 * Reads JPEG files into 8-bit palette DIBs and writes any held picture as 24-bit RGB JPEG through
 * libjpeg. Reading checks the header's colour space and size, lets the library quantize colour
 * pictures, sets the palette and then decodes rows straight into the DIB. Library errors and the
 * code's own ERREXIT calls both end in ErrorExit, which jumps back to the setjmp branch of the
 * running read or write. That branch does the cleanup, so the error handlers and the jump target
 * have to be set before the first library call.
 */
#include "engine/image/jpeg/JpegFormat.h"

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {
// The library knows only the pub part, and ErrorExit casts its address back to the whole struct,
// so pub must remain the first member.
struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[200];
};

[[noreturn]] void ErrorExit(j_common_ptr c) {
    JpegError* e = reinterpret_cast<JpegError*>(c->err);
    (*c->err->format_message)(c, e->message);
    std::longjmp(e->jump, 1);
}

// A file that ends early is a failed read, not a picture padded with grey.
void EmitMessage(j_common_ptr c, int level) {
    // Negative levels are libjpeg's corrupt-data warnings, the others trace messages. Warnings
    // other than the early end are dropped and decoding goes on.
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) ErrorExit(c);
}

void OutputMessage(j_common_ptr) {}

void InstallErrors(jpeg_error_mgr* pub) {
    jpeg_std_error(pub);
    pub->error_exit = ErrorExit;
    pub->emit_message = EmitMessage;
    pub->output_message = OutputMessage;
}

// Each entry's ink covers what the black leaves; files from the usual
// print programs (those with the Adobe marker) store every ink inverted.
void SetCmykPalette(DibImage& image, int count, JSAMPARRAY map, bool inverted) {
    std::uint8_t rgb[3][256];
    if (count > 256) count = 256;
    for (int i = 0; i < count; ++i) {
        int k = map[3][i];
        if (!inverted) k = 255 - k;
        for (int c = 0; c < 3; ++c) {
            // Both forms are brought to "255 means no ink" before multiplying by the black part;
            // adding 127 rounds to nearest. Not inverted, cyan 155 and black 125 become 100 and
            // 130, and (13000 + 127) / 255 gives red 51.
            int ink = inverted ? map[c][i] : 255 - map[c][i];
            rgb[c][i] = static_cast<std::uint8_t>((ink * k + 127) / 255);
        }
    }
    image.SetPalette(count, rgb[0], rgb[1], rgb[2]);
}
}  // namespace

void RegisterJpegFormat() {
    RegisterImageFormatFactory(kImageTypeJpeg, []() -> ImageFormat* { return new JpegFormat(30); });
}

int JpegFormat::Read(const char* name) {
    return ReadNamedFile(name, [this](std::FILE* file) { return ReadFrom(file); });
}

int JpegFormat::ReadFrom(std::FILE* file) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = &err.pub;
    InstallErrors(&err.pub);
    // Reached a second time through longjmp after any error below. Rows decoded so far are thrown
    // away, so a failed read leaves no partial picture.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        FreeContents();
        width = height = stride = 0;
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // Pictures made for print keep CMYK (or YCCK, which the library turns
    // into CMYK); their palette is quantized in CMYK and turned into RGB below.
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (!grey && !cmyk && cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB)
        ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);
    if (cmyk) cinfo.out_color_space = JCS_CMYK;
    if (!DibSizeAcceptable(cinfo.image_width, cinfo.image_height)) ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    if (!grey) {
        // Quantized output is one index per pixel, so colour pictures have one output component
        // just like grey ones and pass the 8-bit check below.
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = 128;
    }
    jpeg_start_decompress(&cinfo);
    int bits = 8 * cinfo.output_components;
    if (bits != 8) ERREXIT(&cinfo, JERR_BAD_IN_COLORSPACE);
    Create(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), bits, -1);
    if (!dib) ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
    if (grey) {
        SetGreyPalette(256);
    } else if (cmyk) {
        SetCmykPalette(*this, cinfo.actual_number_of_colors, cinfo.colormap, cinfo.saw_Adobe_marker);
    } else {
        // The colour map is ready once jpeg_start_decompress returns. It belongs to cinfo, and
        // SetPalette copies the entries, so the palette outlives the destroy call.
        SetPalette(cinfo.actual_number_of_colors, cinfo.colormap[0], cinfo.colormap[1], cinfo.colormap[2]);
    }

    // Scanlines go straight into the DIB, the picture's top row last in memory.
    JSAMPROW targets[16];
    while (cinfo.output_scanline < cinfo.output_height) {
        JDIMENSION line = cinfo.output_scanline;
        JDIMENSION n = cinfo.output_height - line;
        if (n > 16) n = 16;
        if (n > static_cast<JDIMENSION>(cinfo.rec_outbuf_height)) n = static_cast<JDIMENSION>(cinfo.rec_outbuf_height);
        // Row 0 is the bottom of the picture: at height 100, scanline 0 goes to Row(99). The
        // library may deliver fewer than n lines, so the loop takes its position from
        // output_scanline each time.
        for (JDIMENSION k = 0; k < n; ++k) targets[k] = Row(height - 1 - static_cast<int>(line + k));
        jpeg_read_scanlines(&cinfo, targets, n);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    Invalidate();
    return 1;
}

int JpegFormat::Write(const char* name) {
    StoreName(name);
    if (!dib || width < 1 || height < 1) return 0;
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = &err.pub;
    InstallErrors(&err.pub);
    // Both are changed after setjmp and read after a longjmp; without volatile their values would
    // be indeterminate there. The jump runs no destructors, so the branch frees them by hand.
    std::FILE* volatile file = nullptr;
    JSAMPLE* volatile row = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        if (file) std::fclose(file);
        std::free(row);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    file = std::fopen(fileName.c_str(), "wb");
    if (!file) {
        jpeg_destroy_compress(&cinfo);
        return 0;
    }
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality_, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    row = static_cast<JSAMPLE*>(std::malloc(static_cast<std::size_t>(width) * 3));
    if (!row) ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
    // JPEG wants the top row first, which is the last one in memory.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            int r = 0, g = 0, b = 0;
            if (!GetRGB(x, y, &r, &g, &b) && bitsPerPixel <= 8) {
                int i = GetIndex(x, y);
                r = g = b = i < 0 ? 0 : i;  // an index image without palette reads as grey
            }
            row[x * 3] = static_cast<JSAMPLE>(r);
            row[x * 3 + 1] = static_cast<JSAMPLE>(g);
            row[x * 3 + 2] = static_cast<JSAMPLE>(b);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Buffered data may reach the disk only at the close, so a failure there fails the write.
    // Clearing file afterwards keeps the error branch from closing it twice.
    int ok = std::fclose(file) == 0 ? 1 : 0;
    file = nullptr;
    jpeg_destroy_compress(&cinfo);
    std::free(row);
    return ok;
}
