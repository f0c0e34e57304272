// The record of one DGN level (element type 95, subtype 1): its own fields
// as the file lays them out after the element header, the texts it keeps in
// string linkages, and the run-time state the public level class answers
// from. Every field no operation interprets is kept and written back as it
// was read, so an unchanged level is stored byte for byte.
#pragma once

#include <cstddef>
#include <map>
#include <utility>

#include "elements/DgCmColor.h"
#include "elements/DgElement.h"
#include "OdPlatformTypes.h"
#include "OdResult.h"
#include "OdString.h"

class OdDgDatabase;

// String linkage keys of a level.
namespace OdDgLevelKeys
{
constexpr OdUInt32 kName = 1;
constexpr OdUInt32 kDescription = 2;
constexpr OdUInt32 kOverrideTrueColor = 67;
constexpr OdUInt32 kElementTrueColor = 68;
constexpr OdUInt32 kOverrideLineStyleName = 69;
constexpr OdUInt32 kElementLineStyleName = 70;
constexpr OdUInt32 kOverrideMaterial = 71;
constexpr OdUInt32 kElementMaterial = 72;
} // namespace OdDgLevelKeys

class CDGLevel
{
public:
  // Level data without the trailer value; the trailer follows when at
  // least 8 more bytes are there.
  static constexpr std::size_t kFixedSize = 64;
  static constexpr OdUInt32 kDefaultEntryId = 64;

  // Flag word bits.
  enum Flag : OdUInt16
  {
    kUseOverrideColor = 0x0001,
    kUseOverrideLineStyle = 0x0002,
    kUseOverrideLineWeight = 0x0004,
    kUseOverrideFillColor = 0x0008,
    kDisplayed = 0x0020,
    kPlotted = 0x0040,
    kBit7 = 0x0080,
    kBit9 = 0x0200,
    kBit10 = 0x0400,
    kBit11 = 0x0800,
    kAccessMask = 0x3000,
    kFrozen = 0x4000,
    kBit15 = 0x8000
  };

  CDGLevel();

  // Reads the level's own data (what follows the element header up to the
  // linkages). OdError(eEndOfFile) for data shorter than the fixed fields;
  // the level then keeps the fields read so far.
  void readFields(const OdUInt8* data, std::size_t size);
  // The level's own data as it is stored: the fixed fields, the trailer
  // value (always) and the trailing bytes. Colours are reduced to their
  // fallback index where their extended form says so and are whole again
  // in memory afterwards. With the level's database an extended colour
  // also takes its true colour from the database's extended colour table
  // (switching the true-colour text on), and one whose extended form does
  // not carry it gets the nearest palette index as its fallback, except in
  // a reference level table (`referenceTable`), whose colours name the
  // reference's own table.
  void writeFields(OdDgByteArray& out, const OdDgDatabase* database = nullptr, bool referenceTable = false);

  // Reads the texts of an element's string linkages into the level
  // (material texts; true colours only for levels of a reference table)
  // and the material handles of its internal material linkages.
  void readLinkages(const OdDgElement& element, bool referenceTable);
  // Writes the texts the level keeps in linkages (true colours, material
  // texts) and the material handles; an empty text removes its key. In a
  // database the line style
  // names follow the style entry ids (see syncLineStyleNames).
  void writeLinkages(OdDgElement& element) const;
  // Keys 70 and 69 take the names of the element and override line styles
  // of `element`'s database; a standard, by-level or by-cell style, one the
  // table does not hold or one without a name leaves its key as it is, and
  // so does a key already holding the name.
  // Only the keys of styles whose entry id differs from `before`'s are
  // touched when `before` is given: files keep levels of custom styles
  // without the names, and a change of another field stores them as read.
  void syncLineStyleNames(OdDgElement& element, const CDGLevel* before = nullptr) const;
  // The name of the line style with that entry id in the database's table;
  // empty for entry ids up to 8, by-level and by-cell, and styles the table
  // does not hold.
  static OdString lineStyleName(OdDgDatabase* database, OdUInt32 entryId);

