#pragma once
// The drawing's plot style table named on the command line: every layout of
// the drawing is given it as its current style sheet, through the plot
// settings validator module.

#include "OdString.h"

class OdDbDatabase;
class OdDbHostAppServices;

// Registers the validator module with the module loader once per process.
void registerPlotSettingsValidatorModule();

// Does nothing for an empty name. Logs and goes on when the validator cannot
// be loaded or a layout cannot take the style sheet: the table only colours
// the output, so the conversion still runs. Returns the number of layouts
// that took the style sheet.
int applyPlotStyleSheet(OdDbDatabase* pDb, OdDbHostAppServices& services, const OdString& styleSheet);
