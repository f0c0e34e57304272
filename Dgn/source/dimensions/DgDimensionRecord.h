// The record of a dimension element (type 33) in the state it has before a
// file or a program fills it. Every dimension kind starts from it; the kind
// then stamps its code and its default template.
//
// The fixed part keeps the order and widths of its stored form (the whole
// block starts zeroed); the rest lives in memory only. Points, options and
// cached linkage objects are held by reference; a new record holds none.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "dimensions/DgDimOptions.h"
#include "OdGeMatrix3d.h"
#include "OdPlatformTypes.h"
#include "OdResult.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "record/DgDimensionFields.h"

#include "dimensions/DgDimensionInfoLinkage.h"
#include "dimensions/DgDimensionPoint.h"
#include "dimensions/DgDimensionStyleLinkages.h"
#include "dimensions/DgDimensionTextItem.h"

class OdDgFiler;
class OdDgElement;
class OdDgDatabase;
class OdDgTextStyleTableRecord;
class OdDgAttributeLinkage;

// An option block of a type code without an option class: its code and
// payload, written back as read.
class OdDgDimOptionProxyImpl
{
public:
  OdDgDimOptionProxyImpl(OdUInt8 typeCode = 0, std::vector<OdUInt8> payload = {})
    : m_typeCode(typeCode), m_rawData(std::move(payload))
  {
  }
  OdUInt8 typeCode() const { return m_typeCode; }
  const std::vector<OdUInt8>& rawData() const { return m_rawData; }
  // Reads ((blockSize + 255) mod 256) * 2 payload bytes: a size of 1 holds
  // none, a size of 0 stands for 256 words.
  void readData(OdDgFiler* filer, OdUInt8 blockSize);
  // Header (size in words, the header included, and code), then the payload.
  void writeData(OdDgFiler* filer) const;
  bool operator==(const OdDgDimOptionProxyImpl& o) const
  {
    return m_typeCode == o.m_typeCode && m_rawData == o.m_rawData;
  }

private:
  OdUInt8 m_typeCode;
  std::vector<OdUInt8> m_rawData;
};

// The fixed part, field by field as stored (their codec is the record floor's).
typedef OdDgDimensionFixedFields EDimensionFixedPart;

class EDimension
{
public:
  // The option kinds a record keeps an object for: codes 1 to 4 and 7 to 18.
  static constexpr std::size_t kKnownOptionKinds = 16;
  static constexpr OdUInt8 kCurrentVersion = 11;

  // Fixed part zero but for scale factor 1.0 and version 11; identity
  // rotations beside it; no points, options or cached objects.
  EDimension();
  virtual ~EDimension() = default;
  // A copy holds points, raw options and cached linkage objects of its
  // own; option objects are shared with the original.
  EDimension(const EDimension& other);
  EDimension& operator=(const EDimension& other);
  // A copy of the same record class.
  virtual std::unique_ptr<EDimension> clone() const { return std::unique_ptr<EDimension>(new EDimension(*this)); }

  const EDimensionFixedPart& fixedPart() const { return m_fixed; }

  double getScaleFactor() const { return m_fixed.scaleFactor; }
  // eOk and the scale stored for a positive, finite value (the proxy cell
  // no longer matches); eInvalidInput, nothing changed, for zero, a
  // negative value, an infinity or NaN.
  OdResult setScaleFactor(double scale);

