/*
 * Reads and writes the fixed 192-byte line style record and turns line code and line point
 * resources into simple dashes for drawing. readFields and writeFields take the fields in one
 * shared order, on which the offset in readEntryId depends, so a layout change touches all three.
 * The dash builders work in two steps on m_simpleDashes: addLineCodeDashes fills one dash per
 * stroke, then addLinePointShapes splits those that carry a symbol. addLinePointDashes and
 * addCompoundDashes resolve the resources and run the steps in that order, and drawingAttributes
 * looks at whether there are dashes.
 */
#include "linestyles/DgLineStyleRecord.h"

#include "rsc/DgLineStyleResources.h"
#include "record/DgRecordBytes.h"
#include "record/DgUtf16Text.h"
#include "OdError.h"

#include <algorithm>
#include <cmath>

namespace
{
using OdDgRecordFields::putU16;
using OdDgRecordFields::putU32;
using OdDgRecordFields::putU64;
}

void OdDgLineStyleTableRecordImpl::readFields(OdByteReader& reader)
{
  // Checked before anything is taken, so a short record changes nothing.
  if (!reader.canRead(kRecordSize))
    throw OdError(eEndOfFile);
  // The fields before the entry id add up to kEntryIdOffset: 16 bytes up to m_shortC, 32 for the
  // eight words up to m_wordI, 8 for the handle and 4 for the two 16-bit values after it.
  m_wordA = reader.readU32();
  m_wordB = reader.readU32();
  m_shortA = reader.readI16();
  m_shortB = reader.readI16();
  m_flags = reader.readU16();
  m_shortC = reader.readI16();
  m_wordC = reader.readU32();
  m_wordD = reader.readU32();
  m_wordE = reader.readU32();
  m_wordF = reader.readU32();
  m_options = reader.readU32();
  m_wordG = reader.readU32();
  m_wordH = reader.readU32();
  m_wordI = reader.readU32();
  m_definitionHandle = reader.readU64();
  m_definitionKind = reader.readU16();
  m_shortD = reader.readI16();
  m_entryId = reader.readU32();
  std::vector<OdUInt16> units;
  bool ended = false;
  // All 64 units are consumed even after the terminating zero, so the reader ends exactly one
  // record further on. A name that fills the field has no terminator.
  for (int i = 0; i < kNameUnits; ++i)
  {
    const OdUInt16 u = reader.readU16();
    if (u == 0)
      ended = true;
    if (!ended)
      units.push_back(u);
  }
  m_name = odDgFromUtf16(units);
}

OdUInt32 OdDgLineStyleTableRecordImpl::readEntryId(OdByteReader& reader)
{
  // Asks for the whole record although 64 bytes would do, so a cut-off record fails here just as
  // it does in readFields. On success the reader stands at the name, not at the next record.
  if (!reader.canRead(kRecordSize))
    throw OdError(eEndOfFile);
  reader.skip(kEntryIdOffset);
  return reader.readU32();
}

void OdDgLineStyleTableRecordImpl::writeFields(std::vector<OdUInt8>& out) const
{
  const std::vector<OdUInt16> units = odDgToUtf16(m_name);
  // Checked before the first byte goes out, so a refused name leaves `out` as it was.
  if (units.size() > std::size_t(kNameUnits))
    throw OdError(eInvalidInput);
  putU32(out, m_wordA);
  putU32(out, m_wordB);
  putU16(out, OdUInt16(m_shortA));
  putU16(out, OdUInt16(m_shortB));
  putU16(out, m_flags);
  putU16(out, OdUInt16(m_shortC));
  putU32(out, m_wordC);
  putU32(out, m_wordD);
  putU32(out, m_wordE);
  putU32(out, m_wordF);
  putU32(out, m_options);
  putU32(out, m_wordG);
  putU32(out, m_wordH);
  putU32(out, m_wordI);
  putU64(out, m_definitionHandle);
  putU16(out, m_definitionKind);
  putU16(out, OdUInt16(m_shortD));
  putU32(out, m_entryId);
  // Zero units pad the name to its fixed size: a name of 2 units is followed by 62 zeros.
  for (int i = 0; i < kNameUnits; ++i)
    putU16(out, std::size_t(i) < units.size() ? units[std::size_t(i)] : 0);
}

void OdDgLineStyleTableRecordImpl::setName(const OdString& name)
{
  // The limit counts UTF-16 units, so a character stored as a surrogate pair uses up two of the
  // 64.
  if (odDgToUtf16(name).size() > std::size_t(kNameUnits))
    throw OdError(eInvalidInput);
  m_name = name;
}

