// The conversion of the raster elements a V7 file stores itself: raster
// headers (type 87) become V8 raster headers of the model's dimension,
// raster data (type 88) V8 raster components; and of the raster references
// (type 90) that attach an image file: V8 raster attachments.
#pragma once

#include "v7tov8/V7ToV8Converter.h"

#include "elements/DgElement.h"
#include "v7io/IsffRecord.h"

class I_dgRasterHeader;
class OdDgDatabase;
class OdDgRaster;

// The converter's raster operations:
// - convertRasterHeader2d, convertRasterHeader3d, convertRasterComponent:
//   OdError(eInvalidInput) for a null record or one of another kind;
//   OdError(eNotInitializedYet) while the V8 class is not registered.
// - applyRasterFlags: the header's flags and colours on the V8 raster: justification,
// horizontal data, transparency and format as stored, colour data and
// positive always set (the two flags a V7 raster leaves implicit), the two
// colour bytes.
// - convertRasterReference: a V7 raster reference as a V8 raster attachment that belongs with
// `database` (not yet in it): file name and the two texts, the origin with
// plain axes and the extent, the switches and view switches of the
// reference's flags, its two values and its 32-bit value as the display
// order, the back plane, and for a reference of colour kind 1 its two
// colours as RGB values of the database's colour table.
// OdError(eInvalidInput) for a null record or database or a record of
// another kind; OdError(eNotInitializedYet) while the V8 class is not
// registered.