  // --- Properties of the fixed part ---------------------------------------
  // Setters store the value and clear `isProxyCellValid` (the aux byte, the
  // suppression and the version leave it); a refused value changes nothing
  // and gives eInvalidInput. A single-bit setter sets its bit for exactly 1
  // and clears it for any other value.
  OdUInt8 getPointsCount() const { return m_fixed.pointCount; }
  // A setting kept in 0 to 7; above 7 is refused.
  OdUInt8 getAuxByte() const { return m_fixed.auxByte; }
  OdResult setAuxByte(OdUInt32 value);
  // The dimension's own symbology, apart from the element header's.
  OdUInt32 getLineStyle() const { return m_fixed.lineStyle; }
  OdResult setLineStyle(OdUInt32 style);
  // -2, -1 and 0 to 31 are taken.
  OdInt32 getLineWeight() const { return static_cast<OdInt32>(m_fixed.lineWeight); }
  OdResult setLineWeight(OdInt32 weight);
  OdUInt32 getColor() const { return m_fixed.color; }
  OdResult setColor(OdUInt32 color);
  // The text sizes, font, colour and weight; the colour and the weight are
  // meaningful while bits 0 and 1 of the text flags say they are given,
  // and their setters set those bits.
  double getTextWidth() const { return m_fixed.textWidth; }
  OdResult setTextWidth(double width);
  double getTextHeight() const { return m_fixed.textHeight; }
  OdResult setTextHeight(double height);
  OdUInt32 getTextFontEntryId() const { return m_fixed.textFontEntryId; }
  void setTextFontEntryId(OdUInt32 font);
  // The font of a font table record, by its number: OdError(eNotThatKindOfClass)
  // when the id does not open to a font table record.
  void setTextFont(const OdDgElementId& fontRecord);
  OdUInt32 getTextColor() const { return m_fixed.textColor; }
  OdResult setTextColor(OdUInt32 color);
  // Above 31 is refused.
  OdUInt32 getTextWeight() const { return m_fixed.textWeight; }
  OdResult setTextWeight(OdUInt32 weight);
  OdUInt32 getTextFlags() const { return m_fixed.textFlags; }
  void setTextFlags(OdUInt32 flags) { m_fixed.textFlags = flags; }
  // Accuracy codes: 0-6, 8, 16, 32, 64-71, 128-130, 132, 136, 144, 160,
  // 192; nothing above 255.
  static bool isValidAccuracy(OdUInt32 code);
  OdUInt8 getPrimaryAccuracy() const { return static_cast<OdUInt8>(m_fixed.accuracy >> 8); }
  OdResult setPrimaryAccuracy(OdUInt32 code);
  OdUInt8 getSecondaryAccuracy() const { return static_cast<OdUInt8>(m_fixed.accuracy & 0xFFu); }
  OdResult setSecondaryAccuracy(OdUInt32 code);
  // The text format word, whole and by the fields the record addresses:
  // bit 0, the code of bits 2-4 (0, 2, 3, 5 or 7) and bit 8.
  OdUInt32 getTextFormatFlags() const { return m_fixed.textFormatFlags; }
  OdResult setTextFormatFlags(OdUInt32 flags);
  OdUInt32 getTextFormatFlag0() const { return m_fixed.textFormatFlags & 1u; }
  void setTextFormatFlag0(OdUInt32 value) { setTextFormatBit(0, value); }
  OdUInt32 getTextFormatCode2() const { return (m_fixed.textFormatFlags >> 2) & 7u; }
  OdResult setTextFormatCode2(OdUInt32 code);
  OdUInt32 getTextFormatFlag8() const { return (m_fixed.textFormatFlags >> 8) & 1u; }
  void setTextFormatFlag8(OdUInt32 value) { setTextFormatBit(8, value); }
  // The nine geometry distances, 1 to 9 (elements 0 to 8 of the stored
  // array); OdError(eInvalidIndex) for another number.
  double getGeometryDistance(int number) const;
  OdResult setGeometryDistance(int number, double distance);
#define DG_DIM_GEOMETRY_DISTANCE(N)                                                                                  \
  double getGeometryDistance##N() const { return getGeometryDistance(N); }                                          \
  OdResult setGeometryDistance##N(double distance) { return setGeometryDistance(N, distance); }
  DG_DIM_GEOMETRY_DISTANCE(1)
  DG_DIM_GEOMETRY_DISTANCE(2)
  DG_DIM_GEOMETRY_DISTANCE(3)
  DG_DIM_GEOMETRY_DISTANCE(4)
  DG_DIM_GEOMETRY_DISTANCE(5)
  DG_DIM_GEOMETRY_DISTANCE(6)
  DG_DIM_GEOMETRY_DISTANCE(7)
  DG_DIM_GEOMETRY_DISTANCE(8)
  DG_DIM_GEOMETRY_DISTANCE(9)
#undef DG_DIM_GEOMETRY_DISTANCE
  // Fields of the dimension flag word: bits 1, 2, 3, 4, 6 and 18; the code
  // of bits 9-10 (0, 1 or 3), of bits 12-13 and of bits 21-22 (0 to 3); the
  // arrowhead of bits 14-15 (0 open, 1 closed, 2 filled), set by a mask
  // whose bit 0 gives 1, else bit 1 gives 2, else 0.
#define DG_DIM_FLAG_BIT(N)                                                                                           \
  OdUInt32 getDimFlag##N() const { return (m_fixed.dimFlags >> N) & 1u; }                                           \
  void setDimFlag##N(OdUInt32 value) { setDimFlagBit(N, value); }
  DG_DIM_FLAG_BIT(1)
  DG_DIM_FLAG_BIT(2)
  DG_DIM_FLAG_BIT(3)
  DG_DIM_FLAG_BIT(4)
  DG_DIM_FLAG_BIT(6)
  DG_DIM_FLAG_BIT(18)
#undef DG_DIM_FLAG_BIT
  OdUInt32 getDimCode9() const { return (m_fixed.dimFlags >> 9) & 3u; }
  OdResult setDimCode9(OdUInt32 code);
  OdUInt32 getDimCode12() const { return (m_fixed.dimFlags >> 12) & 3u; }
  OdResult setDimCode12(OdUInt32 code);
  OdUInt32 getDimCode14() const { return (m_fixed.dimFlags >> 14) & 3u; }
  OdResult setDimCode14(OdUInt32 mask);
  OdUInt32 getDimCode21() const { return (m_fixed.dimFlags >> 21) & 3u; }
  OdResult setDimCode21(OdUInt32 code);
  // The working rotations by value.
  std::array<double, 4> getRotationQuaternion() const { return m_rotationQuaternion; }
  OdGeMatrix3d getRotationMatrix() const { return m_rotationMatrix; }
  // A value the record holds no place for: always 0, and setting it does
  // nothing.
  OdUInt32 getReservedValue() const { return 0; }
  void setReservedValue(OdUInt32) {}
  // Non-zero: the dimension draws nothing and has no extents.
  bool isSuppressed() const { return m_fixed.suppressed != 0; }
  void setSuppressed(bool on) { m_fixed.suppressed = on ? 1u : 0u; }