  // Fields.
  OdUInt32 getEntryId() const { return m_entryId; }
  void setEntryId(OdUInt32 id) { m_entryId = id; }
  OdUInt32 getNumber() const { return m_number; }
  void setNumber(OdUInt32 number) { m_number = number; }
  OdUInt16 getFlags() const { return m_flags; }
  OdUInt32 getElementColorIndex() const { return m_elementColor; }
  void setElementColorIndex(OdUInt32 v) { m_elementColor = v; }
  OdUInt32 getElementColorExtended() const { return m_elementColorExt; }
  void setElementColorExtended(OdUInt32 v) { m_elementColorExt = v; }
  OdUInt32 getOverrideColorIndex() const { return m_overrideColor; }
  void setOverrideColorIndex(OdUInt32 v) { m_overrideColor = v; }
  OdUInt32 getOverrideColorExtended() const { return m_overrideColorExt; }
  void setOverrideColorExtended(OdUInt32 v) { m_overrideColorExt = v; }
  OdUInt32 getElementLineStyleEntryId() const { return m_elementStyle; }
  void setElementLineStyleEntryId(OdUInt32 v) { m_elementStyle = v; }
  OdUInt32 getElementLineWeight() const { return m_elementWeight; }
  void setElementLineWeight(OdUInt32 v) { m_elementWeight = v; }
  OdUInt32 getOverrideLineStyleEntryId() const { return m_overrideStyle; }
  void setOverrideLineStyleEntryId(OdUInt32 v) { m_overrideStyle = v; }
  OdUInt32 getOverrideLineWeight() const { return m_overrideWeight; }
  void setOverrideLineWeight(OdUInt32 v) { m_overrideWeight = v; }
  OdUInt32 getRawTimeStamp() const { return m_timeStamp; }
  void setRawTimeStamp(OdUInt32 v) { m_timeStamp = v; }
  // 0 and 0xFFFFFFFF mean the level has no time stamp.
  bool hasTimeStamp() const { return m_timeStamp != 0 && m_timeStamp != 0xFFFFFFFFu; }
  double getRawTransparency() const { return m_transparency; }
  OdInt32 getRawPriority() const { return m_priority; }
  OdUInt64 getTrailerValue() const { return m_trailer; }
  const OdDgByteArray& getTrailingBytes() const { return m_trailing; }

  // Flag bits. The validating setters take 0 or 1; any other value changes
  // nothing and answers eInvalidInput.
  bool getFlag(OdUInt16 mask) const { return (m_flags & mask) != 0; }
  void setFlag(OdUInt16 mask, bool on) { m_flags = static_cast<OdUInt16>(on ? (m_flags | mask) : (m_flags & ~mask)); }
  OdResult setFlagChecked(OdUInt16 mask, OdUInt32 value);
  bool getIsDisplayed() const { return getFlag(kDisplayed); }
  OdResult setIsDisplayed(OdUInt32 v) { return setFlagChecked(kDisplayed, v); }
  bool getUseOverrideColor() const { return getFlag(kUseOverrideColor); }
  OdResult setUseOverrideColor(OdUInt32 v) { return setFlagChecked(kUseOverrideColor, v); }
  bool getUseOverrideLineStyle() const { return getFlag(kUseOverrideLineStyle); }
  OdResult setUseOverrideLineStyle(OdUInt32 v) { return setFlagChecked(kUseOverrideLineStyle, v); }
  bool getUseOverrideLineWeight() const { return getFlag(kUseOverrideLineWeight); }
  OdResult setUseOverrideLineWeight(OdUInt32 v) { return setFlagChecked(kUseOverrideLineWeight, v); }
  bool getUseOverrideFillColor() const { return getFlag(kUseOverrideFillColor); }
  OdResult setUseOverrideFillColor(OdUInt32 v) { return setFlagChecked(kUseOverrideFillColor, v); }
  bool getIsFrozen() const { return getFlag(kFrozen); }
  bool getIsPlotted() const { return getFlag(kPlotted); }
  // Displayed and not frozen.
  bool isVisible() const { return getIsDisplayed() && !getIsFrozen(); }
  // Element access 0 to 3 (1 locked); values other than 1, 2, 3 store 0.
  OdUInt32 getElementAccess() const { return (m_flags & kAccessMask) >> 12; }
  void setElementAccess(OdUInt32 access);

