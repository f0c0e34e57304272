// The element classes of table records (element type 95) and of the tables
// that hold them (type 96): levels, line styles, line-style definitions and
// multiline styles, and the classes of view groups and views. Each public
// class is thin: the record bytes stay the truth, every getter reads the
// fields afresh through the record reader of its kind, and every setter
// passes the write check, changes a copy of the fields and stores it back,
// so an undo, a copy or a re-read is seen at once and an unchanged record
// writes back the bytes it was read from. The bases and the classes
// without members of their own are in tables/DgTableRecord.h.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "elements/DgElement.h"
#include "tables/DgTableRecord.h"
#include "OdTimeStamp.h"

class CDGLevel;
class OdDgCmColor;
class OdDgExpansionBudget;
class OdDgLineStyleTableRecordImpl;
class OdDgLineStyleResource;
struct OdDgLineStyleSimpleDash;
class OdGiDgLinetypeTraits;
class CDGMultiLineStyle;
struct OdDgMultilineProfile;
struct OdDgMultilineSymbology;

// A line style (table kind 7): the number elements carry in their
// symbology, the style's name, its option bits and the definition it is
// drawn from (a definition record of this file, or an RSC style by name).
class OdDgLineStyleTableRecord : public OdDgTableRecord
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLineStyleTableRecord);

public:
  OdDgLineStyleTableRecord();
  // A new record of a standard style by its slot (0 solid, 1 to 7 the line
  // codes, 8 by level, 9 by cell), with its drawing data. Every table has
  // them, so the records are built once and each new one is read from
  // their bytes.
  static OdSmartPtr<OdDgLineStyleTableRecord> createStandard(int slot);

  OdString getName() const override;
  OdUInt32 getEntryId() const override;
  void setEntryId(OdUInt32 id) override;
  bool getFlagBit0() const;
  void setFlagBit0(bool on);
  bool getFlagBit1() const;
  void setFlagBit1(bool on);
  OdUInt32 getUnitsType() const;
  // Takes the value masked with 3; the other option bits stay.
  void setUnitsType(OdUInt32 type);
  // Option bits 2 to 7.
  bool getFlagB2() const { return getOptionBit(2); }
  bool getFlagB3() const { return getOptionBit(3); }
  bool getFlagB4() const { return getOptionBit(4); }
  bool getFlagB5() const { return getOptionBit(5); }
  bool getFlagB6() const { return getOptionBit(6); }
  bool getFlagB7() const { return getOptionBit(7); }
  void setFlagB2(bool on) { setOptionBit(2, on); }
  void setFlagB3(bool on) { setOptionBit(3, on); }
  void setFlagB4(bool on) { setOptionBit(4, on); }
  void setFlagB5(bool on) { setOptionBit(5, on); }
  void setFlagB6(bool on) { setOptionBit(6, on); }
  void setFlagB7(bool on) { setOptionBit(7, on); }
  // The definition record by its handle in the element's database; null
  // for handle 0, an unknown handle or an element outside a database.
  OdDgElementId getDefinitionId() const;
  // Stores the handle of the id (0 for the null id).
  void setDefinitionId(const OdDgElementId& id);
  OdUInt16 getDefinitionKind() const;
  void setDefinitionKind(OdUInt16 kind);
  // The RSC file the style came from (string linkage key 3) for a style
  // defined in this file; else the RSC map's file for the style's name.
  OdString getRscFileName() const;
  void setRscFileName(const OdString& path);
  // The stored fields as the record reader holds them (a copy).
  OdDgLineStyleTableRecordImpl fields() const;
  // The built-in entries 0 to 7 cannot be erased (eCannotBeErasedByCaller).
  OdResult subErase(bool erasing) override;
  // Only a definition stored in this file (flags bit 0) is a reference:
  // its record is reported when the element's database knows the handle.
  void collectReferences(const std::function<void(const OdDgElementId&)>& report) const;
  // The definition handle (flags bit 0 only) mapped through `mapping`;
  // an unmapped handle is kept. True when it changed.
  bool translateReferences(const OdDgIdMapping& mapping);

  // Drawing data, kept with the object and never stored: the simple dashes
  // the style draws with once they are built (the table fills those of the
  // built-in line codes itself).
  bool drawingDataValid() const;
  const std::vector<OdDgLineStyleSimpleDash>& simpleDashes() const;
  double simplePatternLength() const;
  // The drawing flag: set from construction, cleared where the table fills
  // the drawing data.
  bool drawingFlag() const;
  void invalidateCache();
  // Takes the drawing data of a record reader (the table's built-in codes).
  void setDrawingData(const OdDgLineStyleTableRecordImpl& data);
  // Builds the simple dashes once, until the cache is cleared or (for a
  // style of the RSC files) the map renumbers the name; true when there are
  // dashes. A style defined in the file (flags bit 0) draws from the
  // definition record its handle names, lengths in units type 1 divided by
  // the default model's units of resolution per storage unit; a style of
  // the RSC files from the shared map's definition of its name.
  bool buildSimpleDashes();
  // Hands the DGN linetype components of the style to `traits`, built once
  // like the simple dashes: a style defined in the file from the definition
  // record its handle names (lengths scaled by the default model's units),
  // a style of the RSC files from the shared map. False when the style has
  // none to give (it then draws continuous).
  bool fillDgLinetypeTraits(OdGiDgLinetypeTraits& traits);
  // The attribute flags for DGN linetype traits: as `attributeFlags` for
  // by cell, by level and solid; otherwise the traits are filled, and
  // linetype 0x400000 is reported, with 0x80000 when nothing was given.
  OdUInt32 attributeFlags(OdUInt32 baseFlags, OdGiDgLinetypeTraits& traits);
  // The attribute flags the style reports to drawing, from `baseFlags`:
  // by cell 0x20000, by level 0x40000, solid 0x80000 (and nothing else
  // then); otherwise linetype 0x400000 (with 0x80000 for a built-in code
  // without dashes) and the drawing flag 0x200000.
  OdUInt32 attributeFlags(OdUInt32 baseFlags) const;
  // What the style reports to drawing, from the element base's flags: by
  // cell, by level and solid report their bit and nothing else; DGN
  // linetype traits get the style's components (0x400000, with 0x80000
  // when there are none); other traits get nothing for a custom style
  // (0x400000), and a built-in code's simple dashes (0x400000, or 0x480000
  // without dashes), which plain linetype traits take as their line type.
  // Then 0x200000 follows the drawing flag.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;

