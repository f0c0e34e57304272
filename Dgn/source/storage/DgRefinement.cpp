#include "DgRefinement.h"

#include <algorithm>

#include "DgCellKinds.h"
#include "DgDeferredLoading.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace
{
template <class Visit>
void walkSet(const OdDgByteArray& set, Visit visit)
{
  if (set.size() < 28)
    return;
  OdByteReader reader(set.data(), set.size());
  reader.seek(24);
  const OdUInt32 count = reader.readU32();
  for (OdUInt32 i = 0; i < count && reader.remaining() >= 16; ++i)
  {
    const OdUInt32 handler = reader.readU32();
    reader.skip(4);
    const OdUInt32 size = reader.readU32() & 0xFFFFFFu;
    reader.skip(4);
    if (!reader.canRead(size))
      return;
    OdByteReader data = reader.subReader(size);
    if (!visit(handler, data))
      return;
  }
}

bool has(const std::vector<OdUInt32>& handlers, OdUInt32 h)
{
  return std::find(handlers.begin(), handlers.end(), h) != handlers.end();
}

OdDgElementPtr moveInto(OdRxClass* cls, OdDgElement* from)
{
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgElementPtr to = OdDgElement::cast(cls->create().get());
  if (to.isNull())
    throw OdError(eNotThatKindOfClass);
  to->copyRecordFrom(*from);
  return to;
}
} // namespace

std::vector<OdUInt32> odDgXAttributeHandlers(const OdDgByteArray& set)
{
  std::vector<OdUInt32> handlers;
  walkSet(set, [&](OdUInt32 h, OdByteReader&) {
    handlers.push_back(h);
    return true;
  });
  return handlers;
}

bool odDgExtendedElementType(const OdDgByteArray& set, OdUInt32& typeId)
{
  bool found = false;
  walkSet(set, [&](OdUInt32 h, OdByteReader& data) {
    if (h != 0x56EC0000)
      return true;
    if (data.remaining() >= 4)
    {
      typeId = data.readU32();
      found = true;
    }
    return false;
  });
  return found;
}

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

OdDgElementPtr odDgRefineElement(OdDgElement* element)
{
  if (!element)
    return OdDgElementPtr();
  const OdDgByteArray& set = element->xAttributeSet();
  const OdInt32 type = element->getElementType();
  if (type == 106 || type == 107)
  {
    const std::vector<OdUInt32> handlers = odDgXAttributeHandlers(set);
    OdRxClass* cls = nullptr;
    if (type == 106 && has(handlers, 0x006D0000) && has(handlers, 0x006D0001))
      cls = OdDgSectionClip::desc();
    if (type == 107)
    {
      if (has(handlers, 0x58750001))
        cls = OdDgEnvironmentMapTable::desc();
      else if (has(handlers, 0x58660000))
        cls = OdDgDisplayStyleTable::desc();
    }
    OdUInt32 ext = 0;
    if (odDgExtendedElementType(set, ext))
    {
      // The extended type, when known, decides over the first step.
      if (type == 106)
      {
        if (ext == 0x587E0000)
          cls = OdDgExtendedGraphicsElement::desc();
        else if (ext == 0x58D3000C || ext == 0x58EC000B)
          cls = OdDgTerrain::desc();
        else if (ext == 0x592D0000)
          cls = OdDgTableElement::desc();
      }
      else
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
    }
    return cls ? moveInto(cls, element) : OdDgElementPtr();
  }
  if (element->isKindOf(OdDgApplicationData::desc()))
  {
    const OdDgElementHeader& h = element->header();
    std::size_t at = OdDgRecord::kHeaderSize + (h.isComplex() ? 4 : 0);
    if (h.isGraphic())
      at += 72;
    if (h.flags & OdDgRecord::kApplicationExtraFlag)
      at += 4;
    const OdDgByteArray& r = element->recordBytes();
    if (at + 2 > r.size())
      return OdDgElementPtr();
    const OdUInt16 signature = static_cast<OdUInt16>(r[at] | (r[at + 1] << 8));
    const std::vector<OdUInt32> handlers = odDgXAttributeHandlers(set);
    if (signature == 0x571A)
      return moveInto(OdDgPrintStyleTableRecord::desc(), element);
    if (signature == 0x583B && has(handlers, 0x583B0001))
      return moveInto(OdDgElementTemplate::desc(), element);
    if (signature == 0x5842 && has(handlers, 0x56F50000))
      return moveInto(OdDgLinkSet::desc(), element);
    return OdDgElementPtr();
  }
  // Cells holding an embedded OLE object.
  if (element->isKindOf(OdDgCellHeader3d::desc()) && odDgHasLinkage(*element, 0xB01E))
    return moveInto(OdDgOle2Frame3d::desc(), element);
  if (element->isKindOf(OdDgCellHeader2d::desc()) && odDgHasLinkage(*element, 0xB01E))
    return moveInto(OdDgOle2Frame2d::desc(), element);
  // Associative regions, known by their region linkage or name.
  if (element->isA() == OdDgCellHeader3d::desc() && odDgIsAssocRegionCell(*element))
    return moveInto(OdDgAssocRegion3d::desc(), element);
  if (element->isA() == OdDgCellHeader2d::desc() && odDgIsAssocRegionCell(*element))
    return moveInto(OdDgAssocRegion2d::desc(), element);
  // 3D cells named as lights are lights.
  if (element->isA() == OdDgCellHeader3d::desc())
  {
    OdRxClass* const lights[] = {nullptr, OdDgLightDistant::desc(), OdDgLightPoint::desc(), OdDgLightSpot::desc(),
                                 OdDgLightArea::desc(), OdDgLightOpenSky::desc()};
    const OdInt32 kind = odDgLightCellKind(element);
    if (kind > 0 && kind < 6)
      return moveInto(lights[kind], element);
  }
  return OdDgElementPtr();
}
