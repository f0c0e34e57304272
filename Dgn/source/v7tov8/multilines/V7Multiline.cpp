/*
 * Builds a V8 multiline from a V7 multiline record in one pass over its caps, profile lines,
 * points, patterns and line styles. Symbology words are decoded first with their plain style ids;
 * the custom line styles come last, laid over the symbologies already set. For that step the
 * profiles are copied out, changed and put back, while the caps are changed through their getters
 * and setters. Nothing is reported to the converter here: pattern cell names go back through the
 * caller's list and flag. The converter is only asked for line style numbers, so its line style
 * map must be filled beforehand.
 */
#include "v7tov8/multilines/V7Multiline.h"

#include <cmath>

#include "OdError.h"
#include "OdGeMatrix2d.h"
#include "geometry/DgMultilineElements.h"
#include "linkages/DgHatchPatternKinds.h"
#include "v7io/multilines/IsffMultiLine.h"
#include "v7tov8/V7ToV8Converter.h"
#include "v7tov8/cells/V7Geometry.h"
#include "v7tov8/linkages/V7Linkages.h"

namespace
{
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

bool bit(OdUInt32 word, int n)
{
  return ((word >> n) & 1u) != 0;
}

// A Radix-50 name of blanks only names no cell.
bool isBlankName(const OdString& name)
{
  // An empty name never enters the loop and so counts as blank too.
  for (int i = 0; i < name.getLength(); ++i)
    if (name[i] != L' ')
      return false;
  return true;
}

// The V8 pattern of one multiline pattern linkage; null when its bits make
// none (neither a symbol nor a first spacing).
OdSmartPtr<OdDgHatchPattern> multilinePattern(const I_dgPatternAttrib& pattern, std::vector<OdString>& cellNames,
                                              bool& recordNames)
{
  const OdUInt16 m = pattern.getModifiers();
  OdSmartPtr<OdDgHatchPattern> v8;
  OdDgHatchPatternValues* values = nullptr;
  // The cell bit is tested first, so a pattern that also has spacing bits still becomes a symbol
  // pattern.
  if (m & CPatternAttrib::kCell)
  {
    v8 = createHatchPattern(OdDgHatchPattern::kSymbolPattern);
    values = odDgPatternValues(v8.get());
    if (!values)
      throw OdError(eNotInitializedYet);
    odDgV7SetSymbolSpacings(*values, pattern);
    const OdString name = pattern.getCellName();
    // A blank name leaves the pattern in place and only keeps the name from being reported.
    if (!isBlankName(name))
    {
      cellNames.push_back(name);
      // Set but never cleared here, so the caller must start it at false; it then covers all
      // patterns of the multiline.
      recordNames = true;
    }
  }
  else if (m & CPatternAttrib::kSpacing1)
  {
    // The second spacing counts only beside the first: both bits give a cross pattern, the first
    // alone a linear one, the second alone no pattern.
    const bool cross = (m & CPatternAttrib::kSpacing2) != 0;
    v8 = createHatchPattern(cross ? OdDgHatchPattern::kCrossPattern : OdDgHatchPattern::kLinearPattern);
    values = odDgPatternValues(v8.get());
    if (!values)
      throw OdError(eNotInitializedYet);
    values->setSpacing(pattern.getSpacing1());
    values->setAngle(pattern.getAngle1());
    if (cross)
    {
      values->setSpacing2(pattern.getSpacing2());
      values->setAngle2(pattern.getAngle2());
    }
    odDgV7SetPatternSymbology(*values, pattern);
  }
  else
    return v8;

  if (m & CPatternAttrib::kTolerance)
    values->setLengthValue(pattern.getTolerance());
  if (m & CPatternAttrib::kRotation)
    odDgV7SetPatternRotation(*values, pattern.getRotation());
  // The profile lines the pattern spans: the two bytes of its index word.
  const OdUInt16 indices = pattern.getMultilineIndices();
  // Low byte first: an index word of 0x0502 gives low index 2 and high index 5.
  values->setMultilineLowIndex(indices & 0xFF);
  values->setMultilineHighIndex(indices >> 8);
  values->setHasMultilineIndices(true);
  if (m & CPatternAttrib::kOffset)
    values->setOffset(pattern.getOffset());
  values->setFlag10((m & CPatternAttrib::kSnap) != 0);
  return v8;
}
} // namespace

