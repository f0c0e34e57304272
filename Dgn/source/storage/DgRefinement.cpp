#include "DgRefinement.h"

#include <algorithm>

#include "DgAssocRegionElements.h"
#include "DgCellKinds.h"
#include "DgCellRecord.h"
#include "DgDeferredLoading.h"
#include "DgElementTypeTable.h"
#include "DgExtensionClasses.h"
#include "DgNamedControls.h"
#include "DgXAttributesClip.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "DgAnnotationCells.h"
#include "DgDetailingSymbol.h"
#include "DgDetailingSymbolSectionClip.h"
#include "DgElementTemplateElement.h"
#include "DgExtendedGraphicsElement.h"
#include "DgLevelMaskGroupElement.h"
#include "DgLightElements.h"
#include "DgLinkSetElement.h"
#include "DgOwnRecordElements.h"
#include "DgRecordOnlyElements.h"
#include "DgTableElement.h"

namespace
{
bool has(const std::vector<OdUInt32>& handlers, OdUInt32 h)
{
  return std::find(handlers.begin(), handlers.end(), h) != handlers.end();
}
} // namespace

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
OdDgElementPtr convertElementClass(OdRxClass* cls, OdDgElement* from)
{
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgElementPtr to = OdDgElement::cast(cls->create().get());
  if (to.isNull())
    throw OdError(eNotThatKindOfClass);
  to->copyRecordFrom(*from);
  return to;
}

// The X-attributes of a handler as objects, each of the class the handler
// names: another class there is a damaged registry, not a damaged file.
template <class T> std::vector<OdSmartPtr<T>> typedXAttributes(const OdDgElement& e, OdUInt32 handler)
{
  std::vector<OdSmartPtr<T>> out;
  for (const OdSmartPtr<OdDgXAttribute>& x : e.getXAttributeObjects(handler))
  {
    OdSmartPtr<T> t = T::cast(x.get());
    if (t.isNull())
      throw OdError_NotThatKindOfClass(x.isNull() ? nullptr : x->isA(), T::desc());
    out.push_back(t);
  }
  return out;
}

