/*
 * Carries the linkages on a V7 element's display header over to its V8 element. convertLinkages
 * walks the list once and sends each linkage by kind to a helper that sets a property, adds a
 * typed linkage, builds a hatch pattern or copies raw bytes. Patterns go through
 * odDgV7HatchPattern, which picks the V8 pattern type from the modifier bits and then fills the
 * values those bits announce. The converter is needed for two lookups that reach beyond the
 * element: line style numbers, and the shared cells that patterns name. An exception midway leaves
 * the linkages already converted on the element.
 */
#include "v7tov8/linkages/V7Linkages.h"

#include "OdError.h"
#include "OdGeMatrix2d.h"
#include "OdGiDgLinetypeModifiers.h"
#include "cells/DgSharedCellElements.h"
#include "geometry/DgCurveElement.h"
#include "linkages/DgDependencyKinds.h"
#include "linkages/DgHatchPatternKinds.h"
#include "v7io/linkages/IsffLinkages.h"
#include "v7tov8/V7ToV8Converter.h"
#include "v7tov8/cells/V7CellConversions.h"
#include "v7tov8/cells/V7Geometry.h"

namespace
{
// The linkage's class is tested before the element's, so a wrong linkage throws even on an element
// that is not graphic; a valid one on such an element is skipped.
void convertDatabaseLinkage(const CBaseAttrib& linkage, OdDgElement& element)
{
  const CDMRSAttrib* db = dynamic_cast<const CDMRSAttrib*>(&linkage);
  if (!db)
    throw OdError(eInvalidInput);
  OdDgGraphicsElement* graphic = dynamic_cast<OdDgGraphicsElement*>(&element);
  if (!graphic)
    return;
  OdSmartPtr<OdDgDMRSLinkageImpl> v8 = OdDgDMRSLinkageImpl::createObject();
  v8->setTableId(db->getWord1());
  // The link number has 24 bits: the low byte of word 3 above the 16 bits of word 2. The high byte
  // of word 3 is the type. With word 3 = 0x0512 and word 2 = 0x3456, the link is 0x123456 and the
  // type 5.
  v8->setMSLink(static_cast<OdUInt32>(db->getWord3() & 0xFF) << 16 | db->getWord2());
  v8->setType(static_cast<OdUInt8>(db->getWord3() >> 8));
  graphic->addLinkage(v8->getPrimaryId(), v8.get(), true);
}

void convertFill(const CBaseAttrib& linkage, OdDgElement& element)
{
  const CFillAttrib* fill = dynamic_cast<const CFillAttrib*>(&linkage);
  if (!fill)
    throw OdError(eInvalidInput);
  if (OdDgGraphicsElement* graphic = dynamic_cast<OdDgGraphicsElement*>(&element))
    graphic->setFillColor(fill->getFillColor(), true);
}

// The caller must make sure that `skip` does not exceed the size, because the subtraction is
// unsigned and would wrap to a huge length. When nothing is left after the skip, the linkage is
// added with a null pointer and size 0.
void addRawBytes(OdDgElement& element, OdUInt16 id, const OdBinaryData& bytes, std::size_t skip)
{
  const std::size_t size = bytes.size() - skip;
  element.addRawLinkage(id, size ? bytes.getPtr() + skip : nullptr, size);
}

void convertCustomStyle(OdDgDgnV7ToV8Converter& converter, const CCustStyleAttrib& style, OdDgElement& element)
{
  // The top four bits are masked off before the lookup. An answer of 0 means no V8 style was
  // found, and the element keeps the style it has.
  const int v8 = converter.findLineStyle(static_cast<int>(style.getStyleNumber() & 0x0FFFFFFFu));
  if (v8 == 0)
    return;
  OdDgGraphicsElement* graphic = dynamic_cast<OdDgGraphicsElement*>(&element);
  if (!graphic)
    return;
  // copyDisplayHeader writes this same field from the three style bits of the symbology, so the
  // custom style lasts only if it is set after that call.
  graphic->setLineStyleEntryId(v8, false);

  // Each bit announces one value of the linkage: flags 0x09, for example, mean a scale and a start
  // width. With none of the four set, the style id alone is enough.
  const OdUInt32 flags = style.getStyleFlags();
  const bool scale = (flags & 0x01u) != 0;
  const bool startWidth = (flags & 0x08u) != 0;
  const bool endWidth = (flags & 0x10u) != 0;
  const bool shift = (flags & 0x20u) != 0;
  if (!scale && !startWidth && !endWidth && !shift)
    return;

  // At most one of the three pointers is set, as each cast is tried only when the ones before it
  // failed. Other graphic elements keep just the style id.
  OdDgCurveElement2d* curve2d = dynamic_cast<OdDgCurveElement2d*>(&element);
  OdDgCurveElement3d* curve3d = curve2d ? nullptr : dynamic_cast<OdDgCurveElement3d*>(&element);
  OdDgSharedCellReference* reference =
    (curve2d || curve3d) ? nullptr : dynamic_cast<OdDgSharedCellReference*>(&element);
  if (!curve2d && !curve3d && !reference)
    return;

  if (scale)
  {
    if (curve2d)
      curve2d->setLineStyleScale(style.getScale());
    else if (curve3d)
      curve3d->setLineStyleScale(style.getScale());
  }
  // A scale on its own needs no modifiers, so none are written that would hold nothing but
  // defaults.
  if (!startWidth && !endWidth && !shift)
    return;
  OdGiDgLinetypeModifiers modifiers;
  modifiers.setDashScale(1.0);
  modifiers.setGapScale(1.0);
  if (startWidth)
  {
    modifiers.setWidthFlag(true);
    modifiers.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
    modifiers.setStartWidth(style.getStartWidth());
  }
  // Must follow the start width: both set the width mode, and the later one wins. Flags 0x18
  // therefore end as tapered with both widths, 0x08 alone as constant.
  if (endWidth)
  {
    modifiers.setWidthFlag(true);
    modifiers.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthTapered);
    modifiers.setEndWidth(style.getEndWidth());
  }
  if (shift)
  {
    modifiers.setShiftMode(OdGiDgLinetypeModifiers::kLsShiftDistance);
    modifiers.setShiftDistance(style.getShiftDistance());
  }
  if (curve2d)
    curve2d->setLineStyleModifiers(modifiers);
  else if (curve3d)
    curve3d->setLineStyleModifiers(modifiers);
  else
    reference->setLineStyleModifiers(modifiers);
}

