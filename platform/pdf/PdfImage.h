// PNG files as image data for image XObjects.
#pragma once

#include <string>

struct PdfImageData
{
  unsigned width = 0;
  unsigned height = 0;
  bool gray = false;      // one component per pixel, else RGB
  std::string pixels;     // rows top to bottom, 8 bits per component
  std::string alpha;      // one byte per pixel; empty when fully opaque
};

// Reads a PNG file (of any bit depth, palette, gray or colour, with or
// without transparency); false with a reason when the file cannot be used.
bool loadPngImage(const std::string& path, PdfImageData& image, std::string& reason);