protected:
  void subSetName(const OdString& name) override;

private:
  bool getOptionBit(int bit) const;
  void setOptionBit(int bit, bool on);
  template <class F> void change(F f);
  OdDgLineStyleTableRecordImpl& drawing() const;

  mutable std::shared_ptr<OdDgLineStyleTableRecordImpl> m_drawing;
};
typedef OdSmartPtr<OdDgLineStyleTableRecord> OdDgLineStyleTableRecordPtr;

// A line-style definition record (table kind 8): its name is its name
// linkage, it has no entry id.
class OdDgLineStyleDefTableRecord : public OdDgTableRecord
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLineStyleDefTableRecord);

public:
  OdDgLineStyleDefTableRecord();
  // A new record holding an empty resource of the kind (1 point symbol,
  // 2 compound, 3 line code, 4 line point; other kinds: none).
  static OdSmartPtr<OdDgLineStyleDefTableRecord> createWithResourceKind(int kind);

  // The name kept in the definition's body.
  OdString getName() const override;
  // The resource as stored (a copy: changes to it are not stored); null
  // without one.
  OdSmartPtr<OdDgLineStyleResource> getResource() const;
  // The kind as an unsigned 16-bit value; -1 without a resource or for
  // the kind 0xFFFF.
  int getResourceKind() const;
  // A kind other than the stored one gives the record a new empty
  // resource of that kind (none for kinds other than 1 to 4).
  void setResourceKind(int kind);

  // The element ids of the stored handles in stored order (null for a
  // handle the database does not know). Kept, and made again only when the
  // number of handles changed.
  const std::vector<OdDgElementId>& getReferencedIds() const;
  // Adds to `ids`, until nothing new comes, every element that the
  // definitions in `ids` refer to (definitions and symbol cells); elements
  // that are not definition records add nothing of their own.
  static void collectReferencedDefinitions(OdDgElementIdSet& ids);
  // Reports every element a non-zero handle of the resource names in the
  // record's database (components, base line code and symbol placements,
  // symbol cell); the element base's references are not reported.
  void collectReferences(const std::function<void(const OdDgElementId&)>& report) const;
  // Maps each non-zero handle of the resource through `mapping`; handles
  // without a mapping stay. True when one changed.
  bool translateReferences(const OdDgIdMapping& mapping);
  // Scales this definition and every definition it reaches, each once
  // however many components reach it.
  void scaleWithReferencedDefinitions(double factor);
  // Whether `definition`, a compound, reaches an id of `path` through its
  // components (found by handle, else by ordinal in `db`). A reference
  // tree too deep or too wide to follow counts as leading back, so that it
  // is never made part of a cycle. OdError(eNotThatKindOfClass) for a
  // component handle that names another kind of element.
  static bool leadsBackToPath(std::vector<OdDgElementId>& path, const OdDgLineStyleDefTableRecord* definition,
                              OdDgDatabase* db);
  // Gives each reference that has no handle the handle of the definition
  // its type index and id name (by ordinal among the database's
  // definitions of that kind): compound components (unless that would
  // make the compound contain itself), the base line code and the symbol
  // placements of a line point. A reference that matches nothing keeps
  // handle 0. True when a handle was stored; the record is rewritten only
  // then.
  bool resolveReferences();
  // The references are resolved when the record joins a model; during a
  // read that waits until every record is there and runs on the reading
  // thread (afterLoad), since it reads the other definitions.
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  bool canInitInThread() const override { return false; }
  void afterLoad() override;

