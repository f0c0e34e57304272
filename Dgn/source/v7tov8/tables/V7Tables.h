// What the conversion of a V7 design file sets up before any element is
// converted: the active model "Default" with the file's working units and
// global origin, the views of the default view group, the 63 levels, the
// tag sets, the custom line style names and the colour table. Coordinates
// stay in units of resolution here: the driver switches the model to master
// units after the walk.
#pragma once

#include "OdPlatformTypes.h"
#include "OdString.h"
#include "elements/DgUnitDefinition.h"

class I_dgNamedLevel;
class I_dgColorMap;
class I_dgRecordsList;
struct IsffWorkingUnits;
class OdDgDatabase;
class OdDgDgnV7ToV8Converter;
class OdDgn7IOModuleImpl;
class OdDgn7ReadContext;

// The steps of the design file header set-up
// (OdDgDgnV7ToV8Converter::convertDesignHeader, with the views, the level
// name record and the colour table record there), each on the root list of
// the file.

// Names and types the active model, sets its storage, master and sub units
// (empty labels "mu" and "su", zero counts 10 sub units per master and 1000
// units of resolution per sub unit), works in units of resolution and takes
// the global origin; the converter keeps the units of resolution per master
// unit the model got.
void odDgV7SetUpModel(OdDgDatabase* database, OdDgDgnV7ToV8Converter& converter, I_dgRecordsList* records);
// The master unit of a unit kind (odDgV7MasterUnitKind): numerator,
// denominator and system; any kind without a unit of its own is the metre.
UnitDefinition odDgV7UnitDefinition(unsigned kind);
// Levels 1 to 63 named from the level name records ("Level %d" for the
// others, a repeated name made unique as "%ls-%d"), with the file's level
// symbology; the default level takes the symbology switches too. A level
// the table refuses is reported and left out.
void odDgV7ConvertLevels(OdDgDatabase* database, I_dgRecordsList* records);
// Replaces the database's palette by the colour table of the file: entry i
// takes the file's entry i + 1, entry 255 the background (entry 0).
void odDgV7ConvertColorTable(OdDgDatabase* database, I_dgRecordsList* records);
// Makes a line style record for every new name of the custom line style name
// records and maps each V7 style number (its low 28 bits) to the entry id of
// the record of its name. OdError(eInvalidInput) for a null converter or list.
void odDgV7ConvertLineStyleNames(OdDgDgnV7ToV8Converter* converter, I_dgRecordsList* records,
                                 OdDgDatabase* database);

