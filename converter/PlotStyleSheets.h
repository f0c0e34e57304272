#pragma once
// The drawing's plot style table named on the command line: every layout of
// the drawing is given it as its current style sheet (through the plot
// settings validator module), and its pens are what the drawing is drawn with.

#include "OdGiPlotStyle.h"
#include "OdStreamBuf.h"
#include "OdString.h"

class OdDbDatabase;
class OdDbHostAppServices;
class OdGiContextForDbDatabase;
class OdPsPlotStyleServices;
class OdPsPlotStyleTable;

// Registers the validator module with the module loader once per process.
void registerPlotSettingsValidatorModule();

// Does nothing for an empty name. Logs and goes on when the validator cannot
// be loaded or a layout cannot take the style sheet: the table only colours
// the output, so the conversion still runs. Returns the number of layouts
// that took the style sheet.
int applyPlotStyleSheet(OdDbDatabase* pDb, OdDbHostAppServices& services, const OdString& styleSheet);

// Enters the plot style services module ("PlotStyleServices") in the static
// module table, with the reader that lets a drawing context load a table
// from a stream through it (OdGiContextForDbDatabase::loadPlotStyleTable).
// Harmless when repeated.
void registerPlotStyleServicesModule();

// The plot style services module (registered and loaded once); null when
// it cannot be loaded.
OdSmartPtr<OdPsPlotStyleServices> plotStyleServices();

// The pens of a CTB or STB table read by the plot style services, as the
// drawing interface asks for them. Null for a null table.
OdGiPlotStyleTablePtr plotStylePens(const OdPsPlotStyleTable* pTable);

// The named table found through the host services and opened for reading;
// null for an empty name, a file that cannot be found, or one that cannot be
// opened (logged).
OdStreamBufPtr openPlotStyleTable(OdDbDatabase* pDb, OdDbHostAppServices& services, const OdString& styleSheet);

// Loads the table from an opened stream into the context as the table the
// drawing is drawn with (traced "Load Plot Style Table"). Returns whether a
// table was loaded; a null stream does nothing, one that cannot be read is
// logged and leaves the context without a table.
bool loadPlotStyleTable(OdGiContextForDbDatabase* pContext, OdStreamBuf* pStream);

// Both of the above for the named table; does nothing for an empty name.
bool loadPlotStyleTable(OdGiContextForDbDatabase* pContext, OdDbDatabase* pDb, OdDbHostAppServices& services,
                        const OdString& styleSheet);
