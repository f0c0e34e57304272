// The cell family's element classes: cell headers and their kinds,
// associative regions, annotation cells, detailing symbols, shared cells.
#pragma once

#include "DgCellHeaderElements.h"
#include "DgAssocRegionElements.h"
#include "DgAnnotationCells.h"
#include "DgDetailingSymbol.h"
#include "DgSharedCellElements.h"