// Detailing symbols say their kind in the first X-attribute of the second
// layout; one of the first layout says nothing.
OdDgElementPtr refineDetailingSymbol(OdDgElement* cell, bool threeD)
{
  for (const OdDgDetailingSymbolXAttributePtr& x :
       typedXAttributes<OdDgDetailingSymbolXAttribute>(*cell, OdDgDetailingSymbolXAttribute::kHandlerId))
  {
    if (x->getDetailingKind() != 2)
      continue;
    switch (x->getSymbolNumber())
    {
    case 1:
      return convertElementClass(threeD ? OdDgSectionMarker3d::desc() : OdDgSectionMarker2d::desc(), cell);
    case 2:
      return convertElementClass(threeD ? OdDgTitleText3d::desc() : OdDgTitleText2d::desc(), cell);
    case 3:
      return convertElementClass(threeD ? OdDgArrowMarker3d::desc() : OdDgArrowMarker2d::desc(), cell);
    case 4:
      return convertElementClass(threeD ? OdDgDetailMarker3d::desc() : OdDgDetailMarker2d::desc(), cell);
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
  return convertElementClass(lights[kind - 1], cell);
}

// First match wins: an embedded OLE object, a light (3D only), an
// associative region, an annotation cell, a detailing symbol.
OdDgElementPtr refineCell(OdDgElement* cell, bool threeD)
{
  if (odDgHasLinkage(*cell, 0xB01E))
    return convertElementClass(threeD ? OdDgOle2Frame3d::desc() : OdDgOle2Frame2d::desc(), cell);
  if (threeD)
  {
    const OdInt32 kind = odDgLightCellKind(cell);
    if (kind > 0 && kind < 6)
      return refineLightCell(cell, kind);
  }
  if (odDgIsAssocRegionCell(*cell))
    return convertElementClass(threeD ? OdDgAssocRegion3d::desc() : OdDgAssocRegion2d::desc(), cell);
  if (hasAnnotationFlag(*cell))
    return convertElementClass(
      threeD ? OdDgAnnotationCellHeader3d::desc() : OdDgAnnotationCellHeader2d::desc(), cell);
  return refineDetailingSymbol(cell, threeD);
}

bool hasPathLinkage(const OdDgElement& element)
{
  for (const OdSmartPtr<OdDgAttributeLinkage>& l : element.getLinkageObjects())
    if (l.get() && l->getPrimaryId() == 0x56D0 && l->isKindOf(OdDgDepLinkagePath::desc()))
      return true;
  return false;
}

OdDgElementPtr refineApplicationData(OdDgApplicationData* element, const std::vector<OdUInt32>& handlers)
{
  switch (element->getSignature())
  {
  case 0x583B:
    return has(handlers, 0x583B0001) ? convertElementClass(OdDgElementTemplate::desc(), element) : OdDgElementPtr();
  case 0x5842:
    return has(handlers, 0x56F50000) ? convertElementClass(OdDgLinkSet::desc(), element) : OdDgElementPtr();
  case 0x56E6:
    return hasPathLinkage(*element) ? convertElementClass(OdDgElementIdPath::desc(), element) : OdDgElementPtr();
  case 0x571A:
    return convertElementClass(OdDgPrintStyleTableRecord::desc(), element);
  default:
    return OdDgElementPtr();
  }
}

OdDgElementPtr refineType106Element(OdDgElement* element, const std::vector<OdUInt32>& handlers)
{
  OdRxClass* cls = nullptr;
  if (has(handlers, 0x006D0000) && has(handlers, 0x006D0001))
    cls = OdDgSectionClip::desc();
  OdUInt32 ext = 0;
  // The extended type, when known, decides over the first step.
  if (odDgExtendedElementType(element->xAttributeSet(), ext))
  {
    if (ext == 0x587E0000)
      cls = OdDgExtendedGraphicsElement::desc();
    else if (ext == 0x58D3000C || ext == 0x58EC000B)
      cls = OdDgTerrain::desc();
    else if (ext == 0x592D0000)
      cls = OdDgTableElement::desc();
  }
  return cls ? convertElementClass(cls, element) : OdDgElementPtr();
}

OdDgElementPtr refineType107Element(OdDgElement* element, const std::vector<OdUInt32>& handlers)
{
  OdRxClass* cls = nullptr;
  if (has(handlers, 0x58750001))
    cls = OdDgEnvironmentMapTable::desc();
  else if (has(handlers, 0x58660000))
    cls = OdDgDisplayStyleTable::desc();
  OdUInt32 ext = 0;
  if (odDgExtendedElementType(element->xAttributeSet(), ext))
  {
    // Tables that hold no entry yet are known by their extended type alone.
    if (ext == 0x006F0000)
      cls = OdDgDisplayStyleTable::desc();
    else if (ext == 0x58740001)
      cls = OdDgEnvironmentMapTable::desc();
    else if (ext == 0x58E40005)
      cls = OdDgVariablesList::desc();
    else if (ext == 0x58EC0015)
      cls = OdDgTerrainControlElement::desc();
    else if (ext == 0xEC3A0000)
      cls = OdDgPrototypeElement::desc();
    else if (ext == 0x006B0002)
      cls = OdDgReferenceAttachmentLevelMaskGroup::desc();
  }
  return cls ? convertElementClass(cls, element) : OdDgElementPtr();
}

OdDgElementPtr createECSchemaElement(OdDgElement* set)
{
  return convertElementClass(OdDgECSchema::desc(), set);
}

// Members of the tag set table that share its record: item type libraries
// and EC schemas say so in their extended type and library name, older
// schemas only in the XML text of their one definition.
OdDgElementPtr refineTagDefinitionSet(OdDgElement* set, OdUInt32 childCount)
{
  OdDgTagSetFields fields;
  if (!odDgReadTagSetFields(*set, fields))
    return OdDgElementPtr();
  // Data the element and its components cannot hold: a damaged set stays
  // what it is.
  if ((static_cast<OdUInt64>(childCount) + 1) * fields.storedSize < fields.totalSize)
    return OdDgElementPtr();
  OdUInt32 ext = 0;
  if (odDgExtendedElementType(set->xAttributeSet(), ext) && ext == 0xEC340000)
  {
    const std::vector<OdSmartPtr<OdDgItemLibNameXAttribute>> names =
      typedXAttributes<OdDgItemLibNameXAttribute>(*set, 0x56D2003D);
    if (!names.empty())
    {
      const OdString name = names.front()->getString();
      const OdString prefix(L"DgnCustomItemTypes_");
      if (name.getLength() > prefix.getLength() && name.left(prefix.getLength()) == prefix)
        return convertElementClass(OdDgItemTypeLibrary::desc(), set);
    }
    return createECSchemaElement(set);
  }
  OdString xml;
  if (odDgTagSetXmlText(*set, xml) && xml.find(L"<ECSchema") >= 0)
    return createECSchemaElement(set);
  return OdDgElementPtr();
}

OdUInt32 rawChildCount(const OdDgElement& element)
{
  const OdDgByteArray& r = element.recordBytes();
  if (r.size() < OdDgRecord::kHeaderSize)
    return 0;
  try
  {
    OdDgRecordKey key;
    key.read(r.data(), r.size(), element.getElementSubType());
    return key.childCount;
  }
  catch (const OdError&)
  {
    return 0;
  }
}
} // namespace

OdDgElementPtr odDgRefineElement(OdDgElement* element, OdUInt32 childCount)
{
  if (!element)
    return OdDgElementPtr();
  const OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
  const OdDgKindHooks* hooks = table ? table->kindHooks(element->getElementType()) : nullptr;
  return hooks && hooks->refine ? hooks->refine(*element, childCount) : OdDgElementPtr();
}

void odDgRegisterRefinements(OdDgElementTypeTable& table)
{
  // Each kind's refinement looks only at the classes the type table gives
  // its type: a class derived from them is refined already.
  static const struct
  {
    OdUInt16 type;
    OdDgElementPtr (*refine)(OdDgElement& element, OdUInt32 childCount);
  } refinements[] = {
    {106, [](OdDgElement& e, OdUInt32) { return refineType106Element(&e, odDgXAttributeHandlers(e.xAttributeSet())); }},
    {107, [](OdDgElement& e, OdUInt32) { return refineType107Element(&e, odDgXAttributeHandlers(e.xAttributeSet())); }},
    {66,
     [](OdDgElement& e, OdUInt32) {
       OdDgApplicationData* data = dynamic_cast<OdDgApplicationData*>(&e);
       return data && e.isA() == OdDgApplicationData::desc()
                ? refineApplicationData(data, odDgXAttributeHandlers(e.xAttributeSet()))
                : OdDgElementPtr();
     }},
    {2,
     [](OdDgElement& e, OdUInt32) {
       if (e.isA() == OdDgCellHeader3d::desc())
         return refineCell(&e, true);
       if (e.isA() == OdDgCellHeader2d::desc())
         return refineCell(&e, false);
       return OdDgElementPtr();
     }},
    {39,
     [](OdDgElement& e, OdUInt32 childCount) {
       return e.isA() == OdDgTagDefinitionSet::desc() ? refineTagDefinitionSet(&e, childCount) : OdDgElementPtr();
     }},
  };
  for (const auto& r : refinements)
  {
    OdDgKindHooks hooks;
    hooks.refine = r.refine;
    table.registerKindHooks(r.type, hooks);
  }
}

OdDgElementPtr odDgRefineElement(OdDgElement* element)
{
  return element ? odDgRefineElement(element, rawChildCount(*element)) : OdDgElementPtr();
}
