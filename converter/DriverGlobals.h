#pragma once
// The driver's process-wide objects of one conversion: the drawing, the
// vectorizer device, its context and the layout helper of the view being
// drawn, and the input flags later steps test. One conversion per process.

#include <string>
#include <vector>

#include "DbGiContext.h"
#include "OdDbDatabase.h"
#include "OdGsDevice.h"
#include "OdGsLayoutHelper.h"

// The drawing read from the input (the devices see it through the adapter
// in drawingDatabase, DriverState.h).
extern OdDbDatabasePtr drawingDb;
extern OdGsDevicePtr gsDevice;
extern OdGiContextForDbDatabasePtr giContext;
extern OdGsLayoutHelperPtr layoutHelper;

extern bool inputIsDwf;
// Set after a PDF import; the one flag the SVG layer writer reads as
// pdfInputDrawing (DriverState.h), not a copy of it.
extern bool& inputIsPdf;
extern bool inputIsDgn;
extern std::vector<std::string> ignoredBlockNames;
extern double imageBrightness;