bool OdDgLineStyleTableRecordImpl::getOptionFlag(int bit) const
{
  // Bits 0 and 1 hold the units type and must not be reached from here.
  if (bit < 2 || bit > 7)
    return false;
  return (m_options >> bit) & 1;
}

void OdDgLineStyleTableRecordImpl::setOptionFlag(int bit, bool on)
{
  if (bit < 2 || bit > 7)
    return;
  if (on)
    m_options |= OdUInt32(1) << bit;
  else
    m_options &= ~(OdUInt32(1) << bit);
}

void OdDgLineStyleTableRecordImpl::setBit16(OdUInt16& word, int bit, bool on)
{
  if (on)
    word = OdUInt16(word | (1u << bit));
  else
    word = OdUInt16(word & ~(1u << bit));
}

bool OdDgLineStyleTableRecordImpl::collectReference(OdUInt64& handle) const
{
  // `handle` is written only when the answer is true.
  if (!getFlagBit0() || m_definitionHandle == 0)
    return false;
  handle = m_definitionHandle;
  return true;
}

OdResult OdDgLineStyleTableRecordImpl::checkErase() const
{
  return m_entryId <= OdDgLineStyleEntryId::kLastBuiltIn ? eCannotBeErasedByCaller : eOk;
}

OdUInt32 OdDgLineStyleTableRecordImpl::drawingAttributes(OdUInt32 baseFlags)
{
  OdUInt32 flags = baseFlags;
  if (m_entryId == OdDgLineStyleEntryId::kByCell)
    flags |= OdDgLineStyleAttr::kByCell;
  else if (m_entryId == OdDgLineStyleEntryId::kByLevel)
    flags |= OdDgLineStyleAttr::kByLevel;
  else if (m_entryId == OdDgLineStyleEntryId::kSolid)
    flags |= OdDgLineStyleAttr::kSolid;
  // One of these bits ends the work, also when it came in with baseFlags; the linetype bit and the
  // drawing flag are then left as they were.
  if (flags & (OdDgLineStyleAttr::kByCell | OdDgLineStyleAttr::kByLevel | OdDgLineStyleAttr::kSolid))
    return flags;
  // A built-in code without dashes counts as solid as well. Entry 3 with no dashes, base flags 0
  // and m_drawingFlag set gives 0x400000 + 0x80000 + 0x200000 = 0x680000.
  if (m_entryId < 1 || m_entryId > OdDgLineStyleEntryId::kLastBuiltIn)
    flags |= OdDgLineStyleAttr::kLinetype;
  else if (m_simpleDashes.empty())
    flags |= OdDgLineStyleAttr::kLinetype | OdDgLineStyleAttr::kSolid;
  else
    flags |= OdDgLineStyleAttr::kLinetype;
  if (m_drawingFlag)
    flags |= OdDgLineStyleAttr::kDrawingFlag;
  else
    flags &= ~OdDgLineStyleAttr::kDrawingFlag;
  return flags;
}

void OdDgLineStyleTableRecordImpl::setSimplePattern(const std::vector<OdDgLineStyleSimpleDash>& dashes,
                                                    double patternLength)
{
  m_simpleDashes = dashes;
  m_simplePatternLength = patternLength;
  m_drawingDataValid = true;
  m_drawingFlag = false;
}

void OdDgLineStyleTableRecordImpl::addLineCodeDashes(const OdDgLineCodeResource& lineCode,
                                                     const std::vector<OdUInt32>& symbolStrokes, double factor)
{
  const OdUInt32 count = lineCode.getStrokeCount();
  m_simpleDashes.resize(count);
  m_simplePatternLength = 0.0;
  for (OdUInt32 i = 0; i < count; ++i)
  {
    OdDgLineCodeStrokeInfo stroke;
    lineCode.getStroke(i, stroke);
    double length = stroke.length;
    if (getUnitsType() == 1 && factor != 0.0)
      length /= factor;
    // Summed before the sign is applied, so gaps lengthen the pattern too. In units type 1 with
    // factor 2, a dash of 4 and a gap of 2 become 2 and -1, and the pattern length is 3.
    m_simplePatternLength += length;
    const bool symbolHere = std::find(symbolStrokes.begin(), symbolStrokes.end(), i) != symbolStrokes.end();
    m_simpleDashes[i].length = (!stroke.isDash() || symbolHere) ? -length : length;
  }
}

