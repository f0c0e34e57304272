/*
 * Builds a V8 dimension from a V7 dimension record, mostly by cutting bit fields out of two packed
 * words, the dimension flags and the text flags. The conversion creates the element from the
 * record's kind code, sets its 2D or 3D state, and then fills template, points, scale, text
 * format, options, rotation, distances and text attributes. The order matters: the template step
 * yields the flag that the points need, and the units step multiplies a scale that must already be
 * stored. Structured settings are read from the element, changed and written back, so fields not
 * touched here keep their values.
 */
#include "v7tov8/dimensions/V7Dimension.h"

#include <cmath>
#include <vector>

#include "dimensions/DgDimensionFamily.h"
#include "OdError.h"
#include "OdGeQuaternion.h"
#include "v7io/settings/IsffSettings.h"
#include "v7tov8/V7ToV8Converter.h"

namespace
{
typedef OdSmartPtr<OdDgDimension> DimensionPtr;

bool bit(OdUInt64 flags, int n) { return ((flags >> n) & 1ull) != 0; }
// Reads `width` bits starting at bit `from`, lowest bit first: with flags 0x14, bits(flags, 2, 3)
// is 5. The width must stay below 64, since a 64-bit shift by 64 is undefined.
OdUInt32 bits(OdUInt64 flags, int from, int width)
{
  return static_cast<OdUInt32>((flags >> from) & ((1ull << width) - 1ull));
}

// Kinds 13 and 14 share a template case with 5 and 9 but do not count as angular here, which
// matters for the order of the two format codes.
bool isAngular(OdUInt32 kind) { return (kind >= 5 && kind <= 9) || kind == 50 || kind == 51; }

template <class Option>
OdSmartPtr<Option> newOption(int type)
{
  // `type` and `Option` must name the same option. The cast catches both a failed creation and a
  // mismatch, and either one raises the error, so callers can use the result without a null test.
  OdSmartPtr<OdDgDimOption> o = OdDgDimOption::createObject(type);
  Option* typed = dynamic_cast<Option*>(o.get());
  if (!typed)
    throw OdError(eNotInitializedYet);
  return OdSmartPtr<Option>(typed);
}

// The working units a dimension's values are in: its own block when it has
// one, else the file's.
IsffWorkingUnits unitsOf(OdDgDgnV7ToV8Converter* converter, const IsffDimOptionData& options)
{
  IsffWorkingUnits units;
  if (options.present & IsffDimOptionData::kWorkingUnits)
  {
    units.masterUnitName = options.units.masterName;
    units.subUnitName = options.units.subName;
    units.subUnitsPerMaster = options.units.subPerMaster;
    units.uorsPerSubUnit = options.units.uorPerSub;
  }
  else
    converter->getWorkingUnits(units);
  return units;
}

// The units step of the text format: primary (and with D14 secondary)
// units options, the unit display flags, and the scale taken from the
// units' resolution.
void convertUnits(OdDgDgnV7ToV8Converter* converter, OdDgDimension* dim, const I_dgDimension* record,
                  OdUInt64 D, const IsffDimOptionData& options, OdDgDimTextFormatData& format)
{
  OdSmartPtr<OdDgDimOptionUnits> primary = newOption<OdDgDimOptionUnits>(OdDgDimOption::kPrimaryUnits);

  bool f5 = false, f6 = false, f7 = false;
  if (bit(D, 17))
  {
    // m is bits 2 to 4 of D, so the test of bit 4 below picks m from 4 to 7. The values 3, 2, 5
    // and 7 set flags; 0, 1, 4 and 6 leave all three false, as does a clear bit 17.
    const OdUInt32 m = bits(D, 2, 3);
    if (m == 3)
      f5 = f6 = true;
    else if (bit(D, 4))
    {
      if (m == 5)
        f5 = f7 = true;
      else if (m == 7)
        f5 = f6 = f7 = true;
    }
    else if (m == 2)
      f6 = true;
  }
  // The three flags are written even when false, which clears what the format held before. Bit 6
  // is read back further down for the secondary units, so it has to be set by then.
  format.setFlagBit5(f5);
  format.setFlagBit6(f6);
  format.setFlagBit7(f7);

  const IsffWorkingUnits units = unitsOf(converter, options);
  const OdUInt32 system = bit(D, 13) ? 2 : 1;
  double n = 1.0, d = 1.0;
  odDgV7DimensionUnitFraction(odDgV7MasterUnitKind(units), n, d);

  // Units of resolution per master unit of the dimension's own units; a
  // zero count would make the factor infinite, so the scale then stays.
  const double sub = static_cast<double>(units.subUnitsPerMaster);
  const double uor = static_cast<double>(units.uorsPerSubUnit);
  if (sub != 0.0 && uor != 0.0)
  {
    // Rescales from the file's resolution to the dimension's own. With 10000 units of resolution
    // per master in the converter, 10 sub units and 100 per sub unit, the factor is 10000 / 10 /
    // 100 = 10. It multiplies the stored scale, so the record's scale must be set before this
    // function runs, and running it twice would apply the factor twice.
    const double factor = converter->getUorsPerMaster() / sub / uor;
    dim->setScaleFactor(dim->getScaleFactor() * factor);
  }
  else
    OdDgDgnV7ToV8Converter::warning(dim->database(),
                                    L"V7-V8 converter: dimension units without sub units or resolution, scale kept");

  OdDgDimUnitDefinition master;
  master.base = 1;
  master.system = system;
  // The fraction goes in inverted, d over n, and the sub unit uses the same fraction times the sub
  // units per master. With n = d = 1 and 12 sub units per master, the master unit is 1/1 and the
  // sub unit 12/1.
  master.numerator = d;
  master.denominator = n;
  master.label = units.masterUnitName;
  primary->setMasterUnit(master);
  OdDgDimUnitDefinition subUnit;
  subUnit.base = 1;
  subUnit.system = system;
  subUnit.numerator = sub * d;
  subUnit.denominator = n;
  subUnit.label = units.subUnitName;
  primary->setSubUnit(subUnit);
  dim->setOption(primary.get());

  if (bit(D, 14))
  {
    OdSmartPtr<OdDgDimOptionUnits> secondary = newOption<OdDgDimOptionUnits>(OdDgDimOption::kSecondaryUnits);
    // Bit 21 repeats the primary's bit 6 for the secondary units, while 20 and 22 are cleared.
    format.setFlagBit21(format.getFlagBit(6));
    format.setFlagBit20(false);
    format.setFlagBit22(false);
    OdDgDimUnitDefinition unit;
    unit.base = 1;
    // The secondary units take the other system: with D13 set the primary has 2 and the secondary
    // 1, otherwise the reverse.
    unit.system = bit(D, 13) ? 1 : 2;
    unit.numerator = odDgV7SecondaryUnitNumerator(d / n, bit(D, 17), bit(D, 13), bits(D, 6, 3));
    unit.denominator = 1.0;
    unit.label = record->getShortLabel();
    secondary->setMasterUnit(unit);
    dim->setOption(secondary.get());
  }
}

// Adds one option object for each block that `present` marks and leaves out the others. The units
// block is not handled here, because it is consumed with the text format. `D` is needed since bit
// 14 changes where the prefix and suffix characters go.
void convertOptions(OdDgDgnV7ToV8Converter* converter, OdDgDimension* dim, const I_dgDimension* record,
                    OdUInt64 D, const IsffDimOptionData& o)
{
  if (o.present & IsffDimOptionData::kTolerance)
  {
    OdSmartPtr<OdDgDimOptionTolerance> t = newOption<OdDgDimOptionTolerance>(OdDgDimOption::kTolerance);
    // Each u[i] lands in value i + 1, and x0 to x2 land in bytes 1 to 3; the order of the calls
    // does not change that mapping.
    t->setValue3(o.u[2]);
    t->setValue4(o.u[3]);
    t->setValue5(o.u[4]);
    t->setValue2(o.u[1]);
    t->setValue1(o.u[0]);
    t->setValue6(o.u[5]);
    t->setByte3(o.x2);
    t->setByte2(o.x1);
    t->setByte1(o.x0);
    dim->setOption(t.get());
  }
  if (o.present & IsffDimOptionData::kPrefixSuffix)
  {
    OdSmartPtr<OdDgDimOptionPrefixSuffix> p = newOption<OdDgDimOptionPrefixSuffix>(OdDgDimOption::kPrefixSuffix);
    // With secondary units the record's four characters fill slots 3 to 6 and slots 1 and 2 are
    // left alone; without them only the first two characters are used, in slots 1 and 2.
    if (bit(D, 14))
    {
      p->setChar3(o.c[0]);
      p->setChar4(o.c[1]);
      p->setChar5(o.c[2]);
      p->setChar6(o.c[3]);
    }
    else
    {
      p->setChar1(o.c[0]);
      p->setChar2(o.c[1]);
    }
    dim->setOption(p.get());
  }
  if (o.present & IsffDimOptionData::kTerminators)
  {
    OdSmartPtr<OdDgDimOptionTerminators> t = newOption<OdDgDimOptionTerminators>(OdDgDimOption::kTerminators);
    std::vector<OdString> names;
    bool any = false;
    for (int i = 0; i < 4; ++i)
    {
      const IsffDimTerminator& term = o.terminators[static_cast<std::size_t>(i)];
      if (term.kind == 1)
      {
        t->setTerminatorStyle(i, 1);
        t->setTerminatorSymbol(i, static_cast<OdUInt8>(term.chars[0]), static_cast<OdUInt8>(term.chars[1]));
        any = true;
      }
      else if (term.kind == 2)
      {
        t->setTerminatorStyle(i, 2);
        // The list has one name per cell terminator, not one per slot. If slot 0 is a symbol and
        // slot 2 a cell, the cell's name is names[0], so names pair with the slots of style 2 in
        // rising order.
        names.push_back(odDgV7TerminatorCellName(term.chars));
        any = true;
      }
    }
    // The option is stored only if at least one slot has kind 1 or 2; a block with neither adds
    // nothing. Cell names are handed to the converter together with the element, because the
    // option itself records only the style here.
    if (any)
      dim->setOption(t.get());
    if (!names.empty())
      converter->addDimensionTerminators(OdDgElementPtr(dim), names);
  }
  if (o.present & IsffDimOptionData::kView)
  {
    OdSmartPtr<OdDgDimOptionView> v = newOption<OdDgDimOptionView>(OdDgDimOption::kView);
    // The 3D form takes four quaternion values and the 2D form a matrix, so the choice must agree
    // with the 3D flag set on the dimension from the same record.
    if (record->is3dRecord())
      v->setRotation3d(o.negatedView[0], o.negatedView[1], o.negatedView[2], o.negatedView[3]);
    else
      v->setRotation2d(o.viewTransform);
    dim->setOption(v.get());
  }
  if (o.present & IsffDimOptionData::kTerminatorSymbology)
  {
    OdSmartPtr<OdDgDimOptionTerminatorSymbology> s =
      newOption<OdDgDimOptionTerminatorSymbology>(OdDgDimOption::kTerminatorSymbology);
    // Bits 0-2 hold the style, 3-7 the weight, 8-15 the color, and 16, 17 and 18 the flags for
    // style, weight and color. 0x4051A gives color 5, weight 3, style 2 and only the color flag
    // set.
    const OdUInt32 l = o.l11;
    s->setColorFlag((l >> 18) & 1u);
    s->setWeightFlag((l >> 17) & 1u);
    s->setStyleFlag((l >> 16) & 1u);
    s->setColor((l >> 8) & 0xFFu);
    s->setWeight((l >> 3) & 0x1Fu);
    s->setStyle(l & 7u);
    dim->setOption(s.get());
  }
}
} // namespace

