// Drawing of decoded images onto the engine's drawing surfaces.
#pragma once

class DibImage;
class DrawSurface;

// The whole image stretched into the box (each value truncated to a pixel);
// only the part of the box that meets the surface's visible area is made.
// A surface without a toolkit context (a measuring one) draws nothing.
int StretchDrawImage(DrawSurface* dc, DibImage& image, float x, float y, float width, float height);
// The image at its own size with its top-left corner at (x, y).
int DrawImageAt(DrawSurface* dc, DibImage& image, float x, float y);
