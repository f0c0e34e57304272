// The own fields of shared cell definitions (element type 34) and shared
// cell references (element type 35), read from and written into the
// element's record. The bytes stay the truth: an element that nobody edits
// is written back exactly as it was read.
//
// Definition, after the element header, the display block and the 32-bit
// component count (148 bytes): two flag bytes, the class map, the range
// low and high corners, the 3 by 3 transformation row by row, the origin.
//
// Reference, after the element header and the display block (152 bytes):
// the instance word, the override flag word, the class map, the range low
// and high corners, the 3 by 3 transformation row by row, the origin.
// Points and matrices are three-dimensional in 2D models too.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdResult.h"

// The fields both records share: class map, range, transformation, origin.
struct OdDgSharedCellPlacementFields
{
  OdUInt16 classMap = 1;
  OdGePoint3d low = OdGePoint3d(1e20, 1e20, 1e20);
  OdGePoint3d high = OdGePoint3d(-1e20, -1e20, -1e20);
  OdGeMatrix3d transformation;       // the 3 by 3 part only; no translation
  OdGePoint3d origin;

  // Keeps the linear part of `m`: translation and last row are dropped.
  void setTransformation(const OdGeMatrix3d& m);
  bool hasValidRange() const { return low.x <= high.x && low.y <= high.y && low.z <= high.z; }
};

class OdDgSharedCellDefinitionRecord : public OdDgSharedCellPlacementFields
{
public:
  static constexpr std::size_t kFieldsAt = OdDgRecord::kHeaderSize + OdDgRecord::kDisplayBlockSize + 4;
  static constexpr std::size_t kSize = 148;

  explicit OdDgSharedCellDefinitionRecord(bool = false) {}
  // False (nothing changed) for another element type or a record whose
  // own fields are cut short.
  bool read(const OdDgElement& element);
  // eInvalidInput (record unchanged) for another type or a record without
  // room for the fields.
  OdResult write(OdDgElement& element) const;
  std::vector<OdUInt8> toBytes() const;

  OdUInt8 flagByte0 = 0;
  OdUInt8 flagByte1 = 0;
};

class OdDgSharedCellReferenceRecord : public OdDgSharedCellPlacementFields
{
public:
  static constexpr std::size_t kFieldsAt = OdDgRecord::kHeaderSize + OdDgRecord::kDisplayBlockSize;
  static constexpr std::size_t kSize = 152;

  // Override flag bits.
  enum : OdUInt16
  {
    kLevelOverride = 0x0001,
    kOverrideBit1 = 0x0002,
    kClassOverride = 0x0004,
    kColorOverride = 0x0008,
    kWeightOverride = 0x0010,
    kStyleOverride = 0x0020,
    kOverrideBit6 = 0x0040,
    kAnnotationBit = 0x0080
  };

  explicit OdDgSharedCellReferenceRecord(bool = false) {}
  bool read(const OdDgElement& element);
  OdResult write(OdDgElement& element) const;
  std::vector<OdUInt8> toBytes() const;

  bool getOverride(OdUInt16 bit) const { return (overrideFlags & bit) != 0; }
  void setOverride(OdUInt16 bit, bool on)
  {
    overrideFlags = static_cast<OdUInt16>(on ? (overrideFlags | bit) : (overrideFlags & ~bit));
  }
  OdResult setOverrideSwitch(OdUInt16 bit, int value)
  {
    setOverride(bit, value == 1);
    return eOk;
  }
  // The level, colour, weight and style overrides also take an integer
  // switch, as the stored instance's own setters do: only 1 sets the bit;
  // 0, 2 and every other value clear it. The answer is always 0 (eOk).
  OdResult setOverrideBit0(int value) { return setOverrideSwitch(kLevelOverride, value); }
  OdResult setOverrideBit3(int value) { return setOverrideSwitch(kColorOverride, value); }
  OdResult setOverrideBit4(int value) { return setOverrideSwitch(kWeightOverride, value); }
  OdResult setOverrideBit5(int value) { return setOverrideSwitch(kStyleOverride, value); }
  // Placement of the definition: translation(origin) x transformation.
  OdGeMatrix3d placement() const;

  // The overrides the definition's elements take: level, colour, line
  // style (with its modifiers as the second switch) and weight. A print
  // context generating a plot with a print style object adds what its
  // switches and the print style of the reference's cached symbology
  // (`cached`, null for none) override; its line-style switch replaces the
  // reference's modifiers.
  struct DrawOverrides
  {
    bool level = false;
    bool color = false;
    bool style = false;
    bool styleModifiers = false;
    bool weight = false;
  };
  DrawOverrides getDrawOverrides(const OdGiContextForDgDatabase* context, const OdDgSymbologyCacheEntry* cached,
                                 OdDgDatabase* database) const;

  OdUInt32 instanceWord = 0;
  OdUInt16 overrideFlags = 0;
};

class OdDgSharedCellReference;
// The placement a reference draws with in `context` (null: measuring):
// one drawn with annotation scale (OdDgGraphicsElement::usesAnnotationScale)
// is scaled about its origin from its own annotation scale to the one the
// drawing applies (getDrawAnnotationScale).
OdGeMatrix3d odDgSharedCellDrawPlacement(const OdDgSharedCellReference& reference,
                                         const OdDgSharedCellReferenceRecord& fields, const OdGiCommonDraw* context);
