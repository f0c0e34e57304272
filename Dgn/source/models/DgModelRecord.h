// The record of one DGN model as its model header stream ("Dgn~Mh") keeps
// it: a 4596-byte fixed part (entry count, a 4092-byte settings block kept
// as read, the element header and the model's own fields) followed by the
// model's raw attribute linkages, which carry its name, description and
// unit labels. The record reads and writes that stream and converts
// distances between design resolution units and the model's other units.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "database/DgElementId.h"
#include "record/DgLinkageStore.h"
#include "models/DgSheetDefinition.h"
#include "elements/DgModelTableExtra.h"
#include "elements/DgUnitDefinition.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

class OdByteReader;
class OdDgDatabase;
class OdDgFiler;
class OdGiWorldDraw;

typedef std::vector<OdUInt8> OdDgModelBytes;

// The element header and the model's fixed fields, in file order from byte
// 4096 of the record on.
struct OdDgModelInfo
{
  OdUInt32 headerWord1 = 0;
  OdUInt16 typeWord = 0;
  OdUInt16 headerWord3 = 0;
  OdUInt32 wordsToFollow = 0;
  OdUInt32 attributeOffset = 0;
  OdUInt32 headerWord6 = 0;
  OdUInt64 elementId = 0;
  double lastModified = 0.0;
  OdUInt16 infoWord1 = 4;
  OdUInt16 type = 0;
  OdUInt16 acsType = 1;
  std::array<OdUInt16, 5> infoWords{};
  OdUInt32 infoLong1 = 0;
  OdUInt32 infoLong2 = 0;
  OdUInt32 flags2 = 0;
  OdUInt32 infoLong3 = 10;
  OdUInt32 storageUnitWord = 0;
  OdUInt32 flags = 1;
  OdUInt32 masterUnitWord = 0;
  OdUInt32 subUnitWord = 0;
  double masterNumerator = 0.0;
  double masterDenominator = 0.0;
  double subNumerator = 0.0;
  double subDenominator = 0.0;
  std::array<double, 3> globalOrigin{};
  double timeStamp = 0.0;
  std::array<OdInt64, 6> range{{0x7FFFFFFFFFFFFFFFLL, 0x7FFFFFFFFFFFFFFFLL, 0x7FFFFFFFFFFFFFFFLL,
                                static_cast<OdInt64>(0x8000000000000000ULL),
                                static_cast<OdInt64>(0x8000000000000000ULL),
                                static_cast<OdInt64>(0x8000000000000000ULL)}};
  OdUInt16 infoWord2 = 0;
  OdUInt16 infoWord3 = 0;
  OdUInt32 defaultLineStyle = 0;
  OdUInt32 defaultWeight = 0;
  OdUInt32 defaultColor = 0;
  OdUInt16 tableValue = 0;
  OdUInt16 infoWord4 = 0;
  OdUInt32 infoLong4 = 0;
  OdUInt32 infoLong5 = 0;
  OdUInt32 infoLong6 = 0;
  double uorPerStorage = 0.0;
  double storageNumerator = 0.0;
  double storageDenominator = 0.0;
  double infoDouble1 = 10000000.0;
  OdUInt64 acsElementHandle = 0;
  std::array<double, 3> acsOrigin{};
  std::array<double, 9> acsMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};  // row by row
  double infoDouble2 = 1000.0;
  double infoUorDistance = 1000.0;
  double infoDouble3 = 1.0;
  std::array<double, 2> infoPoint2d{};
  std::array<double, 3> basePoint{};
  double infoDouble4 = 0.0;
  double lineStyleScale = 0.0;
  double infoDouble5 = 0.0;
  OdUInt32 backgroundColor = 0;  // 24 bits, stored lowest byte first
  std::array<OdUInt8, 5> infoBytes{};
  std::array<double, 5> infoDoubles{};
};

