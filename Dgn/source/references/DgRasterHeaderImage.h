// The pixels of raster headers (element type 87): their components (type
// 88) decoded into an image and an image encoded into components.
//
// Component data formats (the header's format governs every component):
// 1 one bit a pixel, least significant bit first; 2 one byte a pixel, the
// DGN colour index plus 1 (0 for index 255); 9 16-bit run lengths that
// alternate between value 0 and value 1, value 0 first. Pixel i of a
// component lies at row yOffset + i / W, column xOffset + i mod W for
// horizontal data, else at row yOffset + i mod H, column xOffset + i / H.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "OdGiGeometry.h"
#include "OdStreamBuf.h"
#include "elements/DgElement.h"

// Headers of more pixels than this are not decoded: a header may claim
// far more than memory holds.
constexpr OdUInt64 kOdDgRasterMaxPixels = OdUInt64(100) * 1000 * 1000;

// The raster components (type 88) among the header's children, in child
// order: what the header's data size and data and its decoded image are
// made of.
std::vector<OdDgElementPtr> odDgRasterComponentsOf(const OdDgElement& header);

// The header's image, decoded by the raster services module from the
// components when the header is marked stale, else the image kept from the
// last decoding (null when there was none or it failed). `inverted` paints
// the bitonal pixels of value 0 instead of those of value 1; it counts
// only when the image is decoded anew. Without raster services, for a
// format other than 1, 2 and 9 and for a size refused by
// odDgRasterImageStream nothing is decoded and the kept image stays.
// OdError(eNotThatKindOfClass) when the module under the raster services'
// name is not raster services, or `header` is no raster header.
std::shared_ptr<OdGiRasterImage> odDgRasterHeaderImage(const OdDgElement& header, bool inverted);

// The Windows bitmap the header's components make, at the start of a new
// memory stream: 1 bit a pixel with white and black for formats 1 and 9,
// 8 bits a pixel with the database's 256 colours for format 2. Null for
// another format and for a width or height of 0 or more than
// kOdDgRasterMaxPixels pixels (nothing is allocated then).
OdStreamBufPtr odDgRasterImageStream(const OdDgElement& header, bool inverted);

// Replaces the header's components by the rows of `image`, one component a
// row (row k from the bottom at yOffset H - 1 - k): a 1-bit image as a
// bitonal bitmap (format 1) whose palette entries 0 and 1 give the
// foreground and background colours, any other as colour indexes (format
// 2), each pixel matched to the nearest colour of the database's palette
// (entry 255 the model's background). The image's palette entry count
// says where its palette colours lie (entries no pixel can index or too
// short for a colour are not read), its pixel format where its channels
// lie and, by where its first channel starts, whether a palette entry
// holds red or blue first.
// Write check first. False, nothing changed, for no image, a header
// outside any database, or an image wider or higher than 65,535 pixels or
// of no pixels; false also, nothing changed, for a colour image whose rows
// are shorter than its width times its colour depth in bits.
// OdError(eInvalidIndex), nothing changed, for a palette index past the
// image's palette or a channel reaching past the end of a row.
bool odDgSetRasterHeaderImage(OdDgElement& header, const OdGiRasterImage* image);

// The `count` bits (1 to 8) from bit `position` of `bytes` (bit p is bit p
// mod 8, least significant first, of byte p / 8), the first as the lowest
// bit of the value. OdError(eInvalidIndex) for a field reaching past `size`
// bytes or another count.
OdUInt32 odDgRasterExtractBits(OdUInt64 position, OdUInt32 count, const OdUInt8* bytes, std::size_t size);