  // Transparency in the 32-bit form: method 2 (by alpha) in the top byte,
  // alpha (255 opaque) in the low byte.
  OdUInt32 getTransparency() const;
  void setTransparency(OdUInt32 value);
  bool hasTransparency() const { return m_hasTransparency != 0; }
  void setHasTransparency(bool on) { m_hasTransparency = on ? 1 : 0; }
  // Display priority, kept times 1000; set clamps to -500..500.
  OdInt32 getPriority() const { return m_priority / 1000; }
  void setPriority(OdInt32 priority);
  // Seconds since 1970-01-01 00:00; `clear` stores 0, a time before 1970
  // stores 0xFFFFFFFF.
  void setTimeStampSeconds(OdInt64 seconds, bool clear);

  // Material handles: handles of material table records, kept in the
  // element's internal material linkages (the element material as kind 0,
  // the override material as kind 1); 0 none.
  OdUInt64 getElementMaterialHandle() const { return m_elementMaterial; }
  void setElementMaterialHandle(OdUInt64 handle) { m_elementMaterial = handle; }
  OdUInt64 getOverrideMaterialHandle() const { return m_overrideMaterial; }
  void setOverrideMaterialHandle(OdUInt64 handle) { m_overrideMaterial = handle; }
  static constexpr int kElementMaterialKind = 0;
  static constexpr int kOverrideMaterialKind = 1;
  // Both handles into the element's internal material linkages; a handle
  // the linkage already holds leaves it as stored, 0 takes it away.
  void writeMaterialHandles(OdDgElement& element) const;

  // Material texts.
  OdString getOverrideMaterialName() const { return m_overrideMaterialName; }
  void setOverrideMaterialName(const OdString& s) { m_overrideMaterialName = s; }
  OdString getOverrideMaterialPalette() const { return m_overrideMaterialPalette; }
  void setOverrideMaterialPalette(const OdString& s) { m_overrideMaterialPalette = s; }
  OdString getElementMaterialName() const { return m_elementMaterialName; }
  void setElementMaterialName(const OdString& s) { m_elementMaterialName = s; }
  OdString getElementMaterialPalette() const { return m_elementMaterialPalette; }
  void setElementMaterialPalette(const OdString& s) { m_elementMaterialPalette = s; }

  // True colours (kept for levels of reference tables).
  bool getOverrideColorIsTrueColor() const { return m_overrideIsTrue != 0; }
  const OdDgCmColor& getOverrideTrueColor() const { return m_overrideTrue; }
  bool getElementColorIsTrueColor() const { return m_elementIsTrue != 0; }
  const OdDgCmColor& getElementTrueColor() const { return m_elementTrue; }
  void setOverrideTrueColor(const OdDgCmColor& c, bool on) { m_overrideTrue = c; m_overrideIsTrue = on ? 1 : 0; }
  void setElementTrueColor(const OdDgCmColor& c, bool on) { m_elementTrue = c; m_elementIsTrue = on ? 1 : 0; }

  // Material assignments: one material name per key (the colour index the
  // material applies to), in key order. Out-of-range indexes change
  // nothing; a get past the end answers key 0 and an empty name.
  OdUInt32 getMaterialAssignmentCount() const { return static_cast<OdUInt32>(m_assignments.size()); }
  std::pair<OdInt32, OdString> getMaterialAssignment(OdUInt32 index) const;
  void addMaterialAssignment(OdInt32 key, const OdString& name) { m_assignments[key] = name; }
  void setMaterialAssignment(OdUInt32 index, OdInt32 key, const OdString& name);
  void removeMaterialAssignment(OdUInt32 index);
  void removeMaterialAssignmentEntry(OdInt32 key, const OdString& name);

  bool getRunTimeSwitch2() const { return m_runTime2 != 0; }
  void setRunTimeSwitch2(bool on) { m_runTime2 = on ? 1 : 0; }
  bool getIsUsed() const { return m_used != 0; }
  void setIsUsed(bool on) { m_used = on ? 1 : 0; }

