#include "DriverGlobals.h"
#include "DriverState.h"
#include "database/DgHostAppServices.h"

OdDbDatabasePtr drawingDb;
OdGsDevicePtr gsDevice;
OdGiContextForDbDatabasePtr giContext;
OdGsLayoutHelperPtr layoutHelper;

bool inputIsDwf = false;
bool& inputIsPdf = pdfInputDrawing;
bool inputIsDgn = false;
std::vector<std::string> ignoredBlockNames;
double imageBrightness = 0.0;