  OdUInt8 getVersion() const { return m_fixed.version; }
  OdUInt8 getDimensionType() const { return m_fixed.dimensionType; }
  // Kind codes 0 to 19 and 50 to 53; another code is refused with
  // eInvalidInput and nothing changes. The template stays as it was.
  OdResult setDimensionType(OdUInt32 code);
  // The template word the record starts with: here the common defaults
  // only (codes without a kind record of their own); each kind record
  // adds its kind's, and an ordinate record also gets its info linkage,
  // its value 0 and both ordinate switches off.
  virtual void setDefaultTemplate();
  // The same defaults as the kind of `code` starts with.
  void setDefaultTemplateOfKind(OdUInt32 code);
  OdUInt32 getTemplateFlags() const { return m_fixed.templateFlags; }
  void setTemplateFlags(OdUInt32 flags) { m_fixed.templateFlags = flags; }
  // The template word's fields by name (DgDimensionTemplateFields.def).
  // Setters that store clear the proxy cell's validity; flag setters set
  // for any non-zero low byte. The codes at bits 12-14 and 16-18 empty the
  // measured texts before they store.
#define DG_DIM_TEMPLATE_CODE(Name, bit, width, top)                                                                   \
  OdUInt32 getTemplate##Name() const { return templateField(bit, width, top); }                                     \
  void setTemplate##Name(OdUInt32 value) { setTemplateField(bit, width, top, value); }
#define DG_DIM_TEMPLATE_FLAG(Name, bit)                                                                               \
  bool getTemplate##Name() const { return ((m_fixed.templateFlags >> (bit)) & 1u) != 0; }                           \
  void setTemplate##Name(OdUInt32 on) { setTemplateField(bit, 1, 1, (on & 0xFFu) != 0 ? 1u : 0u); }
#include "dimensions/DgDimensionTemplateFields.def"
  // Bits 0-2 as the radius and diameter kinds read them, a code 0 to 3:
  // 0 while bit 2 is set. Larger values are ignored.
  OdUInt32 getTemplateCode0Low() const { return (m_fixed.templateFlags & 4u) ? 0u : (m_fixed.templateFlags & 7u); }
  void setTemplateCode0Low(OdUInt32 value) { setTemplateField(0, 3, 3, value); }
  // Bits 24-25: any value, its low two bits stored.
  OdUInt32 getTemplateCode24() const { return (m_fixed.templateFlags >> 24) & 3u; }
  void setTemplateCode24(OdUInt32 value) { setTemplateField(24, 2, 3, value & 3u); }

  // The stored size of the fixed part.
  static constexpr std::size_t kFixedPartSize = OdDgDimensionFields::kFixedSize;
  // Takes the fixed part from its stored form (little-endian; a double
  // whose exponent bits are all zeros or all ones reads 0.0). False, and
  // nothing changed, when fewer than kFixedPartSize bytes are given.
  bool readFixedPart(const OdUInt8* bytes, std::size_t size);

  OdUInt8 getPointCount() const { return m_fixed.pointCount; }
  OdUInt8 getOptionCount() const { return m_fixed.optionCount; }
  const std::vector<std::shared_ptr<CDGDimensionPoint>>& points() const { return m_points; }
  const std::vector<std::shared_ptr<OdDgDimOptionProxyImpl>>& proxyOptions() const { return m_proxyOptions; }
  // The option objects held, of the known kinds.
  std::size_t knownOptionsHeld() const;

  // The record's own part from the filer: fixed part, points, option
  // blocks, the texts of the points, the undo flag byte of an undo filer
  // and the padding to an even length. `threeD` says how the stored
  // rotation is read. What the filer throws while the fixed part, the
  // points or the options are read passes on; a point whose texts cannot
  // be read loses its texts and reading goes on.
  void readFields(OdDgFiler* filer, bool threeD);
  // Writes the record's own part; the counts and the version are made to
  // match what is written first (see prepareForWrite). OdError(eInvalidInput)
  // when the texts need offsets beyond what the points can hold.
  void writeFields(OdDgFiler* filer, bool threeD);
  // Raises a version of 5 or below to 11, recounts points and options and
  // derives the stored rotation from the working one.
  void prepareForWrite(bool threeD);
  // The same over plain bytes (the own part, starting at the fixed part).
  // eOk, or the error the read met (eEndOfFile for a record cut short);
  // the record is unchanged on failure.
  OdResult readFromBytes(const OdUInt8* bytes, std::size_t size, bool threeD);
  std::vector<OdUInt8> toBytes(bool threeD);

