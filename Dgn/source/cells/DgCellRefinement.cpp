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
// layout; one of the first layout says nothing.
OdDgElementPtr refineDetailingSymbol(OdDgElement* cell, bool threeD)
{
  for (const OdSmartPtr<OdDgXAttribute>& found : odDgXAttributesOfClass(
         *cell, OdDgDetailingSymbolXAttribute::kHandlerId, OdDgDetailingSymbolXAttribute::desc()))
  {
    const OdDgDetailingSymbolXAttribute* x = static_cast<const OdDgDetailingSymbolXAttribute*>(found.get());
    if (x->getDetailingKind() != 2)
      continue;
    switch (x->getSymbolNumber())
    {
    case 1:
      return odDgConvertElementClass(threeD ? OdDgSectionMarker3d::desc() : OdDgSectionMarker2d::desc(), cell);
    case 2:
      return odDgConvertElementClass(threeD ? OdDgTitleText3d::desc() : OdDgTitleText2d::desc(), cell);
    case 3:
      return odDgConvertElementClass(threeD ? OdDgArrowMarker3d::desc() : OdDgArrowMarker2d::desc(), cell);
    case 4:
      return odDgConvertElementClass(threeD ? OdDgDetailMarker3d::desc() : OdDgDetailMarker2d::desc(), cell);
    default:
      return OdDgElementPtr();
    }
  }
  return OdDgElementPtr();
}

bool hasAnnotationFlag(const OdDgElement& cell)
{
  const std::vector<OdSmartPtr<OdDgXAttribute>> found = cell.getXAttributeObjects(OdDgCellAnnotation::kHandlerId);
  return !found.empty() && OdDgAnnotationCellXAttribute::cast(found.front().get()).get();
}

OdDgElementPtr refineLightCell(OdDgElement* cell, OdInt32 kind)
{
  OdRxClass* const lights[] = {OdDgLightDistant::desc(), OdDgLightPoint::desc(), OdDgLightSpot::desc(),
                               OdDgLightArea::desc(), OdDgLightOpenSky::desc()};
  return odDgConvertElementClass(lights[kind - 1], cell);
}

// First match wins: an embedded OLE object, a light (3D only), an
// associative region, an annotation cell, a detailing symbol.
OdDgElementPtr refineCell(OdDgElement* cell, bool threeD)
{
  if (odDgHasLinkage(*cell, 0xB01E))
    return odDgConvertElementClass(threeD ? OdDgOle2Frame3d::desc() : OdDgOle2Frame2d::desc(), cell);
  if (threeD)
  {
    const OdInt32 kind = odDgLightCellKind(cell);
    if (kind > 0 && kind < 6)
      return refineLightCell(cell, kind);
  }
  if (odDgIsAssocRegionCell(*cell))
    return odDgConvertElementClass(threeD ? OdDgAssocRegion3d::desc() : OdDgAssocRegion2d::desc(), cell);
  if (hasAnnotationFlag(*cell))
    return odDgConvertElementClass(
      threeD ? OdDgAnnotationCellHeader3d::desc() : OdDgAnnotationCellHeader2d::desc(), cell);
  return refineDetailingSymbol(cell, threeD);
}
} // namespace

void odDgRegisterCellRefinement(OdDgElementTypeTable& table)
{
  // Only the classes the type table gives the type: a class derived from
  // them is refined already.
  odDgRegisterRefinement(table, 2, [](OdDgElement& e, OdUInt32) {
    if (e.isA() == OdDgCellHeader3d::desc())
      return refineCell(&e, true);
    if (e.isA() == OdDgCellHeader2d::desc())
      return refineCell(&e, false);
    return OdDgElementPtr();
  });
}

namespace
{
void readSharedCellDefinitionName(const OdDgElementHeader& h, const OdUInt8* record, std::size_t size,
                                  const OdDgXAttributeChunk*, OdString& name, OdUInt32&, bool&)
{
  name = odDgReadNameFromStringLinkage(h, record, size);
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