protected:
  // The body keeps at most 63 characters of the name.
  void subSetName(const OdString& name) override;

private:
  template <class F> void change(F f);
  static bool leadsBack(std::vector<OdDgElementId>& path, const OdDgLineStyleDefTableRecord* definition,
                        OdDgDatabase* db, OdDgExpansionBudget& budget);

  mutable std::vector<OdDgElementId> m_referencedIds;
};
typedef OdSmartPtr<OdDgLineStyleDefTableRecord> OdDgLineStyleDefTableRecordPtr;

class OdDgRscLineStyleDef;
class OdDgCellHeader2d;
class OdDgCellHeader3d;

// The line-style definition table (table kind 8): the definitions of the
// file and the symbol cells their point symbols draw.
class OdDgLineStyleDefTable : public OdDgTable
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLineStyleDefTable);

public:
  OdDgLineStyleDefTable();

  // The first live child of exactly that name (case-sensitive): a
  // definition record by its name, a symbol cell by its cell name; erased
  // children are not found, even when asked for. The null id when none.
  OdDgElementId getAt(const OdString& name, bool includeErased = false) const;
  // The shared RSC map's definition of that name, or at that position for
  // that type index; null without a map or without such a definition.
  OdSmartPtr<OdDgRscLineStyleDef> getRscDefinition(const OdString& name) const;
  OdSmartPtr<OdDgRscLineStyleDef> getRscDefinitionAt(OdUInt32 position, int typeIndex) const;
  // Checks write access, then appends a symbol cell of this database (or
  // of none, which joins it) as a child. eNullObjectPointer for no cell.
  void addSymbolCell(OdDgCellHeader2d* cell);
  void addSymbolCell(OdDgCellHeader3d* cell);
  // Definition records and the 2D and 3D symbol cells are the table's
  // only children.
  static bool isValidChild(const OdDgElement* element);
  // The table base's add: after the write check a definition record of
  // this database (or of none, which joins it) becomes a child; its
  // element id. OdError(eNotThatKindOfClass) for an element that is no
  // definition record (symbol cells join through addSymbolCell),
  // eNullObjectPointer for none, eWrongDatabase for one of another
  // database, eNoDatabase for a table in none. `flag` is the table base's
  // and changes nothing here.
  OdDgElementId add(OdDgElement* record, bool flag = true);
  // Checks write access, then appends a definition record or a symbol cell
  // of this database (or of none, which joins it) as a child: where add and
  // addSymbolCell end.
  void appendCell(OdDgElement* cell);

  // Symbol cells built from the element bytes of point symbols, one for
  // each symbol id and form of bytes (V7 or V8). They are kept with the
  // table under ids of their own, outside the file: drawing a style must
  // not add elements to what a save writes.
  OdDgElementId findSymbolCell(bool v7, OdUInt32 symbolId) const;
  // Keeps `cell` for that symbol; its id.
  OdDgElementId keepSymbolCell(bool v7, OdUInt32 symbolId, const OdDgElementPtr& cell) const;

  // Shape records of the file's point symbols, by definition record: the
  // records hand out copies of their resources, so the shape a symbol got
  // in the file shape font is kept here. Null for a symbol without one.
  std::shared_ptr<OdDgLineStyleSimpleDash> findShapeRecord(const OdDgElementId& definition) const;
  void keepShapeRecord(const OdDgElementId& definition,
                       const std::shared_ptr<OdDgLineStyleSimpleDash>& record) const;

private:
  mutable OdDgElementIdMap<std::shared_ptr<OdDgLineStyleSimpleDash>> m_shapeRecords;
  mutable std::map<std::pair<bool, OdUInt32>, OdDgElementId> m_symbolCells;
  mutable std::vector<std::unique_ptr<OdDgElementStub>> m_symbolStubs;
};
typedef OdSmartPtr<OdDgLineStyleDefTable> OdDgLineStyleDefTablePtr;

