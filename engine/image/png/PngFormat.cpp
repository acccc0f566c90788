/*
 * Reads PNG files into a bottom-up DIB and writes such a DIB back as PNG, both through libpng.
 * Reading settles on rows of 8 bits (grey or palette) or 24 bits in blue-green-red order, with
 * transparency composed onto a fixed background, and only then creates the DIB and lets libpng
 * decode straight into it. Writing picks the PNG type from the DIB's depth and palette and sends
 * one row at a time. Library errors in either direction jump back to a setjmp block that releases
 * what was held and returns 0.
 */
#include "engine/image/png/PngFormat.h"

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// libpng requires its error handler not to return; the jump lands in the setjmp block of the
// running read or write.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}
}  // namespace

void RegisterPngFormat() {
    RegisterImageFormatFactory(kImageTypePng, []() -> ImageFormat* { return new PngFormat; });
}

int PngFormat::Read(const char* name) {
    return ReadNamedFile(name, [this](std::FILE* file) { return ReadFrom(file); });
}

int PngFormat::ReadFrom(std::FILE* file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return 0;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return 0;
    }
    // Only plain data lives between here and a library error: the row table
    // is freed on the error path, the DIB by FreeContents.
    png_bytep* volatile rows = nullptr;
    // The first pass gets 0 and goes on; a later png_error comes back here with 1. rows is
    // volatile because it changes after setjmp and its value must still hold after the jump; while
    // null, freeing it does nothing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(rows);
        FreeContents();
        width = height = stride = 0;
        return 0;
    }
#ifdef TARPA_FUZZING
    // Fuzzed bytes almost never carry right checksums: without this the
    // reader would stop at the first chunk and nothing after it is reached.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    // The compressed image data ends in a checksum of its own, apart from those of the chunks.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, fileColourType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &fileColourType, &interlace, nullptr, nullptr);
    // Checked before the sizes are narrowed to int and memory is asked for.
    if (!DibSizeAcceptable(w, h)) png_error(png, "picture too large");

    png_color_16 background{};
    background.index = 0;
    background.red = 31;
    background.green = 127;
    background.blue = 255;
    background.gray = 0;
    // Only a file with transparency has anything to compose.
    const bool transparency = (fileColourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    const bool grey = (fileColourType & PNG_COLOR_MASK_COLOR) == 0;
    if (grey && transparency) {
        // A grey picture has no blue to show its transparent parts in, so it
        // is read as colour; its transparent grey turns into an alpha first.
        png_set_expand(png);
        png_set_gray_to_rgb(png);
    }
    // Composing also removes the alpha channel, so RGBA rows arrive with three channels. The 0
    // says that the background is given in the output's format, not the file's.
    if (transparency) png_set_background(png, &background, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    if (depth == 16) png_set_strip_16(png);
    // DIBs have no 2-bit rows; narrow greys and palettes widen to bytes.
    if (fileColourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (fileColourType == PNG_COLOR_TYPE_PALETTE && depth < 8) png_set_packing(png);
    // BGR from the library keeps interlaced passes in the right order.
    png_set_bgr(png);
    png_set_interlace_handling(png);
    // The transformations must all be set before this call; from here on, channels, depth and row
    // bytes describe the converted rows.
    png_read_update_info(png, info);

    int bits = png_get_channels(png, info) * png_get_bit_depth(png, info);
    if (bits > 24) bits = 24;
    if (bits != 8 && bits != 24) png_error(png, "unexpected row layout");
    // The mask drops the alpha bit and keeps the palette and colour bits: RGBA, 6, becomes 2,
    // while a palette file stays 3.
    Create(static_cast<int>(w), static_cast<int>(h), bits, fileColourType & 3);
    if (!dib) png_error(png, "no memory");
    png_size_t rowBytes = png_get_rowbytes(png, info);
    // libpng writes whole rows into the DIB, so a row longer than the stride would run into the
    // next one.
    if (rowBytes > static_cast<png_size_t>(stride)) png_error(png, "row wider than the picture");

    png_colorp plte = nullptr;
    int entries = 0;
    // An RGB file may carry a PLTE chunk as a mere suggestion; it is ignored.
    if (png_get_PLTE(png, info, &plte, &entries) && entries > 0 && fileColourType == PNG_COLOR_TYPE_PALETTE) {
        std::uint8_t triples[256 * 3];
        if (entries > 256) entries = 256;
        for (int i = 0; i < entries; ++i) {
            triples[i * 3] = plte[i].red;
            triples[i * 3 + 1] = plte[i].green;
            triples[i * 3 + 2] = plte[i].blue;
        }
        SetPaletteRGB(entries, triples);
    } else if (grey && bits == 8) {
        SetGreyPalette(256);
    }

    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
    if (!rows) png_error(png, "no memory");
    // PNG rows run from the top, DIB rows from the bottom: with h = 3, rows 0, 1, 2 go to Row(2),
    // Row(1), Row(0).
    for (png_uint_32 i = 0; i < h; ++i) rows[i] = Row(static_cast<int>(h - 1 - i));
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    Invalidate();
    return 1;
}

int PngFormat::Write(const char* name) {
    StoreName(name);
    // Tested before fopen, so an empty picture does not truncate an existing file.
    if (!dib || width < 1 || height < 1) return 0;
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file) return 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return 0;
    }
    std::uint8_t* volatile row = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::free(row);
        std::fclose(file);
        return 0;
    }
    png_init_io(png, file);
    // 24 bits give 3 channels of 8, and 4 bits give 1 channel of 4. 16 bits would give 3 of 5 and
    // are refused below.
    int channels = bitsPerPixel > 8 ? 3 : 1;
    int depth = bitsPerPixel / channels;
    int type = PNG_COLOR_TYPE_GRAY;
    if (bitsPerPixel == 24)
        type = PNG_COLOR_TYPE_RGB;
    else if ((colourType & kColourTypePalette) && palette)
        type = PNG_COLOR_TYPE_PALETTE;
    if ((bitsPerPixel != 24 && bitsPerPixel > 8) || depth < 1) png_error(png, "unsupported depth");
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        std::printf("writig paleta[%d %d %lx]\n", colourType, 1,
                    static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(palette)));
        png_color entries[256] = {};
        // A 4-bit picture gets 16 entries; those beyond the palette's own count stay black.
        int count = 1 << depth;
        for (int i = 0; i < count && i < palette->Count(); ++i) {
            entries[i].red = palette->Entry(i).red;
            entries[i].green = palette->Entry(i).green;
            entries[i].blue = palette->Entry(i).blue;
        }
        png_set_PLTE(png, info, entries, count);
    }
    png_write_info(png, info);
    if (bitsPerPixel == 24) png_set_bgr(png);
    png_size_t rowBytes = png_get_rowbytes(png, info);
    row = static_cast<std::uint8_t*>(std::malloc(rowBytes));
    if (!row) png_error(png, "no memory");
    for (int y = height - 1; y >= 0; --y) {
        // A PNG row has no padding: 5 pixels of 24 bits take 15 bytes, which a DIB row pads to 16.
        // The smaller size bounds the copy on both sides.
        std::memcpy(row, Row(y), rowBytes < static_cast<png_size_t>(stride) ? rowBytes : stride);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::free(row);
    // Buffered data may reach the disk only at fclose, so its failure counts as a failed write.
    return std::fclose(file) == 0 ? 1 : 0;
}