// Returns null for a code with no row in the table, which the conversion passes on as a null
// element and not as an error.
OdRxClass* odDgV7DimensionClass(OdUInt32 kind)
{
  // The V8 kind whose element subtype is the V7 kind code.
  for (const OdDgDimensionKindRow& row : kOdDgDimensionKinds)
    if (row.code == kind)
      return row.desc();
  return nullptr;
}

// Copies the template bits that apply to the record's kind, and returns true only for kinds 1-4
// and 15 whose text flags hold 1 in bits 12-13. That result later forces the justification of each
// point. A dimension that is not an OdDgDimTool raises an error whatever its kind, since the cast
// comes before the switch.
bool odDgV7SetDimensionTemplate(OdDgDimension* dimension, const I_dgDimension* record)
{
  if (!dimension || !record)
    throw OdError(eInvalidInput);
  OdDgDimTool* tool = dynamic_cast<OdDgDimTool*>(dimension);
  if (!tool)
    throw OdError(eNotThatKindOfClass);
  const OdUInt32 kind = record->getDimByte47();
  // The V7 template: bit k of T is bit 29 + k of the dimension flags.
  const OdUInt64 T = record->getDimensionFlags() >> 29;
  IsffDimTextInfo text;
  record->getTextInfo(text);
  // Both helpers count from bit 0 of T, not of the full flags: t(18) reads flag bit 47, and tf(3)
  // reads flag bits 32 to 34.
  auto t = [T](int n) { return bit(T, n); };
  auto tf = [T](int from) { return bits(T, from, 3); };
  auto common = [&] {
    tool->setTemplateBit15(t(18));
    tool->setTemplateBit22(t(20));
    tool->setTemplateBit23(t(21));
    tool->setTemplateBit19(t(19));
  };
  switch (kind)
  {
  case 1: case 2: case 3: case 4: case 15:
    common();
    tool->setTerminator(1, tf(0));
    tool->setTerminator(2, tf(3));
    tool->setTerminator(3, tf(6));
    tool->setTerminator(4, tf(9));
    tool->setTemplateBits24to25((text.textFlags >> 12) & 3u);
    tool->setTemplateBits12to14(tf(12));
    tool->setTemplateBits16to18(tf(15));
    // Reads back the two bits stored a few lines up, so the return must stay after that setter.
    return dimension->dimTemplate().getBits24to25() == 1;
  case 5: case 9: case 13: case 14:
    common();
    tool->setTerminator(2, tf(3));
    tool->setTerminator(3, tf(6));
    tool->setTemplateBits12to14(tf(12));
    tool->setTemplateBits16to18(tf(15));
    break;
  case 6:
    common();
    tool->setTerminator(2, tf(3));
    tool->setTerminator(3, tf(6));
    tool->setTemplateBit31(t(27));
    tool->setTemplateBits12to14(tf(12));
    tool->setTemplateBits16to18(tf(15));
    break;
  case 7: case 8: case 50: case 51:
    common();
    tool->setTerminator(1, tf(0));
    tool->setTerminator(2, tf(3));
    tool->setTerminator(3, tf(6));
    tool->setTemplateBits12to14(tf(12));
    tool->setTemplateBits16to18(tf(15));
    break;
  // These kinds skip common(), so template bits 22 and 23 are not written. The lowest three bits
  // of T serve as the radial code here, where other kinds read terminator 1 from them.
  case 11: case 12: case 17: case 18:
    tool->setCenterMark(t(22));
    tool->setCenterMarkLeftExtension(t(24));
    tool->setCenterMarkRightExtension(t(25));
    // One V7 bit, 26, drives both the top and the bottom extension, while left and right have a
    // bit each.
    tool->setCenterMarkTopExtension(t(26));
    tool->setCenterMarkBottomExtension(t(26));
    tool->setTemplateBit15(t(18));
    tool->setTemplateBit19(t(19));
    tool->setTerminator(3, tf(6));
    tool->setTemplateBits12to14(tf(12));
    tool->setTemplateBits16to18(tf(15));
    tool->setRadialCode(tf(0));
    break;
  case 16:
    tool->setTemplateBit15(t(18));
    tool->setTemplateBit19(t(19));
    break;
  case 19:
    tool->setCenterMarkLeftExtension(t(24));
    tool->setCenterMarkRightExtension(t(25));
    tool->setCenterMarkTopExtension(t(26));
    tool->setCenterMarkBottomExtension(t(26));
    break;
  default:
    break;
  }
  return false;
}