  // The option of a known code (1 to 4, 7 to 18), or null.
  OdSmartPtr<OdDgDimOption> getOption(int type) const;
  // Stores an option under its code, replacing one held; a null option
  // does nothing. A code without an option class is refused with
  // eInvalidInput.
  OdResult setOption(OdDgDimOption* option);
  // Drops the option of a code; whether one was held.
  bool removeOption(int type);
  void addProxyOption(const OdDgDimOptionProxyImpl& option);

  // Up to 255 points; 256 and more give eInvalidInput and change nothing.
  OdResult setPointCount(std::size_t count);
  // No points left: the list and its count are emptied.
  void clearPoints();
  // eInvalidInput at 255 points.
  OdResult appendPoint(const CDGDimensionPoint& point = CDGDimensionPoint());
  // The point at an index, for change; OdError(eInvalidIndex) outside.
  CDGDimensionPoint& point(std::size_t index);
  // Shares the point at an index: `out` is emptied first; eInvalidIndex at
  // or past the point count, eInvalidInput for an empty slot, else eOk.
  OdResult getPoint(std::size_t index, std::shared_ptr<CDGDimensionPoint>& out) const;
  // Removes the point at an index with the text items of its segment; the
  // later points move down. False, nothing changed, past the points.
  bool removePoint(std::size_t index);

  void setVersion(OdUInt8 version) { m_fixed.version = version; }
  OdUInt32 getDimFlags() const { return m_fixed.dimFlags; }
  // The whole flag word, as given (its top bit as files store it). Like
  // the other plain accessors it leaves the proxy cell's validity alone.
  void setDimFlags(OdUInt32 flags) { m_fixed.dimFlags = flags; }
  // The stored word beside the point count, as plain as the flag words:
  // angular kinds keep their switches in it.
  OdInt16 getAuxShort() const { return m_fixed.auxShort; }
  void setAuxShort(OdInt16 word) { m_fixed.auxShort = word; }
  // Bit 10 of the text flags; the setter changes that bit alone.
  bool getTextFlag10() const { return ((m_fixed.textFlags >> 10) & 1u) != 0; }
  void setTextFlag10(bool on) { m_fixed.textFlags = on ? (m_fixed.textFlags | 0x400u) : (m_fixed.textFlags & ~0x400u); }
  void setRotationQuaternion(const std::array<double, 4>& q) { m_rotationQuaternion = q; m_proxyCellValid = false; }
  void setRotationMatrix(const OdGeMatrix3d& m) { m_rotationMatrix = m; m_proxyCellValid = false; }
  // The fixed part as a whole, for tools that edit stored fields.
  EDimensionFixedPart& fixedPartForChange() { m_proxyCellValid = false; return m_fixed; }
  // Multiplies the sizes that follow the annotation scale: text size,
  // geometry distances and the points' offsets.
  void scaleSizes(double factor);

  // The proxy cell check sum over a whole dimension element as stored
  // (`length` bytes, the last `linkageLength` of them its linkages): the
  // fixed part and points, the option blocks but the proxy cell's, the
  // text area and padding, the linkages but the proxy cell dependency.
  // True when the element has both a proxy cell block and a proxy cell
  // dependency; `sum` is set in every case (0 when the element is too short
  // for its fixed part and points). Blocks and linkages that would reach
  // past their area end the walk there: the sum never reads past the
  // element.
  static bool computeProxyCellChecksum(const OdUInt8* bytes, std::size_t length, std::size_t linkageLength,
                                       OdUInt16& sum);
  // With a proxy cell option, whether the proxy cell still matches: set
  // exactly when the option's check word equals `checksum`. Without the
  // option nothing changes.
  void checkProxyCellChecksum(OdUInt16 checksum);
  // Writes `checksum` over the check word of the first proxy cell block in
  // a dimension element's stored bytes (`linkageLength` of them at the end
  // are linkages). False, nothing written, without such a block.
  static bool patchProxyCellChecksum(OdUInt8* bytes, std::size_t length, std::size_t linkageLength,
                                     OdUInt16 checksum);

  // Rotation of a 3D dimension (w, x, y, z) and of a 2D one.
  const std::array<double, 4>& rotationQuaternion() const { return m_rotationQuaternion; }
  const OdGeMatrix3d& rotationMatrix() const { return m_rotationMatrix; }

  // Whether the proxy cell still matches the dimension's data; the setters
  // of the record clear it.
  bool isProxyCellValid() const { return m_proxyCellValid; }
  void setProxyCellValid(bool on) { m_proxyCellValid = on; }

  // The working state of drawing and exploding, with its defaults.
  OdUInt8 workingMode() const { return m_workingMode; }
  OdUInt8 workingFlag1() const { return m_workingFlag1; }
  OdUInt8 workingFlag2() const { return m_workingFlag2; }
  // The changed flags of the info linkage, the overall linkage, the text
  // items and the text style data, in that order.
  bool linkageFlag(int i) const
  {
    return i == 0   ? m_infoLinkageChanged
           : i == 1 ? m_overallLinkageChanged
           : i == 2 ? m_textItemsChanged
                    : i == 3 && m_textStyleChanged;
  }