// A Radix-50 name of blanks only names no cell.
bool isBlankName(const OdString& name)
{
  // An empty name runs no step of the loop and so counts as blank too.
  for (int i = 0; i < name.getLength(); ++i)
    if (name[i] != L' ')
      return false;
  return true;
}


// Two indices share one 16-bit value, the low one in the low byte: 0x0302 gives low 2 and high 3.
// The flag is set with them to mark the pair as present.
void setMultilineIndices(OdDgHatchPatternValues& values, const CPatternAttrib& pattern)
{
  const OdUInt16 indices = pattern.getMultilineIndices();
  values.setMultilineLowIndex(indices & 0xFF);
  values.setMultilineHighIndex(indices >> 8);
  values.setHasMultilineIndices(true);
}

} // namespace

void odDgV7SetPatternRotation(OdDgHatchPatternValues& values, const OdGeMatrix3d& r)
{
  // The lower right entry tells the two forms apart: 0 there means a 2D pattern. An identity 3D
  // matrix has 1 there and becomes the quaternion 1, 0, 0, 0, in the order w, x, y, z.
  if (r[2][2] != 0.0)
  {
    // A 3D pattern: its full matrix, stored transposed.
    const OdGeQuaternion q = odDgV7RotationQuaternion(r);
    const double v[4] = {q.w, q.x, q.y, q.z};
    values.setRotation(v);
    return;
  }
  // A 2D pattern keeps its four raw values in the 2x2 block.
  OdGeMatrix2d m;
  m.entry[0][0] = r[0][0];
  m.entry[0][1] = r[0][1];
  m.entry[1][0] = r[1][0];
  m.entry[1][1] = r[1][1];
  setRotationMatrix2d(values, m);
}

// Unpacks the same bit layout as the element symbology, but takes a part only when its modifier
// bit is set; the others stay as the new pattern has them. Symbology 0x052B holds style 3, weight
// 5 and colour 5.
void odDgV7SetPatternSymbology(OdDgHatchPatternValues& values, const I_dgPatternAttrib& pattern)
{
  const OdUInt16 m = pattern.getModifiers();
  const OdUInt16 s = pattern.getPatternSymbology();
  if (m & CPatternAttrib::kStyle)
    values.setLineStyle(s & 0x7);
  if (m & CPatternAttrib::kWeight)
    values.setLineWeight((s >> 3) & 0x1F);
  if (m & CPatternAttrib::kColor)
    values.setColor(s >> 8);
}

