// The cell family's hand-declared element classes. Included by DgElement.h
// before the element vocabulary is expanded; the cell header comes first,
// as the other cell kinds derive from it.
#pragma once

#include "DgCellHeaderElements.h"
#include "DgAssocRegionElements.h"
#include "DgAnnotationCells.h"
#include "DgDetailingSymbol.h"
#include "DgSharedCellElements.h"
