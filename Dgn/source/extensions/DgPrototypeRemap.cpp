/*
 * Carries a prototype index and schema id between databases by looking both up in the origin,
 * taking their names and searching the destination for those names. The two outputs are assigned
 * together after the last check, so a caller gets both new numbers or neither.
 */
#include "extensions/DgPrototypeRemap.h"

#include "extensions/DgNamedControls.h"
#include "storage/DgIdMapping.h"

bool odDgRemapElementSchemaReference(OdUInt16 prototypeIndex, OdUInt16 schemaId, const OdDgIdMapping& mapping,
                                     OdUInt16& newPrototypeIndex, OdUInt16& newSchemaId)
{
  OdDgDatabase* origin = mapping.originDatabase();
  OdDgDatabase* destination = mapping.destinationDatabase();
  if (!origin || !destination)
    return false;
  OdDgElementPtr source = odDgPrototypeTableGetAtIndex(origin, prototypeIndex).openObject();
  if (source.isNull())
    return false;
  // The schema is named by its id, as the element schema stores it.
  OdDgPrototypeSchemaRef sourceSchema;
  // A schema id that isn't found gives an empty name, so the test below rejects it together with
  // an unnamed schema.
  const OdString schemaName = odDgPrototypeSchemaById(*source, schemaId, sourceSchema) ? sourceSchema.name : OdString();
  const OdString prototypeName = odDgPrototypeName(*source);
  if (prototypeName.isEmpty() || schemaName.isEmpty())
    return false;
  OdDgElementPtr target = odDgPrototypeTableGetAt(destination, prototypeName).openObject();
  OdDgPrototypeSchemaRef schema;
  if (target.isNull() || !odDgPrototypeSchemaByName(*target, schemaName, schema))
    return false;
  const OdUInt16 index = odDgPrototypeIndex(*target);
  // 0x7FFF is the largest index accepted; 0x8000 reads as -32768 and is refused.
  if (static_cast<OdInt16>(index) < 0)
    return false;
  newPrototypeIndex = index;
  newSchemaId = schema.id;
  return true;
}