  // --- Linkage caches -----------------------------------------------------
  // The dimension linkages (id 0x56DE) of the element are cached here: the
  // first info (sub-type 6) and overall (sub-type 0) linkage as working
  // objects, and the text items (sub-type 5) grouped by the segment index
  // each carries in its item word. The objects come into being only when
  // the element has such a linkage or a setter needs a value that differs
  // from what an absent linkage means.
  //
  // Rebuilds the caches from the element's linkage objects, in their order
  // (other linkages, and dimension linkages whose data did not read as
  // their kind, are passed over and stay in the element as they are).
  // Afterwards nothing counts as changed, so that a dimension nobody edits
  // writes back none of them.
  // The text style built from the text style data is bound to `database`
  // (the element's).
  void loadLinkageCaches(const std::vector<OdSmartPtr<OdDgAttributeLinkage>>& linkages,
                         OdDgDatabase* database = nullptr);
  // The loads it runs, in this order, each over all the linkages: the info
  // linkage and the overall linkage (the first of each that reads as its
  // kind), the text items (all, in their order), the text style data (the
  // first) with the style built from it for `database`.
  typedef std::vector<OdSmartPtr<OdDgAttributeLinkage>> Linkages;
  void loadInfoLinkage(const Linkages& linkages);
  void loadOverallLinkage(const Linkages& linkages);
  void loadTextItems(const Linkages& linkages);
  void loadTextStyle(const Linkages& linkages, OdDgDatabase* database);
  // Takes copies of another record's caches and their changed flags.
  void copyCachesFrom(const EDimension& other);
  // New empty linkage objects, made through their run-time classes:
  // OdError(eNotInitializedYet) while the class is not registered.
  static OdSmartPtr<OdDgDimensionInfoLinkageImpl> createInfoLinkage();
  static OdSmartPtr<OdDgDimensionOverallLinkageImpl> createOverallLinkage();
  static OdSmartPtr<OdDgDimensionTextItemLinkageImpl> createTextItemLinkage();
  // A copy of the cached info linkage; without one a new empty object when
  // `create` is set, else null.
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> getInfoLinkage(bool create) const;
  // Null drops the cached linkage; otherwise the cached object (made empty
  // when absent) takes the given one's values. Either way the info linkage
  // is to be written back.
  void setInfoLinkage(const OdDgDimensionInfoLinkageImpl* linkage);
  bool hasInfoLinkage() const { return !m_infoLinkage.isNull(); }
  OdSmartPtr<OdDgDimensionOverallLinkageImpl> getOverallLinkage(bool create) const;
  void setOverallLinkage(const OdDgDimensionOverallLinkageImpl* linkage);
  bool hasOverallLinkage() const { return !m_overallLinkage.isNull(); }

  // Values kept in the overall linkage: the extension-line angle (value 3,
  // pi/2 while absent), the annotation scale (value 4 while bit 4 is set,
  // else 1.0) and the annotative switch (bit 4).
  double getExtensionLineAngle() const;
  void setExtensionLineAngle(double angle);
  double getOverallAnnotationScale() const;
  // Stores the scale and keeps bit 4 as it was.
  void setAnnotationScaleValue(double scale);
  bool isOverallAnnotative() const;
  // False on a dimension without an overall linkage makes none.
  void setOverallAnnotative(bool on);
  // The scale of a cell prefix symbol (else of a cell suffix symbol) goes
  // into the overall linkage's value 1 before the linkage is written: made
  // and marked changed only where the linkage lacks it or holds another
  // value. Options that are not symbol options, or not cells, and a scale
  // within 1e-10 of zero change nothing.
  void takeSymbolCellScale(const OdDgDimOption* prefix, const OdDgDimOption* suffix);

