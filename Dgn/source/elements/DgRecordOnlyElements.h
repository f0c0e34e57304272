// The element classes under the element bases (element, graphic element,
// application data, model) that have no members of their own: design file
// header, ACS, dictionaries, reference
// attachments and orders, surfaces and solids, terrain, schema containers,
// display styles, prototypes, variables, named groups and sheet models.
// Their fields stay in their record.
#pragma once

#include "elements/DgElement.h"
// Tags and tag sets have fields of their own; those who name them with the
// other kinds find them here still.
#include "elements/DgTagElements.h"

#define DG_KINDS_UNDER_OdDgElement ~, 1
#define DG_KINDS_UNDER_OdDgGraphicsElement ~, 1
#define DG_KINDS_UNDER_OdDgApplicationData ~, 1
#define DG_KINDS_UNDER_OdDgItemTypeLibrary ~, 1
#define DG_KINDS_UNDER_OdDgModel ~, 1
#include "elements/DgElementKindRows.h"
#undef DG_KINDS_UNDER_OdDgModel
#undef DG_KINDS_UNDER_OdDgItemTypeLibrary
#undef DG_KINDS_UNDER_OdDgApplicationData
#undef DG_KINDS_UNDER_OdDgGraphicsElement
#undef DG_KINDS_UNDER_OdDgElement