// The model's raw attribute linkages in the order of its linkage area. The
// header is written back exactly as read, so the order is kept as it is
// rather than sorted by id.
class OdDgModelLinkages
{
public:
  struct Item
  {
    OdUInt16 id;
    OdDgLinkageBytes bytes;
  };
  // Splits an area; stops at the first linkage that does not fit in what
  // remains (the rest is dropped) and at fewer than 4 bytes left.
  void fromRawArea(const OdUInt8* data, std::size_t size);
  void toRawArea(OdDgLinkageBytes& out) const;
  const std::vector<Item>& items() const { return m_items; }
  std::vector<Item>& items() { return m_items; }
  bool empty() const { return m_items.empty(); }
  std::size_t size() const { return m_items.size(); }
  void clear() { m_items.clear(); }
  // Puts a linkage after the last one of its id, or at the end; never
  // after a last linkage whose header gives no size (it runs to the end).
  void add(OdUInt16 id, const OdDgLinkageBytes& bytes);
  std::size_t count(OdUInt16 id) const;

private:
  std::vector<Item> m_items;
};

namespace OdDgModelUnits
{
enum Kind
{
  kUors = 0,
  kStorage = 1,
  kMeters = 2,
  kMaster = 3,
  kSub = 4
};
}


class CDGModel
{
public:
  static constexpr std::size_t kFixedSize = 4596;
  static constexpr std::size_t kSettingsSize = 4092;
  static constexpr OdUInt64 kUnassignedHandle = 0x6677889900112233ULL;
  // Linkage string keys the model keeps.
  static constexpr OdUInt32 kNameKey = 1;
  static constexpr OdUInt32 kDescriptionKey = 2;
  static constexpr OdUInt32 kMasterLabelKey = 19;
  static constexpr OdUInt32 kSubLabelKey = 20;
  static constexpr OdUInt32 kStoredTextKey = 47;
  static constexpr OdUInt32 kSheetSizeNameKey = 53;

  CDGModel();

  // Reads a model header stream. 5 (invalid input) for null data; throws
  // OdError(eEndOfFile) for fewer bytes than the fixed part. A linkage area
  // that the header places outside the data is not read (the model then
  // has no linkages and `linkageAreaIgnored()` answers true). Units that
  // cannot convert (zero, negative, not finite, or outside 1e-30..1e30 so
  // that their factors would overflow) are replaced by the defaults, and
  // `unitsRepaired()` answers true.
  int readFromStream(const OdDgModelBytes* data);
  // Writes the stream: `write(position, bytes, length)` takes the fixed
  // part at 0 and the linkage area after it. 5 for a null writer. An entry
  // count of 0 is stored as 1. The header time and time stamp take `now`
  // (milliseconds), the current time when `now` is negative.
  typedef std::function<void(std::size_t, const OdUInt8*, std::size_t)> Writer;
  int writeToStream(const Writer* write, OdUInt32 storedEntryCount, double now = -1.0);
  // Convenience: the whole stream in one buffer.
  OdDgModelBytes toStream(OdUInt32 storedEntryCount, double now = -1.0);
  // The stream with the stored entry count and both times as they stand:
  // an edit of the model in memory, not a save.
  OdDgModelBytes toStreamAsIs();

  // The fields form through a filer: the fixed part as the stream holds
  // it. Through the undo filer a 32-bit list flag follows
  // (undoWithElementLists) and, when it is 1, the graphic and then the
  // control element list as a count and handles. Reading them looks each
  // handle up in the filer's database and drops those it does not hold;
  // without a database the lists are read and dropped.
  // `elementListsRead()` tells whether the last read rebuilt them. Errors of
  // the filer pass through (OdError(eEndOfFile) for a form cut short). 0.
  int readFields(OdDgFiler& filer);
  int writeFields(OdDgFiler& filer) const;
  // The filer form (undo and in-memory copies): the fields, the working
  // unit kind as a signed byte and the linkage area, with the steps of the
  // stream form after reading and before writing. Both header times are
  // written as they stand: a copy is no save. Reading takes the whole form
  // or nothing: a form cut short (OdError(eEndOfFile)) or a unit kind
  // outside 0..4 (OdError(eInvalidInput)) leaves the record as it was. A
  // form without an annotation scale linkage gives the scale 1. 0.
  int readFromFiler(OdDgFiler& filer);
  int writeToFiler(OdDgFiler& filer);
  // While set, the undo form carries the element lists below.
  bool undoWithElementLists() const { return m_undoWithElementLists; }
  void setUndoWithElementLists(bool on) { m_undoWithElementLists = on; }
  std::vector<OdDgElementId>& graphicElements() { return m_graphicElements; }
  std::vector<OdDgElementId>& controlElements() { return m_controlElements; }
  const std::vector<OdDgElementId>& graphicElements() const { return m_graphicElements; }
  const std::vector<OdDgElementId>& controlElements() const { return m_controlElements; }
  bool elementListsRead() const { return m_elementListsRead; }