// Here the spacing bit covers its angle as well, so the two are written as a pair. The proxy
// branch of odDgV7HatchPattern instead goes by separate angle bits.
void odDgV7SetSymbolSpacings(OdDgHatchPatternValues& values, const I_dgPatternAttrib& pattern)
{
  const OdUInt16 m = pattern.getModifiers();
  if (m & CPatternAttrib::kSpacing1)
  {
    values.setSpacing(pattern.getSpacing1());
    values.setAngle(pattern.getAngle1());
  }
  if (m & CPatternAttrib::kSpacing2)
  {
    values.setSpacing2(pattern.getSpacing2());
    values.setAngle2(pattern.getAngle2());
  }
  if (m & CPatternAttrib::kScale)
    values.setSymbolScale(pattern.getScale());
}

OdSmartPtr<OdDgHatchPattern> odDgV7HatchPattern(const CPatternAttrib& pattern)
{
  const OdUInt16 m = pattern.getModifiers();
  const OdUInt16 w = pattern.getSecondModifiers();
  OdDgHatchPattern::PatternType type = OdDgHatchPattern::kProxyPattern;
  // The order of the tests matters: a cell makes a symbol pattern even when spacings are present,
  // and both spacings must be tested before the first one alone. What remains is a proxy,
  // including a pattern with just the second spacing.
  if (m & CPatternAttrib::kCell)
    type = OdDgHatchPattern::kSymbolPattern;
  else if ((m & CPatternAttrib::kSpacing1) && (m & CPatternAttrib::kSpacing2))
    type = OdDgHatchPattern::kCrossPattern;
  else if (m & CPatternAttrib::kSpacing1)
    type = OdDgHatchPattern::kLinearPattern;
  OdSmartPtr<OdDgHatchPattern> v8 = createHatchPattern(type);
  OdDgHatchPatternValues* values = odDgPatternValues(v8.get());
  if (!values)
    throw OdError(eNotInitializedYet);

  switch (type)
  {
  case OdDgHatchPattern::kSymbolPattern:
    odDgV7SetSymbolSpacings(*values, pattern);
    odDgV7SetPatternSymbology(*values, pattern);
    break;
  case OdDgHatchPattern::kCrossPattern:
    // No modifier tests are needed for these four values, since the type was chosen because both
    // spacing bits are set.
    values->setSpacing(pattern.getSpacing1());
    values->setAngle(pattern.getAngle1());
    values->setSpacing2(pattern.getSpacing2());
    values->setAngle2(pattern.getAngle2());
    odDgV7SetPatternSymbology(*values, pattern);
    break;
  case OdDgHatchPattern::kLinearPattern:
    values->setSpacing(pattern.getSpacing1());
    values->setAngle(pattern.getAngle1());
    odDgV7SetPatternSymbology(*values, pattern);
    break;
  default:
    // Proxy: in the order of its own calls.
    if (m & CPatternAttrib::kAngle1)
      values->setAngle(pattern.getAngle1());
    if (m & CPatternAttrib::kSpacing2)
      values->setSpacing2(pattern.getSpacing2());
    if (m & CPatternAttrib::kAngle2)
      values->setAngle2(pattern.getAngle2());
    if (m & CPatternAttrib::kScale)
      values->setSymbolScale(pattern.getScale());
    if (m & CPatternAttrib::kTolerance)
      values->setLengthValue(pattern.getTolerance());
    if (m & CPatternAttrib::kOffset)
      values->setOffset(pattern.getOffset());
    if (m & CPatternAttrib::kRotation)
      odDgV7SetPatternRotation(*values, pattern.getRotation());
    if (m & CPatternAttrib::kHoleStyle)
      values->setDwgStyleValue(pattern.getHoleStyle());
    if (m & CPatternAttrib::kMultilineIndices)
      setMultilineIndices(*values, pattern);
    // The last three proxy values are announced by the second modifier word, not the first.
    if (w & CPatternAttrib::kThirdDouble)
      values->setProxyDouble(pattern.getThirdDouble());
    if (w & CPatternAttrib::kThirdShort)
      values->setProxyShort(pattern.getThirdShort());
    // No file value fills the third flag: the pattern's own byte stands in.
    if (w & 0x0008)
      values->setFlag19((pattern.getByteOption() & 0xFF) != 0);
    // Returns early because the proxy has already read its tolerance, rotation, indices and offset
    // above; the common part below would write them again and also set the snap flag.
    return v8;
  }

  if (m & CPatternAttrib::kTolerance)
    values->setLengthValue(pattern.getTolerance());
  if (m & CPatternAttrib::kRotation)
    odDgV7SetPatternRotation(*values, pattern.getRotation());
  if (m & CPatternAttrib::kMultilineIndices)
    setMultilineIndices(*values, pattern);
  if (m & CPatternAttrib::kOffset)
    values->setOffset(pattern.getOffset());
  // Written in both states, so a pattern without the snap bit has the flag cleared explicitly.
  values->setFlag10((m & CPatternAttrib::kSnap) != 0);
  return v8;
}

