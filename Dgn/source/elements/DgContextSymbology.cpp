// The drawing context's resolution of DGN colour, line style and weight
// values: the levels, views and colour tables they depend on are kinds,
// reached through the element hooks. Line styles are drawn by the
// line-style node, never as a plain line type of the context.
#include "elements/DgElementHooks.h"

#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"


bool OdGiContextForDgDatabase::resolveColor(OdUInt32 colorIndex, OdCmEntityColor& out, const OdDgElement* level,
                                            const OdGiAuxDataForDgDatabase* auxData, bool levelSymbology,
                                            const OdDgDatabase* database) const
{
  const auto resolve = odDgElementHooks().contextResolveColor;
  return resolve && resolve(*this, colorIndex, out, level, auxData, levelSymbology, database);
}

bool OdGiContextForDgDatabase::resolveLineStyle(OdInt32 style, OdInt32& entryId, const OdDgElement* level,
                                                const OdGiAuxDataForDgDatabase* auxData, bool levelSymbology) const
{
  const auto resolve = odDgElementHooks().contextResolveLineStyle;
  return resolve && resolve(*this, style, entryId, level, auxData, levelSymbology);
}

bool OdGiContextForDgDatabase::resolveLineWeight(OdInt32 weight, OdInt32& out, const OdDgElement* level,
                                                 const OdGiAuxDataForDgDatabase* auxData, bool weightDisplay,
                                                 bool levelSymbology) const
{
  const auto resolve = odDgElementHooks().contextResolveLineWeight;
  return resolve && resolve(*this, weight, out, level, auxData, weightDisplay, levelSymbology);
}