// Appends the record's points with their offsets, flags and texts. The dimension must have no
// points on entry, because a substituted offset looks up the preceding point by the record's
// index.
void odDgV7ConvertDimensionPoints(OdDgDgnV7ToV8Converter* converter, OdDgDimension* dimension,
                                  const I_dgDimension* record, bool textPlacement)
{
  if (!converter || !dimension || !record)
    throw OdError(eInvalidInput);
  // Texts go in the order the V8 point keeps its slots.
  static const int kTextOrder[6] = {0, 3, 1, 2, 4, 5};
  typedef void (OdDgDimPoint::*TextSetter)(const OdString&);
  static const TextSetter kSetters[6] = {&OdDgDimPoint::setText0, &OdDgDimPoint::setText1, &OdDgDimPoint::setText2,
                                         &OdDgDimPoint::setText3, &OdDgDimPoint::setText4, &OdDgDimPoint::setText5};
  const OdUInt32 count = record->getPointCount();
  for (OdUInt32 i = 0; i < count; ++i)
  {
    OdDgDimPoint p;
    OdUInt32 F = 0;
    const IsffDimPoint* stored = record->getPoint(i, F);
    const OdUInt32 kind = F & 3u;
    // Kind 3 is rejected with an error, which leaves the points before it already appended. Kind 2
    // sets bits 1-2 to 1, and kinds 0 and 1 leave them as constructed.
    if (kind == 3)
      throw OdError(eInvalidInput);
    p.setPoint(OdGePoint3d(stored->x, stored->y, stored->z));
    if (kind == 2)
      p.setFlagBits1to2(1);

    double o = record->getPointOffset(i);
    // An offset at the unset marker measures half the way from the point
    // before (1 for the first point).
    if (o <= -2147483632.0 || o >= 2147483632.0)
      o = i == 0 ? 1.0 : p.getPoint().distanceTo(dimension->getPoint(i - 1).getPoint()) / 2.0;
    p.setOffset(o);
    p.setFlagBit5(((F >> 8) & 1u) != 0);
    p.setFlagBit4(((F >> 9) & 1u) != 0);
    // Template placement overrides the point's own justification, bits 10 to 12 of F, with 4.
    p.setJustification(textPlacement ? 4u : ((F >> 10) & 7u));

    IsffDimPointTexts texts;
    record->getPointTexts(i, texts);
    for (int slot : kTextOrder)
      if (!texts.texts[static_cast<std::size_t>(slot)].isEmpty())
        (p.*kSetters[slot])(texts.texts[static_cast<std::size_t>(slot)]);
    dimension->appendPoint(p);
  }
}

