#include "v7tov8/linear/V7DisplayHeader.h"

#include <cmath>

#include "OdError.h"
#include "elements/DgElement.h"
#include "v7io/IsffRecord.h"

namespace
{
// No file nests complex elements this deep; a longer owner chain loops.
constexpr int kMaxOwnerDepth = 64;

// The stored range values are integers: truncated toward zero, and held
// within what 64 bits take.
OdInt64 truncated(double v)
{
  if (!(v == v))
    return 0;
  const double t = std::trunc(v);
  if (t >= 9.2e18)
    return static_cast<OdInt64>(9.2e18);
  if (t <= -9.2e18)
    return -static_cast<OdInt64>(9.2e18);
  return static_cast<OdInt64>(t);
}

bool isRuleClass(OdUInt32 cls) { return cls == OdDgGraphicsElement::kClassPrimaryRule || cls == OdDgGraphicsElement::kClassConstructionRule; }
} // namespace

void odDgV7DemoteRuleClass(OdDgElement* element)
{
  OdDgGraphicsElement* graphic = OdDgGraphicsElement::cast(element).get();
  if (!graphic)
    return;
  const OdUInt32 cls = graphic->getElementClass();
  if (!isRuleClass(cls))
    return;
  OdDgElementId id = graphic->storedOwnerId();
  for (int depth = 0; !id.isNull() && depth < kMaxOwnerDepth; ++depth)
  {
    const OdDgElementPtr owner = id.openObject();
    if (owner.isNull())
      break;
    const int type = owner->getElementType();
    if (type == 18 || type == 19)
      return;
    id = owner->storedOwnerId();
  }
  graphic->setElementClass(cls == OdDgGraphicsElement::kClassPrimaryRule ? OdDgGraphicsElement::kClassPrimary
                                                                          : OdDgGraphicsElement::kClassConstruction,
                           false);
}

bool copyDisplayHeader(I_dgRecHeader* record, OdDgElement* element, bool deferRuleClass)
{
  I_dgElemHeader* elemHeader = record ? record->getElemHeader() : nullptr;
  I_dgDispElemHeader* disp = elemHeader ? elemHeader->getDispElemHeader() : nullptr;
  OdDgGraphicsElement* graphic = element ? OdDgGraphicsElement::cast(element).get() : nullptr;
  if ((disp == nullptr) != (graphic == nullptr))
    throw OdError(eInvalidInput);
  if (!disp)
    return false;

  // Symbology: style bits 0-2, weight bits 3-7, colour bits 8-15; the V7
  // style numbers are the V8 line style entry ids of the same value.
  // Every conversion passes here: the header is written once for all the
  // fields, by a change function that holds one reference to them (one
  // that holds more takes a heap block of its own, for every element).
  struct HeaderValues
  {
    OdDgGraphicsElement* graphic;
    OdUInt16 symbology;
    OdUInt16 properties;
    OdUInt16 graphicGroup;
    OdInt64 range[6];
  };
  OdGePoint3d low, high;
  elemHeader->getRange(low, high);
  if (low.z > high.z)
    std::swap(low.z, high.z);
  const HeaderValues v{graphic,
                       disp->getSymbology(),
                       disp->getProperties(),
                       disp->getGraphicGroup(),
                       {truncated(low.x), truncated(low.y), truncated(low.z), truncated(high.x - low.x),
                        truncated(high.y - low.y), truncated(high.z - low.z)}};
  graphic->changeHeaderFields([&v] {
    OdDgGraphicsElement* g = v.graphic;
    g->setColorIndex(static_cast<OdUInt32>(v.symbology >> 8), false);
    g->setLineStyleEntryId(static_cast<OdInt32>(v.symbology & 7), false);
    g->setLineWeight(static_cast<OdInt32>((v.symbology >> 3) & 31), false);
    g->setGroupValue(v.graphicGroup, false);
    g->setElementClass(v.properties & 15u, false);
    // The upper property bits keep their places; bits 4-11 are the V7
    // file's own.
    g->setPropertyBit12((v.properties & 0x1000) != 0);
    g->setPropertyBit13((v.properties & 0x2000) != 0);
    g->setPropertyBit14((v.properties & 0x4000) != 0);
    g->setPropertyBit15((v.properties & 0x8000) != 0);
    g->setRange(v.range, false);
  });

  // A rule class is demoted after: demoting opens the owners.
  bool pending = false;
  if (isRuleClass(graphic->getElementClass()))
  {
    if (deferRuleClass)
      pending = true;
    else
      odDgV7DemoteRuleClass(graphic);
  }
  return pending;
}
