/*
 * Runs through the line-style table and makes the cells of the point symbols its styles reach.
 * Each style is first resolved to a root definition, either through its definition record or by
 * name in the RSC map. The root's kind then picks the walk: compounds recurse through their
 * components until they meet line points, and line points ask their symbols for cells. The rsc
 * flag read from the style goes down the whole walk, so nested references resolve in the same
 * place as the root. The ordinal lookup serves references that name a file definition by position.
 */
#include <algorithm>
#include <vector>

#include "OdError.h"
#include "database/DgDatabase.h"
#include "linestyles/DgTableRecordClasses.h"
#include "linetypes/OdDgnImportLineStyle.h"
#include "rsc/DgLineStyleResources.h"
#include "rsc/DgLineStyleRscMap.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Deeper nesting than this is no line style any file needs.
constexpr std::size_t kMaxCompoundDepth = 64;

void prepareLinePointSymbols(OdDgDatabase* dgn, const OdDgLineStyleResource* resource, bool rsc)
{
  // The caller may have gone by the kind a reference states, so the resource's own kind is tested
  // before the cast.
  if (!resource || resource->getKind() != OdDgLineStyleResource::kLinePoint)
    return;
  const OdDgLinePointResource* points = static_cast<const OdDgLinePointResource*>(resource);
  for (OdUInt32 i = 0; i < points->getSymbolsCount(); ++i)
  {
    OdDgLinePointSymbolInfo symbol;
    if (!points->getSymbol(i, symbol))
      continue;
    const int kind = odDgLsTypeCodeToTypeIndex(symbol.typeCode);
    const LineStyleDefinitionRef found = findLineStyleDefinition(dgn, symbol.handle, symbol.id, kind, rsc);
    // A handle can lead to a definition of another kind, and the cast below holds for point
    // symbols alone.
    if (found.resource.isNull() || found.resource->getKind() != OdDgLineStyleResource::kPointSymbol)
      continue;
    // Asking for the cell makes it exist before any element draws it.
    static_cast<const OdDgPointSymbolResource*>(found.resource.get())
        ->getSymbolCellId(dgn, OdUInt32(symbol.id), kind == kLsTypePointSymbolV7, rsc);
  }
}

// visited holds the keys of the compounds above this one, not of all those seen so far. A compound
// used by two siblings is therefore walked under both.
void prepareCompoundSymbols(OdDgDatabase* dgn, const LineStyleDefinitionRef& compound, std::vector<const void*>& visited,
                            bool rsc)
{
  if (compound.resource.isNull() || compound.resource->getKind() != OdDgLineStyleResource::kCompound)
    return;
  // With A containing B and B containing A, the second visit to A finds its key in the list and
  // returns.
  if (std::find(visited.begin(), visited.end(), compound.key) != visited.end() || visited.size() > kMaxCompoundDepth)
    return;
  const OdDgCompoundLineStyleResource* parts = static_cast<const OdDgCompoundLineStyleResource*>(compound.resource.get());
  for (OdUInt32 i = 0; i < parts->getComponentsCount(); ++i)
  {
    OdDgCompoundComponentInfo component;
    if (!parts->getComponent(i, component))
      continue;
    const int kind = component.getType();
    const LineStyleDefinitionRef found = findLineStyleDefinition(dgn, component.handle, component.id, kind, rsc);
    if (found.resource.isNull())
      continue;
    if (kind == kLsTypeCompound)
    {
      // The key must be in place before the descent and gone after it, or a later sibling would be
      // taken for a ring.
      visited.push_back(compound.key);
      prepareCompoundSymbols(dgn, found, visited, rsc);
      visited.pop_back();
    }
    else if (kind == kLsTypeLinePoint)
      prepareLinePointSymbols(dgn, found.resource.get(), rsc);
  }
}
} // namespace

OdDgElementId findLineStyleDefinitionByOrdinal(OdDgDatabase* dgn, OdUInt32 ordinal, int kind)
{
  int resourceType = 0;
  switch (kind)
  {
  // Both point symbol kinds map to one resource type, so they share a single numbering.
  case kLsTypePointSymbolV8:
  case kLsTypePointSymbolV7: resourceType = OdDgLineStyleResource::kPointSymbol; break;
  case kLsTypeCompound: resourceType = OdDgLineStyleResource::kCompound; break;
  case kLsTypeLinePoint: resourceType = OdDgLineStyleResource::kLinePoint; break;
  case kLsTypeLineCode: resourceType = OdDgLineStyleResource::kLineCode; break;
  default: return OdDgElementId();
  }
  OdSmartPtr<OdDgLineStyleDefTable> table = dgn ? dgn->getLineStyleDefTable() : OdSmartPtr<OdDgLineStyleDefTable>();
  if (table.isNull())
    return OdDgElementId();
  OdUInt32 position = 0;
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr element = id.openObject();
    if (element.isNull())
      continue;
    // The table also keeps the symbol cells; those are not definitions.
    OdDgLineStyleDefTableRecord* definition = OdDgLineStyleDefTableRecord::cast(element.get()).get();
    if (!definition || definition->getResourceKind() != resourceType)
      continue;
    // Only live definitions of the wanted type advance the position. For line code, compound, line
    // code, ordinal 1 of the line codes gives the third record.
    if (position++ == ordinal)
      return id;
  }
  return OdDgElementId();
}

void prepareLineStyleSymbols(OdDgDatabase* dgn)
{
  if (!dgn)
    return;
  OdSmartPtr<OdDgLineStyleTable> styles = dgn->getLineStyleTable();
  if (styles.isNull())
    return;
  // A null table does not end the walk, because file styles reach their definition by id without
  // it.
  OdSmartPtr<OdDgLineStyleDefTable> definitions = dgn->getLineStyleDefTable();
  for (const OdDgElementId& id : styles->childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr element = id.openObject();
    // An entry that is no line style record ends the whole walk with an exception.
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::cast(element.get());
    if (style.isNull())
      throw OdError(eNotThatKindOfClass);
    LineStyleDefinitionRef definition;
    const bool rsc = !style->getFlagBit0();
    if (!rsc)
    {
      const OdDgElementId definitionId = style->getDefinitionId();
      OdDgElementPtr record = definitionId.openObject();
      if (OdDgLineStyleDefTableRecord* file = OdDgLineStyleDefTableRecord::cast(record.get()).get())
      {
        definition.key = definitionId.stub();
        definition.resource = file->getResource();
      }
    }
    else if (!definitions.isNull())
    {
      OdSmartPtr<OdDgRscLineStyleDef> shared = definitions->getRscDefinition(style->getName());
      if (!shared.isNull())
      {
        definition.key = shared.get();
        definition.resource = shared->getResource();
      }
    }
    if (definition.resource.isNull())
      continue;
    // Starts empty for each style, as the path belongs to one root.
    std::vector<const void*> visited;
    if (definition.resource->getKind() == OdDgLineStyleResource::kCompound)
      prepareCompoundSymbols(dgn, definition, visited, rsc);
    else if (definition.resource->getKind() == OdDgLineStyleResource::kLinePoint)
      prepareLinePointSymbols(dgn, definition.resource.get(), rsc);
  }
}
} // namespace TD_DGN_IMPORT