// Null arguments, or a record without the dimension interface, raise an error, whereas a kind
// without a V8 class gives a null element; callers have to handle both outcomes.
OdDgElementPtr odDgV7ConvertDimension(OdDgDgnV7ToV8Converter* converter, CRecHeader* record)
{
  if (!converter || !record)
    throw OdError(eInvalidInput);
  const I_dgDimension* r = odIsffInterface<I_dgDimension>(record);
  if (!r)
    throw OdError(eInvalidInput);

  // The V8 class whose kind code is the record's.
  const OdUInt32 kind = r->getDimByte47();
  OdRxClass* cls = odDgV7DimensionClass(kind);
  if (!cls)
    return OdDgElementPtr();
  OdRxObjectPtr made = cls->create();
  DimensionPtr dim(dynamic_cast<OdDgDimension*>(made.get()));
  if (dim.isNull())
    throw OdError(eNotThatKindOfClass);
  // The record decides whether the dimension is 2D or 3D before its
  // rotation and points are stored.
  dim->set3dFlag(r->is3dRecord());

  const OdUInt64 D = r->getDimensionFlags();
  IsffDimTextInfo X;
  r->getTextInfo(X);
  // In x, bits 0-1 choose box or capsule, 2 is the placement lock, 3 horizontal text, 4 flag 18,
  // 5-8 the weight, and 9 and 10 the use of color and weight.
  const OdUInt32 x = X.textFlags;
  IsffDimOptionData options;
  r->getOptionData(options);

  // Alignment, template, points and scale.
  dim->setProjectionMode(bits(D, 18, 2));
  const bool textPlacement = odDgV7SetDimensionTemplate(dim.get(), r);
  odDgV7ConvertDimensionPoints(converter, dim.get(), r, textPlacement);
  dim->setScaleFactor(r->getDimReal36());

  // Text format with the units.
  OdDgDimTextFormatData format;
  dim->getDimTextFormat(format);
  const OdUInt32 b68 = r->getDimByte68(), b69 = r->getDimByte69();
  // Code b68 comes first when D13 is clear, and also for an angular kind with D0 set. A kind 1
  // record with D13 set therefore gets b69 first, while a kind 5 record with D0 set keeps b68
  // first.
  if ((isAngular(kind) && bit(D, 0)) || !bit(D, 13))
  {
    format.setFirstCode(b68);
    format.setSecondCode(b69);
  }
  else
  {
    format.setFirstCode(b69);
    format.setSecondCode(b68);
  }
  format.setFlagBit0(bit(D, 0));
  format.setFlagBit1(bit(D, 1));
  format.setFlagBit8(bit(D, 5));
  format.setFlagBit15(bit(D, 9));
  // Units are converted only if the format bits or the secondary units ask for them; otherwise the
  // record's scale stands unchanged. The call edits `format`, so it must come before the format is
  // written back.
  if (bits(D, 2, 3) != 0 || bit(D, 14))
    convertUnits(converter, dim.get(), r, D, options, format);
  dim->setDimTextFormat(format);

  // Mode byte, flags word and alternate symbology; the arrow head field is
  // written from the flags first and then by its own rule.
  dim->setModeByte(0);
  dim->setArrowheadType(bits(D, 20, 2));
  dim->setTerminatorMode(bits(D, 24, 2));
  dim->setFlagBit20(bit(D, 57));
  dim->setFlagBit27(false);
  dim->setTextHorizontal(((x >> 3) & 1u) != 0);
  dim->setTextPlacementLock(((x >> 2) & 1u) != 0);
  dim->setInnerLineFlag(bit(D, 10));
  const OdUInt32 w52 = r->getDimWord52();
  // The low 16 bits are packed like the terminator symbology: style in 0-2, weight in 3-7, color
  // in 8-15.
  dim->setAltColor((w52 >> 8) & 0xFFu);
  dim->setAltLineStyle(w52 & 7u);
  dim->setAltLineWeight((w52 >> 3) & 0x1Fu);
  // Codes 0, 1, 2 and 3 become 2, 1, 0 and 0, and this second write is the one that lasts. The
  // two-bit read keeps the index inside the table.
  static const OdUInt32 kArrowHead[4] = {2, 1, 0, 0};
  dim->setArrowheadType(kArrowHead[bits(D, 20, 2)]);
  dim->setToleranceFlag(bit(D, 15));
  dim->setLimitsFlag(bit(D, 16));

  // Options, in the order the V8 dimension keeps them.
  convertOptions(converter, dim.get(), r, D, options);

  // Rotation: a 3D record's as a quaternion, a 2D record's as its matrix
  // made regular.
  const OdGeMatrix3d& rotation = *r->getDimRotation();
  if (r->is3dRecord())
    dim->setRotation3d(OdGeQuaternion().set(rotation.transpose()));
  else
    dim->setRotation2d(odDgV7RepairRotation2d(rotation));

  // Geometry distances from the value block.
  OdDgDimGeometrySettings geometry;
  dim->getDimGeometry(geometry);
  const double* values = r->getValueBlock();
  // Value i becomes distance i, so the value block must hold at least kCount values in the order
  // of the V8 settings.
  for (int i = 0; i < OdDgDimGeometrySettings::kCount; ++i)
    geometry.setDistance(i, values[i]);
  dim->setDimGeometry(geometry);

  // Text attributes.
  OdDgDimTextAttributes attributes;
  dim->getDimTextAttributes(attributes);
  attributes.setWidth(X.t1);
  attributes.setHeight(X.t2);
  attributes.setFontEntryId(X.tb1);
  attributes.setColor(X.tb2);
  // Color and weight are stored even when their use flags are off, so the flags alone tell whether
  // they apply.
  attributes.setUseColor(((x >> 9) & 1u) != 0);
  attributes.setWeight((x >> 5) & 0xFu);
  attributes.setUseWeight(((x >> 10) & 1u) != 0);
  dim->setDimTextAttributes(attributes);

  // Box and capsule (code 3 leaves both), the remaining flags.
  switch (x & 3u)
  {
  case 0: dim->setBoxTextFlag(false); dim->setCapsuleTextFlag(false); break;
  case 1: dim->setBoxTextFlag(true); dim->setCapsuleTextFlag(false); break;
  case 2: dim->setBoxTextFlag(false); dim->setCapsuleTextFlag(true); break;
  default: break;
  }
  dim->setFlagBit18(((x >> 4) & 1u) != 0);
  // Bit 14 also decides whether a secondary units option is made and which prefix slots are
  // filled, so these three uses must stay in step.
  dim->setDualUnitsFlag(bit(D, 14));
  dim->setFlagBit3(bit(D, 11));
  dim->setFlagBit4(bit(D, 12));
  dim->setFlagBit23(bit(D, 26));
  dim->setFlagBit24(bit(D, 27));
  return OdDgElementPtr(dim.get());
}
