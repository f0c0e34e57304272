#pragma once
// Raster images as input: written straight to a PDF page that holds the
// image, an SVG that embeds it as PNG data, or any raster output format,
// without a drawing database. Images are decoded in this process; the input
// file is only ever read.

#include <string>

#include "OdString.h"

class CDrawingConverter;

// The input extensions (lower case, with the dot) handed to this road.
bool isRasterInputExtension(const std::string& extension);

// 1 when the output was written, 0 otherwise (the reason is logged).
int ConvertRasterInput(CDrawingConverter& converter, const OdString& inputName);

// Page of a raster PDF, in points, and where the image goes: the image is
// drawn with one unit per pixel under the matrix (scale, 0, 0, scale, 0, 0)
// at (x0, y0) in those units, and always lies inside the page.
struct RasterPdfPlacement
{
  double pageWidth = 0, pageHeight = 0;
  double scale = 1, x0 = 0, y0 = 0;
};
// paperKnown with the paper's portrait width and height in points;
// orientation -1 turns the paper to the image's shape.
RasterPdfPlacement rasterPdfPlacement(unsigned width, unsigned height, bool paperKnown, double paperWidth,
                                      double paperHeight, int orientation);

// Pixel size of the embedded SVG image: the longer side at most 2500.
void rasterSvgSize(unsigned width, unsigned height, unsigned& svgWidth, unsigned& svgHeight);

// The layer id made from an image file's base name: blanks, "-" and "%"
// become "_", "&" becomes "and", and every other character that may not
// stand in an XML id or attribute becomes "_".
std::string rasterLayerId(const std::string& baseName);

class PrivateTempFolder;
// The PNG to place: the input itself when it is one, else its conversion in
// the scratch folder (which removes it).
bool PrepareRasterPng(const std::string& input, const PrivateTempFolder& scratch, std::string& pngPath);
bool WriteRasterPdf(const CDrawingConverter& converter, const std::string& pngPath, const std::string& outputPath);
int WriteRasterSvg(const std::string& pngPath, const std::string& layerSource, const std::string& outputPath);
// Loads the image, fits it into the raster size without its margin and hands
// it to the raster road; the raster road's result.
int WriteRasterFromImage(const CDrawingConverter& converter, const std::string& imagePath);