// The definition that a reference without handle names in a file: the
// `ordinal`-th live record of the kind of `typeIndex` (1 and 2 point
// symbol, 3 compound, 4 line point, 5 line code) in the database's
// definition table, in table order; null when there is none.
OdDgLineStyleDefTableRecordPtr odDgFindLineStyleDefinition(OdDgDatabase* db, OdUInt32 ordinal, int typeIndex);

// A multiline style (table kind 6): profiles, caps and fill; no entry id.
class OdDgMultilineStyleTableRecord : public OdDgTableRecord
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMultilineStyleTableRecord);

public:
  OdDgMultilineStyleTableRecord();

  OdString getName() const override;
  OdUInt32 getFillColorIndex() const;
  OdResult setFillColorIndex(OdUInt32 index);
  bool getUseFillFlag() const;
  void setUseFillFlag(bool on);
  bool getFillFlag() const { return getUseFillFlag(); }
  void setFillFlag(bool on) { setUseFillFlag(on); }
  // Cap angles in degrees, stored unchanged.
  double getOriginCapAngle() const;
  double getEndCapAngle() const;
  void setCapAngles(double origin, double end);
  void setOriginCapAngle(double angle);
  void setEndCapAngle(double angle);
  OdUInt32 getProfilesCount() const;
  // Copies the whole profile; OdError(eInvalidIndex) past the profiles,
  // the target then untouched.
  void getProfile(OdUInt32 index, OdDgMultilineProfile& profile) const;
  void addProfile(const OdDgMultilineProfile& profile);
  void removeAllProfiles();
  // The caps: whole symbologies, modifiers and marks included.
  void getOriginCap(OdDgMultilineSymbology& cap) const;
  void setOriginCap(const OdDgMultilineSymbology& cap);
  void getEndCap(OdDgMultilineSymbology& cap) const;
  void setEndCap(const OdDgMultilineSymbology& cap);
  void getMiddleCap(OdDgMultilineSymbology& cap) const;
  void setMiddleCap(const OdDgMultilineSymbology& cap);
  // The active mark (bit 0 of the style flags). The table's active-style
  // switch sets it without a write check of each record.
  bool isActive() const;
  void setActive(bool on);
  // The stored fields as the record reader holds them (a copy).
  CDGMultiLineStyle fields() const;
  // Cloning: the line styles the caps and profiles use by their own
  // (flag bit 16) go to the clone filer.
  void collectReferences(OdDgFiler* filer) const;
  // Cloning into another database: the scratch word is cleared, own line
  // styles and colours (bits 16 and 18) name the destination's. True when
  // the record changed.
  bool translateReferences(OdDgIdMapping& mapping);

protected:
  // The name linkage, and the body's copy of it (cut to 63 units there).
  void subSetName(const OdString& name) override;

private:
  template <class F> void change(F f, bool writeCheck = true);
};
typedef OdSmartPtr<OdDgMultilineStyleTableRecord> OdDgMultilineStyleTableRecordPtr;

// The line style table: the line styles of the file, found by name or entry
// id among its live components.
class OdDgLineStyleTable : public OdDgTable
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLineStyleTable);

