// The module "DgPlotStyleServices": reads plot style table files for the
// plot-style drawing context.
//
// A table file is text, one pen a line; '#' starts a comment:
//   pen <number> [enabled] [color <red> <green> <blue>] [gray]
//       [screening <percent>] [width <value> mm|in]
// A pen that is enabled but sets nothing prints its objects as they are.
#pragma once

#include "elements/DgGiContextForDgDatabase.h"
#include "models/DgPenTable.h"

// A plot style table over the colour mappings of a pen table: pen n is the
// mapping of colour index n.
OdDgPsPlotStyleTablePtr odDgPlotStyleTableFromPenTable(const OdDgPsPlotStyle* penTable);
// The pen table of a table file's text; false, with `error` saying where,
// for a line it cannot read.
bool odDgReadPlotStyleTableText(const std::string& text, OdDgPsPlotStyle& penTable, OdString& error);

// Enters the module in the dynamic linker's static module table.
// With `replace` it takes the place of another module of its name.
void odDgRegisterPlotStyleServicesModule(bool replace = false);