  // Colours as colour objects: the low 16 bits of the stored index read as
  // a signed DGN colour index (-1 by level, -2 by cell); other negative
  // values throw OdError(eInvalidInput). Setting stores the object's colour
  // index, so a by-level colour is stored as 256 and reads back as DGN
  // colour 256.
  OdDgCmColor getElementColor() const { return colorObject(m_elementColor); }
  void setElementColor(const OdDgCmColor& color) { m_elementColor = color.colorIndex(); }
  OdDgCmColor getOverrideColor() const { return colorObject(m_overrideColor); }
  void setOverrideColor(const OdDgCmColor& color) { m_overrideColor = color.colorIndex(); }

  // The level as a layer for drawing: `flags` with frozen (0x40000), off
  // (0x80000) and plottable (0x100000) set from the level, frozen and off
  // taken away again when the host shows every level
  // (`levelDisplayOption`) and the second run-time switch is set, and
  // 0x20000 for the default layer (entry id 0 or 64). Only reads the
  // level: drawing never changes a stored flag.
  OdUInt32 layerFlags(OdUInt32 flags, bool levelDisplayOption) const;

  // Text forms of the linkages. A true colour: "r g b" (the element form
  // pads each number to three places), then the quoted book and colour
  // names when there are any.
  static OdString formatTrueColor(const OdDgCmColor& color, bool padded);
  // False (colour unchanged) when the text does not start with three
  // integers.
  static bool parseTrueColor(const OdString& text, OdDgCmColor& color);
  // Material texts: "\"palette\" \"name\"", or a bare name.
  static OdString formatMaterial(const OdString& palette, const OdString& name);
  static void parseMaterial(const OdString& text, OdString& palette, OdString& name);

  // After reading and after writing: a colour whose extended form carries
  // it as its fallback byte becomes the whole extended value again.
  void fixUpColors();

private:
  static OdDgCmColor colorObject(OdUInt32 stored);

  OdUInt32 m_entryId = 0;
  OdUInt32 m_keptWord1 = 0xFFFFFFFFu;
  OdUInt16 m_keptWord2 = 2;
  OdUInt16 m_flags = 0x0260;
  OdUInt32 m_timeStamp = 0xFFFFFFFFu;
  OdUInt32 m_overrideStyle = 0;
  OdUInt32 m_overrideWeight = 0;
  OdUInt32 m_overrideColor = 0;
  OdUInt32 m_overrideColorExt = 0;
  OdUInt32 m_elementStyle = 0;
  OdUInt32 m_elementWeight = 0;
  OdUInt32 m_elementColor = 0;
  OdUInt32 m_elementColorExt = 0;
  double m_transparency = 0.0;
  OdInt32 m_priority = 0;
  OdUInt32 m_keptWord3 = 0;
  OdUInt32 m_number = 0;
  OdUInt64 m_trailer = 0;
  OdDgByteArray m_trailing;

  OdUInt64 m_overrideMaterial = 0;
  OdUInt64 m_elementMaterial = 0;
  OdString m_overrideMaterialPalette;
  OdString m_overrideMaterialName;
  OdString m_elementMaterialPalette;
  OdString m_elementMaterialName;
  OdUInt8 m_overrideIsTrue = 0;
  OdDgCmColor m_overrideTrue{OdDgCmColor::kByLevel};
  OdUInt8 m_elementIsTrue = 0;
  OdDgCmColor m_elementTrue{OdDgCmColor::kByLevel};
  OdUInt8 m_hasTransparency = 0;
  OdUInt8 m_runTime2 = 0;
  std::map<OdInt32, OdString> m_assignments;
  OdUInt8 m_used = 0;
};

// The level held by a table record element: its own data from the record
// bytes and its linkage texts. The level's name and description stay in
// the element's string linkages (keys 1 and 2). OdError(eEndOfFile) for a
// record whose level data is shorter than the fixed fields.
CDGLevel odDgReadLevel(const OdDgElement& element, bool referenceTable = false);

// Whether a level element may be erased: the default level (entry id 64)
// cannot (eCannotBeErasedByCaller); unerasing is always allowed.
OdResult odDgCheckLevelErase(const OdDgElement& level, bool erasing);
