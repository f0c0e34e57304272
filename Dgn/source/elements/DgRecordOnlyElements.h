// The element classes under the element bases (element, graphic element,
// application data, model) that have no members of their own: design file
// header, ACS, dictionaries, reference attachments and orders, terrain,
// schema containers, display styles, prototypes, variables, named groups
// and sheet models. Their fields stay in their record. Surfaces and solids
// add only the setters of the two bytes that describe their profiles.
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

// Surfaces (type 18) and solids (type 19): complex elements whose
// components are profiles and the rules that join them. After the
// component count their record keeps the number of elements per profile
// less one and the kind byte (OdDgSurfaceSolidAccessor reads both). The
// setters check write access and answer eInvalidInput, nothing changed,
// for a value the byte cannot hold.
class OdDgSurface : public OdDgGraphicsElement
{
  RX_DECLARE_MEMBERS(OdDgSurface);

public:
  OdDgSurface();
  // The kind byte: 8 a surface of revolution, 0 one of projection.
  OdResult setType(OdUInt16 type);
  // Elements per profile, 1 to 256 (stored less one).
  OdResult setBoundaryCount(OdUInt32 count);
};

class OdDgSolid : public OdDgGraphicsElement
{
  RX_DECLARE_MEMBERS(OdDgSolid);

public:
  OdDgSolid();
  // The kind byte: 1 a solid of revolution, 0 one of projection.
  OdResult setType(OdUInt16 type);
  OdResult setBoundaryCount(OdUInt32 count);
};