OdDgMultilineSymbology OdDgDgnV7ToV8Converter::convertMultilineSymbology(OdUInt32 word)
{
  // For example 0x05010A1B gives style 3 and weight 3 (from 0x1B), colour 10, the use-style flag
  // (bit 16) and level 5.
  OdDgMultilineSymbology s;
  s.setLineStyleEntryId(word & 0x7);
  s.setLineWeight((word >> 3) & 0x1F);
  s.setColorIndex((word >> 8) & 0xFF);
  s.setLevelEntryId((word >> 24) & 0x7F);
  s.setUseStyleFlag(bit(word, 16));
  s.setUseWeightFlag(bit(word, 17));
  s.setUseColorFlag(bit(word, 18));
  s.setFlagBit22(bit(word, 22));
  s.setFlagBit23(bit(word, 23));
  s.setFlagBit31(bit(word, 31));
  s.setFlagBit19(bit(word, 19));
  s.setFlagBit20(bit(word, 20));
  s.setFlagBit21(bit(word, 21));
  return s;
}

OdGePoint3d OdDgDgnV7ToV8Converter::multilinePoint(I_dgMultiLine& multiline, OdUInt32 index)
{
  // getPoint needs somewhere to put the kind; only the position is used here.
  OdUInt32 kind = 0;
  const IsffMultiLinePoint& p = multiline.getPoint(index, kind);
  return OdGePoint3d(p.point.x, p.point.y, p.point.z);
}

