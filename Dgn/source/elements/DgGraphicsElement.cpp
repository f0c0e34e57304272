#include "DgComplexTree.h"
#include "DgElement.h"
#include "DgDatabase.h"
#include "DgGradientFill.h"

void OdDgGraphicsElement::passOn(const std::function<void(OdDgGraphicsElement&)>& set)
{
  odDgVisitDescendants(*this, true, [&](OdDgElement& child) {
    if (OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(&child))
      set(*g);
  });
}

OdResult OdDgGraphicsElement::setColorIndex(OdUInt32 color, bool children)
{
  const OdResult r = setColorIndex(color);
  if (children)
    passOn([&](OdDgGraphicsElement& g) { g.setColorIndex(color); });
  return r;
}

OdResult OdDgGraphicsElement::setLineWeight(OdInt32 weight, bool children)
{
  const OdResult r = setLineWeight(weight);
  if (children)
    passOn([&](OdDgGraphicsElement& g) { g.setLineWeight(weight); });
  return r;
}

OdResult OdDgGraphicsElement::setLineStyleEntryId(OdInt32 style, bool children)
{
  const OdResult r = setLineStyleEntryId(style);
  if (children)
    passOn([&](OdDgGraphicsElement& g) { g.setLineStyleEntryId(style); });
  return r;
}

OdResult OdDgGraphicsElement::setElementClass(OdUInt32 cls, bool children)
{
  const OdResult r = setElementClass(cls);
  if (children)
    passOn([&](OdDgGraphicsElement& g) { g.setElementClass(cls); });
  return r;
}

OdResult OdDgGraphicsElement::setGroupValue(OdUInt32 value, bool children)
{
  const OdResult r = setGroupValue(value);
  if (children)
    passOn([&](OdDgGraphicsElement& g) { g.setGroupValue(value); });
  return r;
}

void OdDgGraphicsElement::setThickness(double thickness, bool children)
{
  OdDgElement::setThickness(thickness);
  if (children)
    passOn([&](OdDgGraphicsElement& g) { g.OdDgElement::setThickness(thickness); });
}

OdResult OdDgGraphicsElement::setInvisibleFlag(bool invisible, bool children)
{
  assertWriteEnabled(false, false);
  const OdResult r = m_disp.setPropertyBit(7, invisible);
  if (r == eOk)
  {
    setModified(true);
    syncHeaderBytes();
  }
  if (children)
    passOn([&](OdDgGraphicsElement& g) { g.setInvisibleFlag(invisible, false); });
  return r;
}

OdResult OdDgGraphicsElement::setStoredPropertyBit(int bit, bool on)
{
  assertWriteEnabled(false, false);
  if (!m_disp.hasDisplayBlock())
    return eNotApplicable;
  const OdResult r = m_disp.setPropertyBit(bit, on);
  if (r == eOk)
  {
    setModified(true);
    syncHeaderBytes();
  }
  return r;
}

OdDgElementId OdDgGraphicsElement::getLineStyleId() const
{
  OdDgDatabase* db = database();
  if (!db)
    return OdDgElementId();
  OdSmartPtr<OdDgLineStyleTable> table = db->getLineStyleTable();
  if (table.isNull())
    return OdDgElementId();
  return table->getAt(static_cast<OdUInt32>(getLineStyleEntryId()), false);
}

OdResult OdDgGraphicsElement::setLineStyleId(const OdDgElementId& id, bool children)
{
  if (id.isNull())
    return setLineStyleEntryId(0, children);
  OdDgElementPtr e = id.openObject();
  const OdDgLineStyleTableRecord* style = e.isNull() ? nullptr : dynamic_cast<const OdDgLineStyleTableRecord*>(e.get());
  if (!style)
    throw OdError(eNotThatKindOfClass);
  return setLineStyleEntryId(static_cast<OdInt32>(style->getEntryId()), children);
}

OdInt32 OdDgGraphicsElement::getDisplayHeaderValue() const
{
  const OdInt32 v = m_disp.getPriority();
  return v < -10000000 || v > 10000000 ? 0 : v;
}

OdResult OdDgGraphicsElement::setDisplayHeaderValue(OdInt32 value)
{
  assertWriteEnabled(false, false);
  const OdResult r = m_disp.setPriority(value);
  if (r == eOk)
  {
    setModified(true);
    syncHeaderBytes();
  }
  return r;
}

bool OdDgGraphicsElement::isMaterialSupported() const
{
  switch (getElementType())
  {
  case -1: case 0: case 2: case 6: case 13: case 14: case 15: case 17: case 18: case 19: case 23: case 24: case 27:
  case 105: case 106:
    return true;
  default:
    return false;
  }
}

bool OdDgGraphicsElement::isFillSupported() const
{
  // Closed B-spline curves (27) take a fill too; their closed flag is the
  // curve record's, which reads it with its own fields.
  switch (getElementType())
  {
  case 2: case 6: case 14: case 15: case 36: case 106:
    return true;
  default:
    return false;
  }
}

bool OdDgGraphicsElement::setFillColor(OdUInt32 color, bool enable)
{
  if (!isFillSupported())
    return false;
  if (enable)
  {
    // The type first, so that the colour replaces the colour linkage.
    setFillType(1);
    setFillColor(color);
  }
  else
    setFillType(0);
  return true;
}

bool OdDgGraphicsElement::setGradientFill(const OdDgGradientFill& gradient)
{
  if (!isFillSupported())
    return false;
  setGradient(gradient);
  return true;
}