  // Flags of the info linkage: word A (5) bits 1, 9-14, word B (10) bits
  // 15 and 18, word C (19) bits 3-5, 7 and 8. False without the linkage;
  // setting false on a dimension without one makes none. Another word or
  // bit answers false and changes nothing.
  bool getInfoFlag(int word, int bit) const;
  void setInfoFlag(int word, int bit, bool on);
  // The linkage's numbered flags that have no stored place (InfoFlag4 to
  // 13, the use-minimum-leader flag 3): `fallback` while the linkage or the
  // flag is absent. Setting the fallback on a dimension without a linkage
  // makes none.
  static constexpr int kUseMinLeaderFlag = 3;
  bool getNumberedInfoFlag(int number, bool fallback) const;
  void setNumberedInfoFlag(int number, bool on, bool fallback);
  // Info values with their defaults while absent: value 1 (1.0; set only
  // above 0 and away from 1.0), value 5 (1.0; set only above 0), value 6
  // (0.0; set only above 0). They are the linkage's doubles 6, 18 and 14
  // respectively.
  double getInfoValue1() const;
  void setInfoValue1(double v);
  // The 3-bit code of word C (bits 0-2; 0 while word C is absent). A code
  // equal to the current one changes nothing; another is stored, the
  // linkage made when absent.
  OdUInt32 getInfoCode3() const;
  void setInfoCode3(OdUInt32 code);
  // Where the text sits against the dimension line, 0 to 3: a code 2 or 3
  // of word B (bits 20-21) when the linkage has it, else bit 9 of the flag
  // word (set: 0, clear: 1). Setting keeps bit 10 of the flag word and
  // sets bit 9 for mode 0 only; only modes 2 and 3 make the linkage, and
  // without one any mode other than 1 to 3 counts as 0.
  OdUInt32 getInfoCodeB20() const;
  void setInfoCodeB20(OdUInt32 mode);
  OdUInt32 getExtendedMode() const { return getInfoCodeB20(); }
  void setExtendedMode(OdUInt32 mode) { setInfoCodeB20(mode); }
  // The two 16-bit values (0 and 1 of the linkage): false, `value` left
  // as it was, while absent. A setter always stores, making the linkage.
  bool getInfoShort(int which, OdInt32& value) const;
  void setInfoShort(int which, OdInt32 value);
  double getInfoValue5() const;
  void setInfoValue5(double v);
  double getInfoValue6() const;
  void setInfoValue6(double v);
  // The flags by name (DgDimensionInfoBits.def).
#define DG_DIM_INFO_BIT(name, word, bit)                                                                              \
  bool getInfoFlag##name() const { return getInfoFlag(word, bit); }                                                  \
  void setInfoFlag##name(bool on) { setInfoFlag(word, bit, on); }
#include "dimensions/DgDimensionInfoBits.def"
  // The text-offset flag (word C bit 8): an offset text leaves the
  // dimension line where the points put it. False without the linkage.
  bool getOffsetFitValue() const { return getInfoFlagC8(); }
  void setOffsetFitValue(bool on) { setInfoFlagC8(on); }
  // Two settings the drawing reads beyond the stored form: the shift of
  // centred text along its y direction, as a fraction of the text height
  // (0 while absent), and the elbow length of an offset text's leader in
  // storage units (absent: the drawing takes the minimum leader). No
  // description places them in the file, so they live with the info
  // linkage object (its unplaced values), copy with it, and are never
  // written: a dimension read from a file has neither. Setters make the
  // linkage only for a value other than the absent one, refuse values that
  // are not finite (and negative elbow lengths) and clear the proxy cell's
  // validity when they store.
  double getCentredTextShift() const;
  void setCentredTextShift(double factor);
  bool hasElbowLength() const;
  double getStoredElbowLength() const;
  // The stored elbow length in the working units of the root model of
  // `owner`, the element whose record this is (storage units / 1e10 when
  // it belongs to no model); 0 while the record has none.
  double getElbowLength(const OdDgElement& owner) const;
  void setStoredElbowLength(double length);
  void clearElbowLength();
  // The 8-state code of word A (0 while absent); 0 to 7 are stored, 0
  // making the linkage too, larger values are ignored.
  OdUInt32 getInfoCode8() const;
  void setInfoCode8(OdUInt32 code);
  // The code of word B bits 0-2 (1 while absent; 0 to 5 taken) and of
  // bits 3-4 (2 while absent; 0 and 1 taken). Larger values are ignored.
  OdUInt32 getInfoCodeB0() const;
  void setInfoCodeB0(OdUInt32 code);
  OdUInt32 getInfoCodeB3() const;
  void setInfoCodeB3(OdUInt32 code);
  // Values 2 to 4, the linkage's doubles 7 to 9: false, `value` left as it
  // was, while absent; a setter stores any value, making the linkage.
  bool getInfoValue2(double& value) const { return getInfoDouble(7, value); }
  void setInfoValue2(double value) { setInfoDouble(7, value); }
  bool getInfoValue3(double& value) const { return getInfoDouble(8, value); }
  void setInfoValue3(double value) { setInfoDouble(8, value); }
  bool getInfoValue4(double& value) const { return getInfoDouble(9, value); }
  void setInfoValue4(double value) { setInfoDouble(9, value); }
  bool getInfoShort1(OdInt32& value) const { return getInfoShort(0, value); }
  void setInfoShort1(OdInt32 value) { setInfoShort(0, value); }
  bool getInfoShort2(OdInt32& value) const { return getInfoShort(1, value); }
  void setInfoShort2(OdInt32 value) { setInfoShort(1, value); }

  // Text items of the segments: copies out, entries by segment index.
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> getTextItem(OdUInt32 segment, std::size_t index) const;
  std::size_t getTextItemCount(OdUInt32 segment) const;
  void removeTextItems(OdUInt32 segment);
  // The record keeps a copy of the item.
  void addTextItem(OdUInt32 segment, const OdDgDimensionTextItemLinkageImpl* item);

