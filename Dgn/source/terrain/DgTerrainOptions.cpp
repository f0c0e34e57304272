// The run-time members of the terrain display options and their factory.
#include "terrain/DgTerrainOptions.h"

#include "OdRxClass.h"

// Expands one shared list of kinds twice, first into the run-time class members that pair each
// interface with its implementation, then into the factory's switch, so both follow the same list.
RX_NO_CONS_DEFINE_MEMBERS(OdDgTerrainOptions, OdRxObject)
#define DG_TERRAIN_OPTION(Code, Kind, Group)                                                                           \
  RX_CONS_DEFINE_MEMBERS(OdDgTerrainOptions##Kind, OdDgTerrainOptions, OdDgTerrainOptions##Kind##Impl)
#include "terrain/DgTerrainOptionKinds.def"
#undef DG_TERRAIN_OPTION

void OdDgTerrainOptions::copyFrom(const OdRxObject* source)
{
  (void)source;
  throw OdError(eNotApplicable);
}

OdDgTerrainOptionsPtr createTerrainOptions(OdUInt32 code)
{
  switch (code)
  {
// Each implementation is instantiated directly, without a class registry lookup. Two list entries
// with the same code would not compile, as case labels must differ.
#define DG_TERRAIN_OPTION(Code, Kind, Group)                                                                           \
  case Code:                                                                                                           \
    return OdDgTerrainOptionsPtr(OdRxObjectImpl<OdDgTerrainOptions##Kind##Impl, OdDgTerrainOptions##Kind>::createObject());
#include "terrain/DgTerrainOptionKinds.def"
#undef DG_TERRAIN_OPTION
  default:
    // Codes 0 and 15, for example, end here without an exception, so callers must test isNull
    // before using the result.
    return OdDgTerrainOptionsPtr();
  }
}