// `collect` decides what happens to the cells that patterns name: true returns the names for the
// caller to register, false registers them with the converter at once, and the returned list is
// then empty.
std::vector<OdString> convertLinkages(OdDgDgnV7ToV8Converter& converter, I_dgRecHeader* record,
                                      OdDgElement* element, bool collect)
{
  if (!record || !element)
    throw OdError(eInvalidInput);
  std::vector<OdString> names;
  I_dgElemHeader* elem = record->getElemHeader();
  I_dgDispElemHeader* disp = elem ? elem->getDispElemHeader() : nullptr;
  // Linkages hang on the display header, so a record without one has nothing to convert and this
  // is no error.
  if (!disp)
    return names;
  const CBaseAttribArray& list = disp->getAttributes();
  for (const CBaseAttrib* linkage : list)
  {
    if (!linkage)
      continue;
    // Database linkages are recognised by this test and not by id, so they must be taken out
    // before the switch, where their id could fall into another case.
    if (linkage->isDatabaseLinkage())
    {
      convertDatabaseLinkage(*linkage, *element);
      continue;
    }
    const OdUInt16 id = linkage->getId();
    switch (id)
    {
    case kIsffFillLinkage:
      convertFill(*linkage, *element);
      break;
    case kIsffVertexLinkage:
    case kIsffAssociationLinkage:
    case kIsffTextOptionsLinkage:
      // Applied by the element's own parse and conversion.
      break;
    case kIsffBrepDataLinkage:
    {
      const CUnknownAttrib* raw = dynamic_cast<const CUnknownAttrib*>(linkage);
      if (!raw)
        throw OdError(eInvalidInput);
      // The first 8 bytes are the V7 header of the data; a linkage too
      // short to hold it carries nothing to copy.
      if (raw->getBytes().size() >= 8)
        addRawBytes(*element, id, raw->getBytes(), 8);
      break;
    }
    case kIsffCustomStyleLinkage:
      if (const CCustStyleAttrib* style = dynamic_cast<const CCustStyleAttrib*>(linkage))
        convertCustomStyle(converter, *style, *element);
      break;
    case kIsffPatternLinkage:
    {
      const CPatternAttrib* pattern = dynamic_cast<const CPatternAttrib*>(linkage);
      if (!pattern)
        throw OdError(eInvalidInput);
      OdDgHatchPatternEntry entry;
      entry.pattern = odDgV7HatchPattern(*pattern);
      // The entry's type is read back from the pattern just made, so the two cannot disagree.
      entry.type = static_cast<OdDgHatchPatternEntry::Type>(static_cast<OdDgHatchPattern*>(entry.pattern.get())->getType());
      // A cell pattern with a blank name is still converted and attached; it just asks for no
      // shared cell.
      if ((pattern->getModifiers() & CPatternAttrib::kCell) && !isBlankName(pattern->getCellName()))
      {
        // The registration below ties the name to the element's id, so it needs an element that
        // already has one. For an element not yet attached, collecting puts that step off. Two
        // patterns naming the same cell give the name twice.
        if (collect)
          names.push_back(pattern->getCellName());
        else
          converter.addSharedCellReference(pattern->getCellName(), element->elementId(), 0);
      }
      odDgV7SetHatchPattern(element, entry);
      break;
    }
    case kIsffB01ELinkage:
    {
      const CUnknownAttrib* raw = dynamic_cast<const CUnknownAttrib*>(linkage);
      if (!raw)
        throw OdError(eInvalidInput);
      // Unlike the BRep data, these bytes are copied whole, with no header dropped.
      addRawBytes(*element, id, raw->getBytes(), 0);
      break;
    }
    default:
      // An id without a case of its own is kept byte for byte when the reader left it as raw data.
      // One that was parsed into some other class has no raw bytes here and is passed over without
      // an error.
      if (const CUnknownAttrib* raw = dynamic_cast<const CUnknownAttrib*>(linkage))
        addRawBytes(*element, id, raw->getBytes(), 0);
      break;
    }
  }
  return names;
}