OdDgElementPtr OdDgDgnV7ToV8Converter::convertMultiline(I_dgRecHeader* record, OdDgDgnV7ToV8Converter& converter,
                                      std::vector<OdString>& cellNames, bool& recordNames)
{
  // A null record yields a null element, whereas a record of another kind is an error.
  if (!record)
    return OdDgElementPtr();
  I_dgMultiLine* v7 = odIsffInterface<I_dgMultiLine>(record);
  if (!v7)
    throw OdError(eInvalidInput);
  if (!OdDgMultiline::desc())
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgMultiline> ml = OdDgMultiline::cast(OdDgMultiline::desc()->create().get());
  if (ml.isNull())
    throw OdError(eNotInitializedYet);

  // The cap angles are stored in degrees.
  ml->setOriginCapAngle(v7->getReal1() * kDegrees);
  ml->setEndCapAngle(v7->getReal2() * kDegrees);
  ml->setClosedFlag(v7->getFlag0());

  OdUInt32 cap[3] = {0, 0, 0};
  v7->getCap1Symbology(cap[0]);
  v7->getCap2Symbology(cap[1]);
  v7->getCap3Symbology(cap[2]);
  ml->setOriginCapSymbology(OdDgDgnV7ToV8Converter::convertMultilineSymbology(cap[0]));
  ml->setMiddleCapSymbology(OdDgDgnV7ToV8Converter::convertMultilineSymbology(cap[1]));
  ml->setEndCapSymbology(OdDgDgnV7ToV8Converter::convertMultilineSymbology(cap[2]));

  for (OdUInt32 j = 0; j < v7->getNumProfiles(); ++j)
  {
    OdUInt32 symbology = 0;
    double offset = 0.0;
    v7->getProfile(j, symbology, offset);
    OdDgMultilineProfile profile;
    profile.setSymbology(OdDgDgnV7ToV8Converter::convertMultilineSymbology(symbology));
    profile.setDistance(offset);
    ml->addProfile(profile);
  }

  OdDgMultilinePoint point;
  for (OdUInt32 i = 0; i < v7->getNumPoints(); ++i)
  {
    point.setPoint(OdDgDgnV7ToV8Converter::multilinePoint(*v7, i));
    // The one point object serves every pass, so without this the breaks of earlier points would
    // pile up on later ones.
    point.removeAllBreaks();
    for (OdUInt32 k = 0; k < v7->getNumBreaks(i); ++k)
    {
      const IsffMultiLineBreak& b = v7->getBreak(i, k);
      OdDgMultilineBreak v8;
      v8.setLinesMask(static_cast<OdUInt16>(b.value1));
      v8.setFlags(static_cast<OdUInt16>(b.value2));
      v8.setOffset(b.value3);
      v8.setLength(b.value4);
      point.addBreak(v8);
    }
    ml->addPoint(point);
  }

  const OdUInt32 fill = v7->getFillColor();
  // All bits set means the multiline has no fill.
  if (fill != 0xFFFFFFFFu)
    ml->setFillColor(fill, true);

  for (OdUInt32 k = 0; k < v7->getNumPatterns(); ++k)
  {
    const I_dgPatternAttrib* pattern = v7->getPattern(k);
    OdSmartPtr<OdDgHatchPattern> v8 = multilinePattern(*pattern, cellNames, recordNames);
    // A pattern without a kind is dropped, so the V8 multiline can hold fewer patterns than the V7
    // record.
    if (v8.isNull())
      continue;
    OdDgHatchPatternEntry entry;
    entry.type = static_cast<OdDgHatchPatternEntry::Type>(v8->getType());
    entry.pattern = v8;
    ml->addHatchPattern(entry);
  }

  // Line styles of the profile lines and caps.
  std::vector<OdDgMultilineProfile> profiles(ml->getProfilesCount());
  // These are working copies: a line style set on them reaches the multiline only when the
  // profiles are added again at the end.
  for (OdUInt32 j = 0; j < profiles.size(); ++j)
    ml->getProfile(j, profiles[j]);
  for (OdUInt32 k = 0; k < CIsffMultiLine::kLineStyleSlots; ++k)
  {
    const I_dgCustStyleAttrib* style = v7->getLineStyle(k);
    if (!style)
      continue;
    // The low 28 bits are the key under which the line style names were registered, so both masks
    // must stay the same.
    const int mapped = converter.findLineStyle(static_cast<int>(style->getStyleNumber() & 0x0FFFFFFFu));
    const OdUInt32 flags = style->getStyleFlags();
    const bool scale = (flags & 0x01u) != 0;
    const bool width = (flags & 0x08u) != 0;
    // With no mapped style, scale or width there is nothing to apply, and the symbology keeps the
    // style id from its own word.
    if (!scale && !width && mapped == 0)
      continue;
    OdDgMultilineSymbology s;
    if (k < CIsffMultiLine::kFirstCapSlot)
    {
      // Slots below the first cap slot are profile indices; one past the real profile count is
      // passed over, which also keeps the write-back below in range.
      if (k >= profiles.size())
        continue;
      s = profiles[k].symbology();
    }
    else if (k == CIsffMultiLine::kFirstCapSlot)
      s = ml->getOriginCapSymbology();
    else if (k == CIsffMultiLine::kFirstCapSlot + 1)
      s = ml->getMiddleCapSymbology();
    else
      s = ml->getEndCapSymbology();
    // Only the style and its modifiers change; weight, colour, level and flags stay as decoded,
    // because s began as a copy of the current symbology.
    s.setLineStyleEntryId(static_cast<OdUInt32>(mapped));
    if (scale)
    {
      s.setLineStyleScale(style->getScale());
      s.setUseLineStyleScale(true);
    }
    if (width)
    {
      s.setLineStyleModifier2(style->getStartWidth());
      s.setUseLineStyleModifier2(true);
    }
    // The slot choice must mirror the one that read s, or a style would land on another line or
    // cap.
    if (k < CIsffMultiLine::kFirstCapSlot)
      profiles[k].setSymbology(s);
    else if (k == CIsffMultiLine::kFirstCapSlot)
      ml->setOriginCapSymbology(s);
    else if (k == CIsffMultiLine::kFirstCapSlot + 1)
      ml->setMiddleCapSymbology(s);
    else
      ml->setEndCapSymbology(s);
  }
  // Added back in their old order, so the profile index ranges already stored in the patterns
  // still mean the same lines.
  ml->removeAllProfiles();
  for (const OdDgMultilineProfile& p : profiles)
    ml->addProfile(p);
  return OdDgElementPtr(ml.get());
}