  // What goes back into the element: the data (after the linkage header)
  // of the info and overall linkages, empty when the linkage is to be left
  // out (absent, all defaults, or no value present); the text items in
  // entry and item order, each with its entry's segment index.
  std::vector<OdUInt8> infoLinkageData() const;
  std::vector<OdUInt8> overallLinkageData() const;
  std::vector<std::vector<OdUInt8>> textItemData() const;
  // The text style data linkage's data; empty when none is held or the
  // one held has no value present (the element then keeps none).
  std::vector<OdUInt8> textStyleLinkageData() const;
  // The changed flags, cleared once the element holds what they stand for.
  void clearLinkageChanges()
  {
    m_infoLinkageChanged = m_overallLinkageChanged = m_textItemsChanged = m_textStyleChanged = false;
  }

  // --- Text style data ----------------------------------------------------
  // The text style the dimension's text is set in travels with the element
  // as a text style data linkage (id 0x5801). The first one the element
  // holds is cached when the element is read; it goes back into the
  // element only after one of the setters below changed it.
  bool hasTextStyleData() const { return !m_textStyleData.isNull(); }
  // A copy of the one held, null without one.
  OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> getTextStyleData() const;
  // Keeps a copy; null drops the one held.
  void setTextStyleData(const OdDgDimensionTextStyleDataLinkageImpl* data);
  // A text style record of the values held (see the linkage's
  // createTextStyle), bound to `database`; null when none is held.
  OdSmartPtr<OdDgTextStyleTableRecord> createTextStyle(OdDgDatabase* database) const;
  // The linkage anew from a text style, in the dimension form or the plain
  // form (see the linkage's setFromTextStyle); a null style drops it.
  void setFromTextStyle(const OdDgTextStyleTableRecord* style, bool dimensionForm);
  // The text style built from the data held when the caches were loaded
  // or the data last changed, shared (the caller's reference added); null
  // when no data is held.
  OdSmartPtr<OdDgTextStyleTableRecord> getTextStyle() const;
  // The element joined `database` after its caches were loaded: the text
  // style is built again for it.
  void bindTextStyle(OdDgDatabase* database) { rebuildTextStyle(database); }

  // Set while the dimension is drawn for an explode, with the collector
  // it is drawn into (which the collector's owner keeps alive meanwhile).
  bool isExploding() const { return m_exploding; }
  void setExploding(bool on) { m_exploding = on; }
  OdRxObject* explodeCollector() const { return m_collector.get(); }
  void setExplodeCollector(OdRxObject* collector) { m_collector = collector; }
  OdRxObject* getExplodeCollector() const { return explodeCollector(); }
  // While exploding, the texts drawn between these two go into one text
  // node at `origin` (model coordinates), which then joins the elements the
  // explode gives (a single text joins them alone); outside an explode both
  // do nothing. A push while a node is open closes that one first.
  void pushTextOrigin(const OdGePoint3d& origin) const;
  void popTextOrigin() const;
  // The bracket's two ends: the first makes the text node (of the
  // explode's dimension) at `origin` and makes it the collector's current
  // container, the second hands on what the node received. Both do
  // nothing outside an explode.
  void beginExplodeTextNode(const OdGePoint3d& origin) const;
  void endExplodeTextNode() const;

  // --- Scaling and transforming (DgDimensionTransform.cpp) ----------------
  // Sizes, points (locations and offsets) and the tolerance and alternate
  // format options by one factor; the measured texts go.
  void scaleBy(double factor);
  // Follows a transform: sizes by the stretch along the dimension's x and
  // y, points through it (relative ones stay relative to their base), the
  // rotation turned with it. The proxy cell stays valid, and moves along,
  // only while no axis stretches; `unitsToWorking` is the root model's
  // factor from storage to working units, which the cell draws scaled
  // by. True when the sizes changed beyond 1e-10 (the measured texts then
  // went).
  bool transformBy(const OdGeMatrix3d& xform, bool threeD, double unitsToWorking);

private:
  OdUInt32 templateField(int bit, int width, OdUInt32 top) const
  {
    const OdUInt32 v = (m_fixed.templateFlags >> bit) & ((1u << width) - 1u);
    return v > top ? 0u : v;
  }
  void setTemplateField(int bit, int width, OdUInt32 top, OdUInt32 value);
  void setTextFormatBit(int bit, OdUInt32 value);
  void setDimFlagBit(int bit, OdUInt32 value);
  // Replaces the two-bit field at `shift` of the flag word.
  void setDimFlagCode(int shift, OdUInt32 code);
  // Replaces an option with a scaled copy: options are shared between
  // copies of a record.
  void replaceOptionForScaling(int type, const std::function<void(OdDgDimOption&)>& scale);
  EDimensionFixedPart m_fixed{};
  std::array<double, 4> m_rotationQuaternion{{1.0, 0.0, 0.0, 0.0}};
  OdGeMatrix3d m_rotationMatrix;
  // The info linkage in the general form of its setters.
  OdDgDimensionInfoLinkageImpl& infoForChange();
  bool getInfoDouble(int n, double& value) const;
  void setInfoDouble(int n, double value);
  OdDgDimensionOverallLinkageImpl& overallForChange();
  struct TextItemEntry
  {
    OdUInt32 segment = 0;
    std::vector<OdSmartPtr<OdDgDimensionTextItemLinkageImpl>> items;
  };
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> m_infoLinkage;
  OdSmartPtr<OdDgDimensionOverallLinkageImpl> m_overallLinkage;
  bool m_infoLinkageChanged = true;
  bool m_overallLinkageChanged = false;
  bool m_textItemsChanged = true;
  std::vector<TextItemEntry> m_textItems;
  std::vector<std::shared_ptr<CDGDimensionPoint>> m_points;
  std::vector<std::shared_ptr<OdDgDimOptionProxyImpl>> m_proxyOptions;
  std::array<OdSmartPtr<OdDgDimOption>, kKnownOptionKinds> m_options;
  OdUInt8 m_workingMode = 0;
  OdUInt64 m_workingValue = 0;
  OdRxObjectPtr m_collector;
  bool m_exploding = false;
  bool m_proxyCellValid = false;
  OdUInt8 m_workingFlag1 = 0;
  OdUInt8 m_workingFlag2 = 1;
  OdUInt32 m_workingCount = 0;
  OdSmartPtr<OdDgDimensionTextStyleDataLinkageImpl> m_textStyleData;
  bool m_textStyleChanged = false;
  OdRxObjectPtr m_textStyle; // an OdDgTextStyleTableRecord
  // Builds m_textStyle afresh from m_textStyleData for `database`.
  void rebuildTextStyle(OdDgDatabase* database);
};