public:
  OdDgLineStyleTable();
  ~OdDgLineStyleTable() override;

  // The file's style of that exact name, else the standard style (solid
  // and the seven line codes) of that name; null when none.
  OdDgElementId getAt(const OdString& name, bool openErased = false) const;
  // Entry ids 0 to 7 are the standard styles; then the file's style and
  // the RSC styles made so far; else null for a negative id, "By Level"
  // and "By Cell" for theirs, and "Solid" for any other number.
  OdDgElementId getAt(OdUInt32 entryId, bool openErased = false) const;
  // The style elements with a line weight draw with for an entry id: line
  // codes 1, 4 and 6 are the database's own records of them where it has
  // them (dots of a length, strokes of a width); any other number, or a
  // database without them, the live style getAt gives.
  OdDgElementId getDisplayLineStyle(OdUInt32 entryId) const;
  // The style of an entry number, as getAt answers it.
  OdDgElementId getAtByEntryId(OdUInt32 entryId, bool openErased = false) const { return getAt(entryId, openErased); }
  // The record of that name: the file's or standard style, else the RSC
  // style of that name made into a record; null for a name neither knows.
  OdDgLineStyleTableRecordPtr getOrCreateRecord(const OdString& name);
  bool has(const OdString& name) const { return !getAt(name).isNull(); }
  // Adds a line style: eNotThatKindOfClass for another record kind,
  // eEmptyRecordName without a name, eDuplicateRecordName for a name a
  // live style or a standard style 0 to 7 has. A style named like an
  // erased one takes over its element id and entry id; any other gets the
  // lowest free entry id from 9 (an erased style's counts as free), or
  // eOutOfMemory when none below "By Cell" is left. A style in no
  // database joins the table's; one of another database is refused
  // (OdError(eWrongDatabase)).
  OdResult add(OdDgLineStyleTableRecord* style);
  // The same rules for OdDgTable::add, once its checks passed, through
  // whatever pointer the table is reached: they throw what add answers.
  void addStyle(OdDgElement* record);

  // The styles of the RSC files (the shared RSC map); each is made into a
  // record on first use and kept with the table, outside the database.
  OdUInt32 getRscLineStyleCount() const;
  OdDgLineStyleTableRecordPtr getRscLineStyleAt(OdUInt32 n);
  // Null for an unknown name and for the style at RSC position 0.
  OdDgLineStyleTableRecordPtr getRscLineStyle(const OdString& name);

  // The id of a standard style by its slot (0 solid, 1 to 7 the line
  // codes, 8 by level, 9 by cell); made once, on first use, in the
  // table's database.
  OdDgElementId standardStyleId(int slot) const;

  // The three text styles through which dashes reach symbol shapes: the
  // text symbol style (for symbols that are a text), the file shape style
  // (the font of the file's point symbols) and the RSC shape style (the
  // shared RSC map's font). Kept with the table under ids of their own;
  // each is made once, the file's font then built from the definitions
  // the database holds. OdError(eNotInitializedYet) when the text style
  // classes are not registered.
  void initSymbolStyles() const;
  OdDgElementId textSymbolStyleId() const { return m_textSymbolStyle; }
  OdDgElementId fileShapeStyleId() const { return m_fileShapeStyle; }
  OdDgElementId rscShapeStyleId() const { return m_rscShapeStyle; }

private:
  // A record kept with the table under an id of its own that no database
  // knows; the table holds the record while it lives.
  OdDgElementId keepPrivately(const OdDgElementPtr& record) const;
  OdDgElementId findRscRecord(const OdString& name) const;
  OdDgElementId findRscRecordByEntryId(OdUInt32 entryId) const;
  OdDgLineStyleTableRecordPtr makeRscRecord(const OdString& name, OdUInt32 entryId);
  OdUInt32 freeEntryId() const;
  OdResult reviveErased(const OdDgElementId& erasedId, OdDgLineStyleTableRecord* style);

  mutable std::vector<std::unique_ptr<OdDgElementStub>> m_private;
  // Look-ups may run on several threads: the private ids are kept under
  // this lock, and the standard records are made exactly once.
  mutable std::mutex m_privateLock;
  mutable std::once_flag m_standardMade;
  mutable std::vector<OdDgElementId> m_standard;
  std::vector<OdDgElementId> m_rsc;
  mutable OdDgElementId m_textSymbolStyle;
  mutable OdDgElementId m_fileShapeStyle;
  mutable OdDgElementId m_rscShapeStyle;
};
typedef OdSmartPtr<OdDgLineStyleTable> OdDgLineStyleTablePtr;

// The multiline style table: its styles by name.
class OdDgMultilineStyleTable : public OdDgTable
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMultilineStyleTable);

public:
  OdDgMultilineStyleTable();
  // Its default style stays the first record.
  bool hasFixedFirstRecord() const override;
  // After the child list the table keeps a 16-bit word and five reserved
  // ones: a shorter rest (a table made here has none) is filled up with
  // zeros, a longer one goes back as read.
  static constexpr std::size_t kBodySize = 12;
  void writeRecord(OdDgByteArray& record) const override;
  OdDgElementId getAt(const OdString& name) const;
  bool has(const OdString& name) const { return !getAt(name).isNull(); }
  // The first live style in table order with the active mark, open for
  // write when `mode` asks for it; null when none is marked.
  OdDgMultilineStyleTableRecordPtr getActiveStyle(OdDgOpenMode mode = kDgForRead) const;
  // Leaves only `style` marked; null changes nothing.
  void setActiveStyle(const OdDgMultilineStyleTableRecord* style);
};
typedef OdSmartPtr<OdDgMultilineStyleTable> OdDgMultilineStyleTablePtr;

// Gives the database (database/DgDatabaseHooks.h) the line style tables'
// classes; called while the DGN module starts.
void odDgRegisterLineStyleDatabaseHooks();

// The units factors of line-style definitions stored in a file: `g` for
// lengths in master units (units of resolution per master unit), `m` for
// units of resolution per storage unit, both of the default model; 1 each
// without one.
void odDgLineStyleUnitsFactors(OdDgDatabase* db, double& g, double& m);
