// The numbers and handles a dimension names in its own fields and options,
// carried into the database a clone of it goes to.
#include "remapping/DgCloneRemap.h"

#include "database/DgDatabase.h"
#include "dimensions/DgDimension.h"
#include "storage/DgIdMapping.h"

bool odDgTranslateDimensionReferences(OdDgDimension& dimension, OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  OdDgDatabase* destination = mapping.destinationDatabase();
  if (!origin || !destination || origin == destination)
    return false;
  return dimension.translateReferences([&](OdDgDimension::Reference kind, OdUInt64 value) -> OdUInt64 {
    const OdUInt32 number = static_cast<OdUInt32>(value);
    switch (kind)
    {
    case OdDgDimension::Reference::kDimStyle:
    case OdDgDimension::Reference::kCell:
      // A handle the clone did not take along stays as it is.
      return origin->remapElementHandle(value, &mapping, false);
    case OdDgDimension::Reference::kTextStyle:
      return OdDgDatabase::remapTextStyleEntryId(number, &mapping);
    case OdDgDimension::Reference::kFont:
      return odDgRemapFontEntryId(mapping, number);
    case OdDgDimension::Reference::kLineStyle:
      return static_cast<OdUInt32>(odDgRemapLineStyleEntryId(mapping, static_cast<OdInt32>(number)));
    case OdDgDimension::Reference::kColor:
      return odDgRemapColorIndex(mapping, number);
    }
    return value;
  });
}