// The records of the dimension kinds: each stamps its kind code and the
// kind's default template (the template's own table, so that the record
// and the tools that edit it agree).
#define DG_DIM_KIND_RECORD(Name, Code)                                                                                \
  class Name : public EDimension                                                                                     \
  {                                                                                                                  \
  public:                                                                                                            \
    static constexpr OdUInt32 kTypeCode = Code;                                                                      \
    Name()                                                                                                           \
    {                                                                                                                \
      setDimensionType(kTypeCode);                                                                                   \
      setDefaultTemplate();                                                                                          \
    }                                                                                                                \
    /* The record of this kind over another record's values. */                                                    \
    explicit Name(const EDimension& values) : EDimension(values) {}                                                  \
    std::unique_ptr<EDimension> clone() const override { return std::unique_ptr<EDimension>(new Name(*this)); }      \
    void setDefaultTemplate() override { setDefaultTemplateOfKind(kTypeCode); }                                      \
  };
DG_DIM_KIND_RECORD(EDimSizeArrow, 1)
DG_DIM_KIND_RECORD(EDimSizeStroke, 2)
DG_DIM_KIND_RECORD(EDimSingleLocation, 3)
DG_DIM_KIND_RECORD(EDimStackedLocation, 4)
DG_DIM_KIND_RECORD(EDimAngleSize, 5)
DG_DIM_KIND_RECORD(EDimArcSize, 6)
DG_DIM_KIND_RECORD(EDimAngleLocation, 7)
DG_DIM_KIND_RECORD(EDimArcLocation, 8)
DG_DIM_KIND_RECORD(EDimAngleLines, 9)
DG_DIM_KIND_RECORD(EDimRadius, 11)
DG_DIM_KIND_RECORD(EDimDiameter, 12)
DG_DIM_KIND_RECORD(EDimDiameterParallel, 13)
DG_DIM_KIND_RECORD(EDimDiameterPerpendicular, 14)
DG_DIM_KIND_RECORD(EDimCustomLinear, 15)
DG_DIM_KIND_RECORD(EDimOrdinate, 16)
DG_DIM_KIND_RECORD(EDimRadiusExtended, 17)
DG_DIM_KIND_RECORD(EDimDiameterExtended, 18)
DG_DIM_KIND_RECORD(EDimCenter, 19)
DG_DIM_KIND_RECORD(EDimAngleAxisX, 50)
DG_DIM_KIND_RECORD(EDimAngleAxisY, 51)
DG_DIM_KIND_RECORD(EDimLabelLine, 52)
DG_DIM_KIND_RECORD(EDimNote, 53)
#undef DG_DIM_KIND_RECORD

// The record of an angle-axis dimension whose axis no kind code names: the
// angle-axis kinds' default template over the record's own type code.
class EDimAngleAxis : public EDimension
{
public:
  EDimAngleAxis() { setDefaultTemplate(); }
  explicit EDimAngleAxis(const EDimension& values) : EDimension(values) {}
  std::unique_ptr<EDimension> clone() const override { return std::unique_ptr<EDimension>(new EDimAngleAxis(*this)); }
  void setDefaultTemplate() override { setDefaultTemplateOfKind(50); }
};

// A new record of the kind of a type code (the plain record for a code
// without a kind); null for a code no dimension has.
std::unique_ptr<EDimension> odDgCreateDimensionRecord(OdUInt32 typeCode);
// A record of the class of `typeCode`'s kind holding `values` as they are
// (the plain record for a code without a kind).
std::unique_ptr<EDimension> odDgDimensionRecordOfKind(OdUInt32 typeCode, const EDimension& values);
// The kind code a record class stands for; 0 for the plain record.
OdUInt32 odDgDimensionRecordClassCode(const EDimension& record);