  const OdDgModelInfo& getInfo() const { return m_info; }
  void setInfo(const OdDgModelInfo& info) { m_info = info; }
  OdUInt32 storedEntryCount() const { return m_storedEntryCount; }
  const std::array<OdUInt8, kSettingsSize>& settingsBlock() const { return m_settings; }
  // The first two 32-bit values of the settings block (little-endian), which
  // a model added to a table takes from its database's header data.
  OdUInt32 settingsValue1() const { return settingsWord(0); }
  OdUInt32 settingsValue2() const { return settingsWord(4); }
  void setSettingsValues(OdUInt32 first, OdUInt32 second)
  {
    setSettingsWord(0, first);
    setSettingsWord(4, second);
  }
  OdUInt64 ownHandle() const { return m_ownHandle; }
  void setOwnHandle(OdUInt64 h) { m_ownHandle = h; }

  OdUInt32 getEntryId() const { return m_entryId; }
  void setEntryId(OdUInt32 id) { m_entryId = id; }
  const ModelTableExtraData& getTableExtra() const { return m_tableExtra; }
  void setTableExtra(const ModelTableExtraData& extra) { m_tableExtra = extra; }
  bool getTableFlag3() const { return m_tableFlag3; }
  void setTableFlag3(bool on) { m_tableFlag3 = on; }
  OdUInt32 getFlags() const { return m_info.flags; }
  void setFlags(OdUInt32 flags) { m_info.flags = flags; }

  OdString getName() const { return stringLinkage(kNameKey); }
  // A read-only model (flags bit 2) refuses a new name or description with
  // OdError(eNotApplicable).
  void setName(const OdString& name);
  OdString getDescription() const { return stringLinkage(kDescriptionKey); }
  void setDescription(const OdString& text);
  OdString storedText() const { return m_storedText; }
  void setStoredText(const OdString& t) { m_storedText = t; }

  // Type 0 design, 1 sheet; flags bit 10 makes it 3 whatever `type` holds.
  int getType() const;
  void setType(int type);
  bool is3d() const { return (m_info.flags & 1u) != 0; }
  void set3d(bool on) { setFlag(0, on); }
  bool isReadOnly() const { return (m_info.flags & 4u) != 0; }
  void setReadOnly(bool on) { setFlag(2, on); }

  const UnitDefinition& masterUnit() const { return m_master; }
  const UnitDefinition& subUnit() const { return m_sub; }
  const UnitDefinition& storageUnit() const { return m_storage; }
  double uorPerStorage() const { return m_uorPerStorage; }
  // Each refuses a numerator, denominator or UORs per storage unit that is
  // zero, negative, not finite or outside 1e-30..1e30 with
  // OdError(eInvalidInput), unchanged.
  void setMasterUnit(const UnitDefinition& def);
  void setSubUnit(const UnitDefinition& def);
  void setStorageUnit(const UnitDefinition& def, double uorPerStorage);
  bool unitsRepaired() const { return m_unitsRepaired; }
  bool linkageAreaIgnored() const { return m_linkageAreaIgnored; }

  int getWorkingUnitKind() const { return m_workingUnitKind; }
  void setWorkingUnitKind(int kind) { m_workingUnitKind = kind; }
  // The factor by which a distance in unit kind `from` is multiplied to
  // give it in kind `to`; 1 for a kind outside 0..4.
  double getUnitConversionFactor(int from, int to) const;
  double convertUORsToWorkingUnits(double x) const { return x * getUnitConversionFactor(0, m_workingUnitKind); }
  double convertWorkingUnitsToUORs(double x) const { return x * getUnitConversionFactor(m_workingUnitKind, 0); }

