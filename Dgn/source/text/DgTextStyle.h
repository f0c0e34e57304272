// Text styles: the record of one entry of a DGN text style table (element
// type 95, table level 3) and the values it hands to texts and text nodes.
//
// The record keeps its entry id, a second style id, its name and one
// 192-byte data block. The same block is the design file header's active
// text style, so the block reads and writes itself apart from the record.
//
// A style may name a parent style whose values it takes for every property
// whose override bit is clear. Resolving that chain never changes a stored
// record: the effective values are computed into a copy, and a chain that
// comes back to a style already on it ends at that style's own values
// instead of running forever.
#pragma once

#include <functional>
#include <vector>

#include "OdByteReader.h"
#include "OdGeMatrix3d.h"
#include "OdResult.h"
#include "OdString.h"

// The 192-byte block. Its members follow the stored order; offsets from the
// start of the block are given for each.
struct OdDgTextStyleData
{
  static constexpr std::size_t kSize = 192;

  // Bits of `flags`.
  enum Flag : OdUInt32
  {
    kUnderline = 1u << 0,
    kOverline = 1u << 1,
    kItalics = 1u << 2,
    kBold = 1u << 3,
    kSuperscript = 1u << 4,
    kSubscript = 1u << 5,
    kBackground = 1u << 6,
    kOverlineStyle = 1u << 7,
    kUnderlineStyle = 1u << 8,
    kFixedWidthSpacing = 1u << 9,
    kFlag10 = 1u << 10,
    kColor = 1u << 11,
    kFactorSpacing = 1u << 12,
    kFullJustification = 1u << 13,
    kLineSpacingTypeMask = 3u << 14,
    kFlag16 = 1u << 16
  };
  // Bits of `textDirection`.
  enum Direction : OdUInt16
  {
    kVertical = 4,
    kUpsideDown = 16,
    kBackwards = 32
  };

  OdUInt32 fontEntryId = 0;             // 0x00
  OdUInt32 bigFontEntryId = 0;          // 0x04
  double width = 0.0;                   // 0x08
  double height = 0.0;                  // 0x10
  double slant = 0.0;                   // 0x18, radians
  double lineSpacing = 0.0;             // 0x20
  double characterSpacing = 0.0;        // 0x28, a factor under kFactorSpacing
  double underlineOffset = 0.0;         // 0x30
  double overlineOffset = 0.0;          // 0x38
  double unnamedDouble1 = 0.0;          // 0x40, kept as stored
  double textOffsetX = 0.0;             // 0x48
  double textOffsetY = 0.0;             // 0x50
  OdUInt16 justification = 0;           // 0x58
  OdUInt16 shortValue2 = 0;             // 0x5A
  OdUInt16 shortValue3 = 0;             // 0x5C, handed to text nodes
  OdUInt16 textDirection = 0;           // 0x5E
  OdUInt32 backgroundLineStyle = 0;     // 0x60
  OdUInt32 backgroundWeight = 1;        // 0x64
  OdUInt32 backgroundColor = 0;         // 0x68
  OdUInt32 backgroundFillColor = 0;     // 0x6C
  double backgroundBorderX = 0.0;       // 0x70
  double backgroundBorderY = 0.0;       // 0x78
  OdUInt32 underlineLineStyle = 0;      // 0x80
  OdUInt32 underlineWeight = 1;         // 0x84
  OdUInt32 underlineColor = 0;          // 0x88
  OdUInt32 overlineLineStyle = 0;       // 0x8C
  OdUInt32 overlineWeight = 1;          // 0x90
  OdUInt32 overlineColor = 0;           // 0x94
  OdUInt32 parentEntryId = 0;           // 0x98, 0: none
  OdUInt32 flags = 0;                   // 0x9C
  OdUInt64 overrideFlags = 0;           // 0xA0, bit k: property k is the style's own
  OdUInt32 textColor = 0;               // 0xA8, under kColor
  OdUInt32 unnamedWords[3] = {0, 0, 0}; // 0xAC, kept as stored
  double unnamedDouble2 = 0.0;          // 0xB8, kept as stored

  bool hasFlag(OdUInt32 bit) const { return (flags & bit) != 0; }
  void setFlag(OdUInt32 bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
  OdUInt32 lineSpacingType() const { return (flags >> 14) & 3u; }
  bool isOverridden(unsigned property) const { return property < 64 && ((overrideFlags >> property) & 1u) != 0; }

  // Throws OdError(eEndOfFile) when fewer than kSize bytes remain.
  void readTextStyleData(OdByteReader& in);
  void writeTextStyleData(std::vector<OdUInt8>& out) const;

  bool operator==(const OdDgTextStyleData& other) const;
  bool operator!=(const OdDgTextStyleData& other) const { return !(*this == other); }
};

class CDGTextStyle;
// Finds the style of an entry id among the styles of one table; null when
// there is none.
typedef std::function<const CDGTextStyle*(OdUInt32 entryId)> OdDgTextStyleLookup;

class CDGTextStyle
{
public:
  CDGTextStyle() = default;

  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdUInt32 getEntryId() const { return m_entryId; }
  void setEntryId(OdUInt32 id) { m_entryId = id; }
  OdUInt32 getLinkedStyleEntryId() const { return m_linkedStyle; }
  void setLinkedStyleEntryId(OdUInt32 id) { m_linkedStyle = id; }

