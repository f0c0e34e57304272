// RSC resource files and what the DGN library builds on them.
//
// Line styles (DgLineStyleRscMap.h, DgLineStyleResources.h)
//   OdDgLineStyleDefRscMap     definitions, names and numbers of the
//                              line-style resources of RSC files; one
//                              process-wide map (odDgGetRscLineStyle...)
//   OdDgLineStyleResource      line codes, line points, point symbols and
//                              compounds in their stored form
//
// Resource fonts (RscFontData.h, RscFont.h, DgRscFontMap.h, DgFontTable.h)
//   OdRscFontData, readRscFontFile, initFastFontData
//                              one stroke font as its file stores it
//   OdRscFont, getRscFont      the shared font object: strokes, filled glyphs
//                              with holes, the SHX unifont export
//   OdDgRscFontMap             resource fonts 0 to 255 of the process
//   CDGFont, CDGFontTable      font entries and the lookups with default
//
// Every count, offset and length of a file is checked against the file
// before it is used; a file that repeats its data beyond a few times its
// size is refused.
#pragma once

#include "rsc/DgFontTable.h"
#include "rsc/DgLineStyleResources.h"
#include "rsc/DgLineStyleRscMap.h"
#include "rsc/DgRscFontMap.h"
#include "rsc/RscFont.h"
#include "rsc/RscFontData.h"