void OdDgLineStyleTableRecordImpl::addLinePointShapes(const OdDgLinePointResource& linePoint,
                                                      const SymbolShaper& shape)
{
  std::size_t inserted = 0;
  for (OdUInt32 s = 0; s < linePoint.getSymbolsCount(); ++s)
  {
    OdDgLinePointSymbolInfo symbol;
    linePoint.getSymbol(s, symbol);
    const int placement = symbol.flags & 3;
    if (placement == 0)
      continue;
    // Each earlier split pushed the later strokes up by one: with symbols on strokes 0 and 2, the
    // second is found at index 3. This holds while the symbols come in ascending stroke order.
    const std::size_t j = std::size_t(symbol.strokeNumber) + inserted;
    if (j >= m_simpleDashes.size())
      continue;
    OdDgLineStyleSimpleDash& dash = m_simpleDashes[j];
    // Both halves keep the sign and together the old length, so m_simplePatternLength stays right.
    // A gap of -6 becomes -3 and -3.
    dash.length /= 2.0;
    dash.shapeOffsetX = 0.0;
    dash.shapeOffsetY = 0.0;
    OdDgLineStyleSimpleDash second = dash;
    OdDgLineStyleSimpleDash first = dash;
    OdDgLineStyleSimpleDash* carrier = &first;
    // Placement 1 uses the first half and moves the shape back by its length (-3 for a half of 3
    // or -3), placement 2 uses the second half, and placement 3 the first half without a shift.
    // The shift must be set before `shape` runs, because setDashShape adds to the offset it finds.
    if (placement == 1)
      first.shapeOffsetX = -std::fabs(first.length);
    else if (placement == 2)
      carrier = &second;
    carrier->carriesSymbol = true;
    if (shape)
      shape(symbol, *carrier);
    m_simpleDashes[j] = first;
    // The insertion may move the elements and invalidates `dash`, which is why the halves are
    // separate copies and the first is stored beforehand.
    m_simpleDashes.insert(m_simpleDashes.begin() + std::ptrdiff_t(j + 1), second);
    ++inserted;
  }
}

void OdDgLineStyleTableRecordImpl::addLinePointDashes(const OdDgLinePointResource& linePoint,
                                                      const ResourceResolver& resolve, double factor,
                                                      const SymbolShaper& shape)
{
  if (linePoint.getLineCodeType() != kLsTypeLineCode || !resolve)
    return;
  const OdDgLineStyleResourcePtr code =
      resolve(kLsTypeLineCode, linePoint.getLineCodeId(), linePoint.getLineCodeHandle());
  // The kind is tested because the cast below is unchecked.
  if (code.isNull() || code->getKind() != OdDgLineStyleResource::kLineCode)
    return;
  std::vector<OdUInt32> strokes;
  for (OdUInt32 s = 0; s < linePoint.getSymbolsCount(); ++s)
  {
    OdDgLinePointSymbolInfo symbol;
    linePoint.getSymbol(s, symbol);
    strokes.push_back(symbol.strokeNumber);
  }
  addLineCodeDashes(*static_cast<const OdDgLineCodeResource*>(code.get()), strokes, factor);
  addLinePointShapes(linePoint, shape);
}

void OdDgLineStyleTableRecordImpl::addCompoundDashes(const OdDgCompoundLineStyleResource& compound,
                                                     const ResourceResolver& resolve, double factor,
                                                     const SymbolShaper& shape)
{
  if (!resolve)
    return;
  OdDgLineStyleResourcePtr lineCode, linePoint;
  bool codeSeen = false, pointSeen = false;
  for (OdUInt32 c = 0; c < compound.getComponentsCount(); ++c)
  {
    OdDgCompoundComponentInfo component;
    compound.getComponent(c, component);
    if (component.getType() == kLsTypeLineCode && !codeSeen)
    {
      // Marked as seen even if the look-up fails, so a later line code is not tried in its place.
      codeSeen = true;
      lineCode = resolve(kLsTypeLineCode, component.getId(), component.handle);
    }
    else if (component.getType() == kLsTypeLinePoint && !pointSeen)
    {
      pointSeen = true;
      linePoint = resolve(kLsTypeLinePoint, component.getId(), component.handle);
    }
  }
  const bool haveCode = !lineCode.isNull() && lineCode->getKind() == OdDgLineStyleResource::kLineCode;
  const bool havePoint = !linePoint.isNull() && linePoint->getKind() == OdDgLineStyleResource::kLinePoint;
  if (haveCode)
  {
    // No symbol strokes are passed, so dashes under a symbol stay dashes here, whereas
    // addLinePointDashes turns them into gaps. The stroke numbers of the line point then index the
    // strokes of this line code.
    addLineCodeDashes(*static_cast<const OdDgLineCodeResource*>(lineCode.get()), {}, factor);
    if (havePoint)
      addLinePointShapes(*static_cast<const OdDgLinePointResource*>(linePoint.get()), shape);
  }
  else if (havePoint)
    addLinePointDashes(*static_cast<const OdDgLinePointResource*>(linePoint.get()), resolve, factor, shape);
}
