#include "cells/DgCellRefinement.h"

#include <algorithm>

#include "cells/DgAnnotationCells.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "ole/DgOle2Frame.h"
#include "cells/DgCellKinds.h"
#include "cells/DgCellRecord.h"
#include "registry/DgClassRefinement.h"
#include "storage/DgDeferredLoading.h"
#include "storage/DgRecordTypeRules.h"
#include "detailing/DgDetailingSymbol.h"
#include "extensions/DgXAttributesClip.h"
#include "registry/DgElementTypeTable.h"
#include "extensions/DgExtensionClasses.h"
#include "lights/DgLightElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "OdByteReader.h"

bool odDgHasLinkage(const OdDgElement& element, OdUInt16 primaryId)
{
  const OdDgByteArray& r = element.recordBytes();
  const OdDgElementHeader& h = element.header();
  const OdUInt64 s = std::min<OdUInt64>(h.recordSize(), r.size());
  const OdUInt64 f = std::min<OdUInt64>(s, h.attributeStart());
  OdUInt64 consumed = 0;
  while (consumed + 4 <= s - f)
  {
    OdByteReader reader(r.data() + f + consumed, static_cast<std::size_t>(s - f - consumed));
    const OdUInt32 word = reader.readU32();
    if ((word >> 16) == primaryId)
      return true;
    OdUInt64 size = odDgLinkageSize(word);
    if (size == 0 || size > s - f - consumed)
      break;
    consumed += size;
  }
  return false;
}

namespace
{
// Detailing symbols say their kind in the first X-attribute of the second
// layout; one of the first layout says nothing. The 3D and 2D forms differ
// only in the classes they make.
OdDgElementPtr refineDetailingSymbol(OdDgElement* cell, OdRxClass* const (&classes)[4])
{
  for (const OdSmartPtr<OdDgXAttribute>& found : odDgXAttributesOfClass(
         *cell, OdDgDetailingSymbolXAttribute::kHandlerId, OdDgDetailingSymbolXAttribute::desc()))
  {
    const OdDgDetailingSymbolXAttribute* x = static_cast<const OdDgDetailingSymbolXAttribute*>(found.get());
    if (x->getDetailingKind() != 2)
      continue;
    const OdUInt32 kind = x->getSymbolNumber();
    return kind >= 1 && kind <= 4 ? convertElementClass(classes[kind - 1], cell) : OdDgElementPtr();
  }
  return OdDgElementPtr();
}

OdDgElementPtr refineDetailingSymbol3d(OdDgElement* cell)
{
  OdRxClass* const classes[4] = {OdDgSectionMarker3d::desc(), OdDgTitleText3d::desc(), OdDgArrowMarker3d::desc(),
                                 OdDgDetailMarker3d::desc()};
  return refineDetailingSymbol(cell, classes);
}

OdDgElementPtr refineDetailingSymbol2d(OdDgElement* cell)
{
  OdRxClass* const classes[4] = {OdDgSectionMarker2d::desc(), OdDgTitleText2d::desc(), OdDgArrowMarker2d::desc(),
                                 OdDgDetailMarker2d::desc()};
  return refineDetailingSymbol(cell, classes);
}

// The record's mark, not the annotation scale X-attribute: drawings mark
// their annotation cells whether or not they keep a scale for them.
bool hasAnnotationMark(const OdDgElement& cell)
{
  OdDgCellRecord fields;
  return fields.read(cell) && fields.hasAnnotationMark();
}

OdDgElementPtr refineLightCell(OdDgElement* cell, OdInt32 kind)
{
  OdRxClass* const lights[] = {OdDgLightDistant::desc(), OdDgLightPoint::desc(), OdDgLightSpot::desc(),
                               OdDgLightArea::desc(), OdDgLightOpenSky::desc()};
  return convertElementClass(lights[kind - 1], cell);
}

// First match wins: an embedded OLE object, a light, an associative
// region, an annotation cell, a detailing symbol.
OdDgElementPtr refineCell3d(OdDgElement* cell)
{
  if (odDgHasLinkage(*cell, 0xB01E))
    return convertElementClass(OdDgOle2Frame3d::desc(), cell);
  const OdInt32 kind = odDgLightCellKind(cell);
  if (kind > 0 && kind < 6)
    return refineLightCell(cell, kind);
  if (odDgIsAssocRegionCell(*cell))
    return convertElementClass(OdDgAssocRegion3d::desc(), cell);
  if (hasAnnotationMark(*cell))
    return convertElementClass(OdDgAnnotationCellHeader3d::desc(), cell);
  return refineDetailingSymbol3d(cell);
}

// As in 3D, except that a 2D cell is never a light.
OdDgElementPtr refineCell2d(OdDgElement* cell)
{
  if (odDgHasLinkage(*cell, 0xB01E))
    return convertElementClass(OdDgOle2Frame2d::desc(), cell);
  if (odDgIsAssocRegionCell(*cell))
    return convertElementClass(OdDgAssocRegion2d::desc(), cell);
  if (hasAnnotationMark(*cell))
    return convertElementClass(OdDgAnnotationCellHeader2d::desc(), cell);
  return refineDetailingSymbol2d(cell);
}
} // namespace

void odDgRegisterCellRefinement(OdDgElementTypeTable& table)
{
  // Only the classes the type table gives the type: a class derived from
  // them is refined already.
  odDgRegisterRefinement(table, 2, [](OdDgElement& e, OdUInt32) {
    if (e.isA() == OdDgCellHeader3d::desc())
      return refineCell3d(&e);
    if (e.isA() == OdDgCellHeader2d::desc())
      return refineCell2d(&e);
    return OdDgElementPtr();
  });
}

namespace
{
void readSharedCellDefinitionName(const OdDgElementHeader& h, const OdUInt8* record, std::size_t size,
                                  const OdDgXAttributeChunk*, OdString& name, OdUInt32&, bool&)
{
  name = readNameFromStringLinkage(h, record, size);
}

OdDgUnloadedRecordRule sharedCellDefinitionRule()
{
  OdDgUnloadedRecordRule rule;
  rule.readName = &readSharedCellDefinitionName;
  return rule;
}

const OdDgUnloadedRecordRule kSharedCellDefinitionRule = sharedCellDefinitionRule();
} // namespace

void odDgRegisterSharedCellLoadRules(std::vector<std::function<void()>>& undo)
{
  odDgSetUnloadedRecordRule(34, &kSharedCellDefinitionRule, undo);
}
