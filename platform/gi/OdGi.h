// The drawing interface, in one include.
//
//   OdGiGeometry.h          what a drawable draws: polylines, curves, shells,
//                           meshes, text, images, clip boundaries, transforms
//   OdGiDrawable.h          drawables, their traits, the world and viewport
//                           drawing contexts, the drawing context (OdGiContext)
//                           that the database implements
//   OdGiConveyorGeometry.h  the primitive stream into devices, and the
//                           geometry simplifier that reduces it to polylines
//                           and polygons within a deviation, bounded
//   OdGiWorldDrawDummy.h    a world draw that draws nothing, for drawings
//                           run only for their side effects
//   OdGiBaseVectorizer.h    the vectorizer: traits resolution, nesting,
//                           transforms, clipping, line types; extents
//   OdGiClipRegion.h        rectangle and polygon clipping (Clipper)
//   OdGiLinetype.h          line types with dashes, shapes and texts
//   OdGiHatchPattern.h      pattern hatch lines cut to their loops
//   OdGiTextStyle.h         text styles; SHX fonts through the font table,
//                           TrueType through FreeType and fontconfig, and the
//                           reported fall-back font
//   OdGiMText.h             multi-line text formatting and layout
//   OdFont.h, OdFontTable.h the font interface and the process-wide table
//   OdCmEntityColor.h       the colour value
#pragma once

#include "OdCmEntityColor.h"
#include "OdFont.h"
#include "OdFontTable.h"
#include "OdGiBaseVectorizer.h"
#include "OdGiClipRegion.h"
#include "OdGiConveyorGeometry.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdGiHatchPattern.h"
#include "OdGiLinetype.h"
#include "OdGiMText.h"
#include "OdGiTextStyle.h"
#include "OdGiWorldDrawDummy.h"