  const OdDgTextStyleData& data() const { return m_data; }
  void setData(const OdDgTextStyleData& data) { m_data = data; }

  // Plain values; the colour setters refuse 256 and more (eInvalidInput,
  // nothing stored); the fill colour and text direction are stored with
  // eNotImplementedYet, as callers of this table expect. The overline
  // offset and weight mark the overline's own symbology (flag bit 7), the
  // underline line style, weight and colour the underline's (flag bit 8).
  OdResult setJustification(OdUInt16 value);
  OdResult setShortValue2(OdUInt16 value);
  OdResult setShortValue3(OdUInt16 value);
  OdResult setTextDirection(OdUInt16 value);
  OdResult setTextOffset(double x, double y);
  OdResult setLineSpacing(double value);
  OdResult setFontEntryId(OdUInt32 value);
  void setBigFontEntryId(OdUInt32 value) { m_data.bigFontEntryId = value; }
  OdResult setCharacterSpacing(double value);
  OdResult setParentEntryId(OdUInt32 value);
  OdResult setSlant(double value);
  OdResult setWidth(double value);
  OdResult setHeight(double value);
  OdResult setBackgroundBorder(double x, double y);
  OdResult setBackgroundFillColor(OdUInt32 color);
  OdResult setBackgroundColor(OdUInt32 color);
  OdResult setBackgroundLineStyle(OdUInt32 style);
  OdResult setBackgroundWeight(OdUInt32 weight);
  OdResult setOverlineColor(OdUInt32 color);
  OdResult setOverlineLineStyle(OdUInt32 style);
  OdResult setOverlineWeight(OdUInt32 weight);
  OdResult setOverlineOffset(double value);
  OdResult setUnderlineColor(OdUInt32 color);
  OdResult setUnderlineLineStyle(OdUInt32 style);
  OdResult setUnderlineWeight(OdUInt32 weight);
  OdResult setUnderlineOffset(double value);
  void setTextColor(OdUInt32 color) { m_data.textColor = color; }
  void setFlags(OdUInt32 flags) { m_data.flags = flags; }
  void setOverrideFlags(OdUInt64 flags) { m_data.overrideFlags = flags; }

  // The record's own fields from the bytes after the element header up to
  // where its attributes start: entry id, second style id, the block, a
  // 16-bit name length and the name (8-bit text, or 16-bit text behind
  // 0xFF 0xFE / 0xFF 0xFD). A name longer than the bytes left takes what is
  // left; what follows the name is ignored. False, and the record unchanged,
  // when the fixed part does not fit.
  bool readFields(const OdUInt8* bytes, std::size_t size);
  // Appends the same fields and zero bytes up to the next multiple of 8 of
  // `position` (the byte position of the fields in their element); a name
  // unchanged since it was read goes back with the bytes that followed it. Names of
  // single-byte characters go as 8-bit text; a name with other characters
  // goes as 16-bit text behind 0xFF 0xFE, with its length in bytes, so that
  // it reads back whole. eInvalidInput (nothing appended) for a name whose
  // stored form would not fit the 16-bit length.
  OdResult writeFields(std::vector<OdUInt8>& out, std::size_t position = 0) const;

  // Lengths by a unit factor: sizes, offsets and border; the line spacing
  // unless its type is 3 (a plain number), the character spacing unless it
  // is a factor.
  void applyUnitScale(double factor);
  // Lengths along x by the length of the matrix's x axis, along y by that
  // of its y axis, with the same exceptions.
  void transformBy(const OdGeMatrix3d& matrix);

  // What the style hands on with its parents taken into account: for each
  // property whose override bit is clear, the parent's (itself resolved)
  // value. A parent id that names no style leaves the values as they are.
  // A chain of parents that comes back to a style already on it ends
  // there: that style hands on its own values (a style naming itself
  // keeps its own).
  OdResult getResolvedData(const OdDgTextStyleLookup& lookup, OdDgTextStyleData& out) const;

  // The temporary form callers of the stored record use: keep the values,
  // take in the parent's, read, then give the kept values back. restoreData
  // does nothing without a kept copy.
  void saveData();
  void restoreData();
  bool hasSavedData() const { return m_dataSaved; }
  // Takes in the parent's values as getResolvedData computes them (with
  // the same result); the record's own values change until restoreData.
  OdResult resolveParent(const OdDgTextStyleLookup& lookup);

  // The ids the style refers to, for copying between databases.
  enum class Reference
  {
    kTextStyle,
    kFont,
    kLineStyle,
    kColor
  };
  void collectReferences(const std::function<void(Reference, OdUInt32)>& report) const;
  void translateReferences(const std::function<OdUInt32(Reference, OdUInt32)>& map);

private:
  OdUInt32 m_entryId = 0;
  OdUInt32 m_linkedStyle = 0;
  OdDgTextStyleData m_data;
  OdString m_name;
  // The name as it was stored, written back while the name is unchanged
  // so that an untouched record keeps its bytes.
  std::vector<OdUInt8> m_storedName;
  // What followed the stored name, written back with it.
  std::vector<OdUInt8> m_storedTail;
  OdDgTextStyleData m_saved;
  bool m_dataSaved = false;
};

// Copies the parent's values into `child` for every property whose override
// bit (in `child`) is clear, as resolution does for one step.
void odDgMergeTextStyleParent(const OdDgTextStyleData& parent, OdDgTextStyleData& child);
