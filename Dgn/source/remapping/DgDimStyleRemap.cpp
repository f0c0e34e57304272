// The numbers a dimension style's block names, carried into the database a
// clone of the style goes to.
#include "remapping/DgCloneRemap.h"

#include "database/DgDatabase.h"
#include "dimensions/DgDimStyleRecord.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "OdError.h"

// Loads the style's block twice over, rewrites the references of the second copy through the
// mapping, and stores that copy only when its body differs from the first. True means the record
// was changed; a block that does not load and one with nothing to change both give false, while a
// failed store throws.
bool odDgTranslateDimStyleReferences(OdDgDimStyleTableRecord& style, OdDgIdMapping& mapping)
{
  CDGDimStyle before;
  if (before.loadFrom(style) != eOk)
    return false;
  CDGDimStyle after = before;
  after.translateReferences([&mapping](CDGDimStyle::Reference kind, OdUInt32 value) -> OdUInt32 {
    switch (kind)
    {
    case CDGDimStyle::Reference::kDimStyle:
      return OdDgDatabase::remapDimStyleEntryId(value, &mapping);
    case CDGDimStyle::Reference::kTextStyle:
      return OdDgDatabase::remapTextStyleEntryId(value, &mapping);
    case CDGDimStyle::Reference::kLevel:
      return odDgRemapLevelEntryId(mapping, value);
    case CDGDimStyle::Reference::kFont:
      return odDgRemapFontEntryId(mapping, value);
    case CDGDimStyle::Reference::kLineStyle:
      // Line style numbers are signed, and the casts keep all 32 bits: -1 arrives as 0xFFFFFFFF
      // and reaches the mapping as -1.
      return static_cast<OdUInt32>(odDgRemapLineStyleEntryId(mapping, static_cast<OdInt32>(value)));
    case CDGDimStyle::Reference::kColor:
      return odDgRemapColorIndex(mapping, value);
    }
    return value;
  });
  if (after.body() == before.body())
    return false;
  const OdResult stored = after.storeInto(style);
  if (stored != eOk)
    throw OdError(stored, OdString("The dimension style could not be stored back into its record"));
  return true;
}
