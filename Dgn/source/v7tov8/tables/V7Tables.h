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

// The whole set-up, in this order: model, units and global origin, views,
// levels, tag sets, line style names, colour table. Without a design file
// header nothing happens and the database keeps its defaults.
void odDgV7SetUpModelAndTables(OdDgn7IOModuleImpl* module, OdDgDatabase* database,
                               OdDgDgnV7ToV8Converter& converter, OdDgn7ReadContext& openedFile);

// The steps of the set-up, each on the root list of the file.

// Names and types the active model, sets its storage, master and sub units
// (empty labels "mu" and "su", zero counts 10 sub units per master and 1000
// units of resolution per sub unit), works in units of resolution and takes
// the global origin; the converter keeps the units of resolution per master
// unit the model got.
void odDgV7SetUpModel(OdDgDatabase* database, OdDgDgnV7ToV8Converter& converter, I_dgRecordsList* records);
// The master unit of a unit kind (odDgV7MasterUnitKind): numerator,
// denominator and system; any kind without a unit of its own is the metre.
UnitDefinition odDgV7UnitDefinition(unsigned kind);
// Names the active view group "Default view group" and fills its first
// eight views from the stored views: orientation, volume or camera, display
// switches, window and level masks. A database whose active model has no
// view group yet gets the model's own.
void odDgV7ConvertViews(OdDgDatabase* database, I_dgRecordsList* records);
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

// The level name record of a list (type 66, level 6) and its colour table,
// or null.
I_dgNamedLevel* odDgV7FindNamedLevelRecord(I_dgRecordsList* records);
I_dgColorMap* odDgV7ColorMapRecord(I_dgRecordsList* records);
