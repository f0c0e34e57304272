#pragma once
// The shared routines of the converter: message log, text conversion and
// escapes, files, folders and paths, command runner, dates and random texts,
// JSON values, drawing versions, layer state files, text lists, geometry
// tests, raster images, referenced images and base64 text.

#include "ProcessState.h"
#include "MessageLog.h"
#include "TextConversion.h"
#include "Escapes.h"
#include "PathNumberText.h"
#include "PathNames.h"
#include "FileServices.h"
#include "TextLists.h"
#include "Dates.h"
#include "PointPolygon.h"
#include "JsonRoutines.h"
#include "VersionDetection.h"
#include "LayerStateFile.h"
#include "RasterImages.h"
#include "ImageLookup.h"
#include "Base64.h"