  const OdDgModelLinkages& linkages() const { return m_linkages; }
  OdDgModelLinkages& linkages() { return m_linkages; }
  // Sheet size, margins and scale; its size name is written (string key
  // 53) for sheet models only.
  SheetDefinition& sheetDefinition() { return m_sheet; }
  const SheetDefinition& sheetDefinition() const { return m_sheet; }
  double loadedLineStyleScale() const { return m_loadedLineStyleScale; }
  // The paper outline of the sheet, four corners counterclockwise from the
  // lower left: the printable area grown by the margins, sizes and margins
  // times the annotation scale, turned by the sheet rotation about the
  // origin. The print area is the same without the margins.
  void computeSheetBoundary(std::vector<OdGePoint3d>& points) const;
  void computePrintArea(std::vector<OdGePoint3d>& points) const;
  bool isSheetBoundaryShown() const { return m_sheet.isSheetBoundaryShown(); }
  bool isPrintAreaShown() const { return m_sheet.isPrintAreaShown(); }
  // Draw `points` (four or more, else nothing) as one polyline back to its
  // first point, grey 74/74/74, weight 0, in the line style of entry 0 (the
  // boundary) or entry 2 (the print area) of `db`'s line style table; the
  // model's database, null outside one, where the traits keep their style.
  // The traits are put back afterwards (models/DgModelSheet.cpp).
  void drawSheetBoundary(OdGiWorldDraw* wd, const std::vector<OdGePoint3d>& points, OdDgDatabase* db) const;
  void drawPrintArea(OdGiWorldDraw* wd, const std::vector<OdGePoint3d>& points, OdDgDatabase* db) const;

  // The text of the string linkage (0x56D2) under `key`; empty when none.
  OdString stringLinkage(OdUInt32 key) const;
  // Writes it in the 16-bit form in place of the key's linkage; an empty
  // text removes it.
  void setStringLinkage(OdUInt32 key, const OdString& text);

private:
  void setFlag(int bit, bool on);
  // The sheet definition from the model's sheet linkages (0x56ED, 0x56EE,
  // 0x5701), each only where the model has one that reads as its kind.
  void sheetFromLinkages();
  // Rebuilds the sheet linkages whose values changed since they were read;
  // one that holds only defaults is removed.
  void sheetToLinkages();
  // The fixed part from `in`'s start (OdError(eEndOfFile) when shorter);
  // the record changes only once all of it is read.
  void readFixed(OdByteReader& in);
  OdDgModelBytes fixedPart() const;
  void afterRead(const OdString& oldName, const OdString& oldDescription);
  void beforeWrite(double now, OdDgLinkageBytes& area);

  OdUInt32 m_entryId = 0;
  ModelTableExtraData m_tableExtra;
  bool m_tableFlag3 = false;
  OdUInt32 m_storedEntryCount = 0;
  OdUInt32 settingsWord(std::size_t at) const
  {
    return OdUInt32(m_settings[at]) | OdUInt32(m_settings[at + 1]) << 8 | OdUInt32(m_settings[at + 2]) << 16 |
           OdUInt32(m_settings[at + 3]) << 24;
  }
  void setSettingsWord(std::size_t at, OdUInt32 value)
  {
    for (std::size_t i = 0; i < 4; ++i)
      m_settings[at + i] = OdUInt8(value >> (8 * i));
  }
  std::array<OdUInt8, kSettingsSize> m_settings{};
  OdUInt64 m_ownHandle = kUnassignedHandle;
  int m_workingUnitKind = 0;
  double m_loadedLineStyleScale = 1.0;
  OdString m_storedText;
  OdDgModelInfo m_info;
  UnitDefinition m_master;
  UnitDefinition m_sub;
  UnitDefinition m_storage;
  double m_uorPerStorage = 10000.0;
  OdDgModelLinkages m_linkages;
  SheetDefinition m_sheet;
  bool m_unitsRepaired = false;
  bool m_linkageAreaIgnored = false;
  bool m_undoWithElementLists = false;
  bool m_elementListsRead = false;
  std::vector<OdDgElementId> m_graphicElements;
  std::vector<OdDgElementId> m_controlElements;
};

// Decodes the text of one string linkage's bytes (header included).
OdString odDgStringLinkageText(const OdDgLinkageBytes& linkage);
