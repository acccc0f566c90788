// Drawing of decoded images onto the engine's drawing surfaces.
#pragma once
#include <memory>

class DibImage;
class Image;
class DrawSurface;

// The whole image stretched into the box (each value truncated to a pixel);
// only the part of the box that meets the surface's visible area is made.
// A surface without a toolkit context (a measuring one) draws nothing.
int StretchDrawImage(DrawSurface* dc, DibImage& image, float x, float y, float width, float height);
// The image at its own size with its top-left corner at (x, y).
// A copy of image holding exactly what StretchDrawImage shows at width by
// height, for a picture far larger than it is drawn (a cache then keeps the
// copy, not the picture); null when no copy is due or one would draw
// differently (a transparent picture keeps its own pixels).
std::unique_ptr<Image> ReducedForDrawing(Image& image, float width, float height);
// The device size StretchDrawImage gives a page length.
int DrawnPixels(float v);

int DrawImageAt(DrawSurface* dc, DibImage& image, float x, float y);
