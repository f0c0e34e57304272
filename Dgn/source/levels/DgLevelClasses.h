// The element classes of levels and level tables.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <vector>

#include "elements/DgCmColor.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgElement.h"

class OdDgLevelTableRecord;
class OdDgLevelMaskImpl;
class OdDgLevelMaskIndexCache;

// One level (table kind 1). The level's own fields live in its record and
// are read afresh by every getter; the material assignments and the used
// switch are run-time state of the object and never stored.
class OdDgLevelTableRecord : public OdDgTableRecord
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLevelTableRecord);

public:
  OdDgLevelTableRecord();
  ~OdDgLevelTableRecord() override;

  OdUInt32 getEntryId() const override;
  void setEntryId(OdUInt32 id) override;
  OdUInt32 getNumber() const;
  void setNumber(OdUInt32 number);

  // Colours as colour objects: the low 16 bits of the stored index read as
  // a signed DGN index (OdError(eInvalidInput) below -2); set stores the
  // object's colour index.
  OdDgCmColor getElementColor() const;
  void setElementColor(const OdDgCmColor& color);
  OdUInt32 getElementColorIndex() const;
  void setElementColorIndex(OdUInt32 index);
  OdUInt32 getElementLineStyleEntryId() const;
  void setElementLineStyleEntryId(OdUInt32 style);
  OdUInt32 getElementLineWeight() const;
  void setElementLineWeight(OdUInt32 weight);
  OdDgCmColor getOverrideColor() const;
  void setOverrideColor(const OdDgCmColor& color);
  OdUInt32 getOverrideColorIndex() const;
  void setOverrideColorIndex(OdUInt32 index);
  OdUInt32 getOverrideLineStyleEntryId() const;
  void setOverrideLineStyleEntryId(OdUInt32 style);
  OdUInt32 getOverrideLineWeight() const;
  void setOverrideLineWeight(OdUInt32 weight);

  // Stored 0 and 0xFFFFFFFF mean no time stamp; getTimeStamp converts the
  // stored seconds whatever they are.
  bool hasTimeStamp() const;
  OdTimeStamp getTimeStamp() const;
  // `clear` stores 0; a time before 1970 stores 0xFFFFFFFF.
  void setTimeStamp(bool clear, const OdTimeStamp& time);

  // Flag word switches. Every setter passes the write check and changes
  // its bit only.
  bool getUseOverrideColor() const;
  void setUseOverrideColor(bool on);
  bool getUseOverrideLineStyle() const;
  void setUseOverrideLineStyle(bool on);
  bool getUseOverrideLineWeight() const;
  void setUseOverrideLineWeight(bool on);
  bool getUseOverrideFillColor() const;
  void setUseOverrideFillColor(bool on);
  bool getIsDisplayed() const;
  void setIsDisplayed(bool on);
  bool getIsPlotted() const;
  void setIsPlotted(bool on);
  bool getFlagBit7() const { return getFlagWordBit(0x0080); }
  void setFlagBit7(bool on) { setFlagWordBit(0x0080, on); }
  bool getFlagBit9() const { return getFlagWordBit(0x0200); }
  void setFlagBit9(bool on) { setFlagWordBit(0x0200, on); }
  bool getFlagBit10() const { return getFlagWordBit(0x0400); }
  void setFlagBit10(bool on) { setFlagWordBit(0x0400, on); }
  bool getFlagBit11() const { return getFlagWordBit(0x0800); }
  void setFlagBit11(bool on) { setFlagWordBit(0x0800, on); }
  // Bit 14: the level is frozen.
  bool getFlagBit14() const { return getFlagWordBit(0x4000); }
  void setFlagBit14(bool on) { setFlagWordBit(0x4000, on); }
  bool getFlagBit15() const { return getFlagWordBit(0x8000); }
  void setFlagBit15(bool on) { setFlagWordBit(0x8000, on); }
  OdUInt16 getFlagWord() const;
  // 0 to 3 (1 locked); values other than 1, 2 and 3 store 0.
  OdUInt32 getElementAccess() const;
  void setElementAccess(OdUInt32 access);

  // The description (string linkage key 2).
  OdString getDescription() const;
  void setDescription(const OdString& text);

  // Method 2 (by alpha) in the top byte, alpha (255 opaque) in the low one.
  OdUInt32 getTransparency() const;
  void setTransparency(OdUInt32 value);
  bool hasTransparency() const;
  // Kept times 1000; set clamps to -500..500.
  OdInt32 getPriority() const;
  void setPriority(OdInt32 priority);

  OdString getOverrideMaterialName() const;
  void setOverrideMaterialName(const OdString& name);
  OdString getOverrideMaterialPalette() const;
  void setOverrideMaterialPalette(const OdString& palette);
  OdString getElementMaterialName() const;
  void setElementMaterialName(const OdString& name);
  OdString getElementMaterialPalette() const;
  void setElementMaterialPalette(const OdString& palette);

  // Materials by id: the material table record the level names, by the
  // handle its internal material linkage keeps (kind 0 the element
  // material, kind 1 the override material) beside the name. Setting a
  // material record takes its name and clears the palette; any other id
  // (null, unopenable, another kind of element) clears name, palette and
  // handle.
  OdDgElementId getOverrideMaterialId() const;
  void setOverrideMaterialId(const OdDgElementId& id);
  OdDgElementId getElementMaterialId() const;
  void setElementMaterialId(const OdDgElementId& id);

  // One material name per key (a colour index), in key order. An index out
  // of range does nothing; get then answers key 0 and an empty name.
  OdUInt32 getMaterialAssignmentCount() const;
  std::pair<OdInt32, OdString> getMaterialAssignment(OdUInt32 index) const;
  // The key decides which entry changes; the index only has to be in range.
  void setMaterialAssignment(OdUInt32 index, const std::pair<OdInt32, OdString>& assignment);
  void addMaterialAssignment(const std::pair<OdInt32, OdString>& assignment);
  void removeMaterialAssignment(OdUInt32 index);
  // The database's material assignments keeping this level in step: the
  // colour index takes the material (`takes`), or no longer does when it
  // names that material. Nothing is reported back.
  void tellColorMaterial(OdInt32 key, const OdString& material, bool takes);
  // After a clone's generic translation: the level the mapping cloned
  // into this one hands its material assignments over, each told to this
  // database's material table. OdError(eNotThatKindOfClass) when that
  // source is not a level.
  void translateLevelReferences(const OdDgIdMapping& mapping);

  // True colours, kept for the levels of reference level tables.
  bool getOverrideColorIsTrueColor() const;
  OdDgCmColor getOverrideTrueColor() const;

  // Set by the level table's scan of the models for every level in use.
  bool getIsUsed() const;
  void setIsUsed(bool used);

  // How many elements the element core's level setters moved onto the
  // level (elements/DgLevelUsage.cpp); run-time state, never stored.
  OdUInt32 getElementUsageCount() const { return m_usage.load(); }
  // The count after adding one, or after taking one away (0 stays 0).
  OdUInt32 incrementElementUsage() const;
  OdUInt32 decrementElementUsage() const;

  // Set and read by the host only: a level it shows whatever its own
  // switches say (see layerFlags). Run-time state, never stored.
  bool getRunTimeSwitch2() const;
  void setRunTimeSwitch2(bool on);

  // The level as a layer for drawing: `flags` with frozen (0x40000), off
  // (0x80000), plottable (0x100000) and default layer (0x20000) decided by
  // the level; frozen and off go again for a level the host shows anyway
  // (the host's level display option on and the second run-time switch
  // set). Reading only: drawing never changes a stored flag.
  OdUInt32 layerFlags(OdUInt32 flags) const;
  // The level's colour, line style and weight as a layer gives them to
  // what it draws: no colour for index 0xFFFFFFFF, a DGN index colour up to
  // 255, a larger index the true colour of the database's extended colour
  // (DGN index 0 when there is no such colour); the null line style for
  // style 0 or outside a database, else the line style table's style of
  // that entry id.
  struct LayerTraits
  {
    bool hasColor = false;
    OdDgCmColor color;
    OdDgElementId lineStyleId;
    OdUInt32 lineWeight = 0;
  };
  LayerTraits layerTraits() const;

  // The level as the drawable of a layer: its layer flags, and its colour,
  // line style and weight given to `traits` when there are traits. The
  // level's setAttributes stays that of an element without a display block
  // (everything by level), which the element walks rely on.
  OdUInt32 setLayerAttributes(OdGiSubEntityTraits* traits) const;
  // Draws nothing. False (per-viewport traits needed) in a DGN drawing
  // with level symbology on (display flag 10), for a level using any of
  // its overrides, or with a line weight in a DGN drawing.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  // The layer's traits in one viewport of a DGN drawing: the override
  // colour, weight and line style where level symbology is on and the
  // level's switch asks for them, else the level's own; line styles above
  // 7 draw as style 0 while custom line styles are off (display flag 8).
  void subViewportDraw(OdGiViewportDraw* vd) const override;

  // The fields as the record reader holds them (a copy), with this
  // object's run-time state.
  CDGLevel fields() const;
  // Several of the own fields at once: `edit` changes a copy of them as
  // the setters above would, one after the other, and the record is
  // written once, with the write check, instead of once a field. A level
  // made from another format's settings takes them all this way.
  void changeFields(const std::function<void(CDGLevel&)>& edit);
  // The default level (entry id 64) cannot be erased
  // (eCannotBeErasedByCaller).
  OdResult subErase(bool erasing) override;

protected:
  // The assignments are run-time state: a clone takes them along here.
  OdDgElementPtr subDeepClone(OdDgCloneIdMap& map) const override;
  OdDgElementPtr subWblockClone(OdDgCloneIdMap& map) const override;
  OdDgElementPtr subDeepClone(OdDgIdMapping& mapping) const override;
  OdDgElementPtr subWblockClone(OdDgIdMapping& mapping) const override;

private:
  bool getFlagWordBit(OdUInt16 mask) const;
  void setFlagWordBit(OdUInt16 mask, bool on);
  template <class F> void change(F f);
  CDGLevel& runTimeState() const;
  // The clone, given the assignments this level holds (nothing for itself).
  OdDgElementPtr copyRunTimeStateTo(const OdDgElementPtr& clone) const;

  // Sets name, palette and handle of one material pair from an id.
  void setMaterialId(const OdDgElementId& id, bool override);

  mutable std::unique_ptr<CDGLevel> m_runTime;
  mutable std::atomic<OdUInt32> m_usage{0};
};
typedef OdSmartPtr<OdDgLevelTableRecord> OdDgLevelTableRecordPtr;

class OdDgIdMapping;
// The level table: the levels of the database (or of one reference
// attachment), found by name, entry id or number among its components.
class OdDgLevelTable : public OdDgTable
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLevelTable);

public:
  OdDgLevelTable();
  OdDgElementId getAt(const OdString& name, bool includeErased = false) const;
  OdDgElementId getAt(OdUInt32 entryId, bool includeErased = false) const;
  OdDgElementId getAtNumber(OdUInt32 number) const;
  bool has(const OdString& name) const { return !getAt(name).isNull(); }
  OdUInt32 getLevelCount() const;
  // The highest entry id among the levels not erased, the default level's
  // 64 aside, and the highest level number (64 counts there); 0 for none.
  OdUInt32 getMaxEntryId() const;
  OdUInt32 getMaxNumber() const;
  // Write check, then the level joins the table (see odDgLevelTableAdd in
  // DgLevelTable.h for how its entry id and number are chosen); the level's
  // id in the table. OdError for a level the table refuses. Unless
  // skipped, a level that is new to the table (not the revival of an
  // erased namesake) is shown or hidden, as it is displayed and not
  // frozen, in the level masks it concerns: those of the reference
  // attachment that owns a reference table, else the file's own masks of
  // every view.
  OdDgElementId add(OdDgLevelTableRecord* level, bool skipLevelMaskUpdate = false);
  // A reference attachment's table rather than the database's own.
  bool isReferenceLevelTable() const;
  // Copying: the owner attachment handle follows the copy of its
  // attachment; a handle the mapping does not know stays as it is.
  void translateReferences(const OdDgIdMapping& mapping);
  // Bit 0 of the table flags; the other bits stay as stored.
  bool getFlagBit0() const;
  void setFlagBit0(bool on);
  // The attachment's file name (string linkage key 1) and model name (key
  // 42) of a reference table.
  OdString getReferenceFileName() const;
  void setReferenceFileName(const OdString& name);
  OdString getReferenceModelName() const;
  void setReferenceModelName(const OdString& name);
  // Sets the run-time used switch of every level a graphic element of a
  // model names; switches are only ever set here.
  void markUsedLevels();

  // The levels by number that the look-ups by number answer from
  // (odDgLevelTableGetAtNumber keeps it): each number's levels in table
  // order, erased ones too, and the erased ones it could not read.
  struct NumberIndex
  {
    std::map<OdUInt32, std::vector<OdDgElementId>> levels;
    std::vector<OdDgElementId> unread;
    std::size_t count = 0;
    OdUInt32 generation = 0;
    OdUInt32 rewrites = 0;
    bool built = false;
  };
  // A level of the table took another number through its own setters: the
  // index is built again at the next look-up.
  void levelNumberChanged() { m_numbers.built = false; }
  NumberIndex& numberIndex() const { return m_numbers; }

private:
  mutable NumberIndex m_numbers;
};
typedef OdSmartPtr<OdDgLevelTable> OdDgLevelTablePtr;

// A level mask (element type 99): which levels one view shows, for the file
// itself or one reference attachment, as entry-id bits and, where the mask
// has them, name states by the database's level-mask index table (which
// take precedence while determined).
class OdDgIdMapping;
class OdDgLevelMask : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLevelMask);

public:
  OdDgLevelMask();

  OdUInt16 getViewIndex() const;
  // eInvalidInput (nothing changed) above 7.
  OdResult setViewIndex(OdUInt16 index);
  OdUInt64 getLevelTableHandle() const;
  void setLevelTableHandle(OdUInt64 handle);
  void setReferenceAttachId(const OdDgElementId& id);
  // The reference the mask applies to: its handle resolved (null when the
  // mask belongs to a reference level-mask group), or with handle 0 an
  // owner that is a reference attachment; null for the file's own masks.
  OdDgElementId getReferenceAttachId() const;
  OdUInt32 getMaxLevelEntryId() const;
  // 0 undetermined, 1 visible, 2 hidden.
  OdUInt32 getLevelIsVisible(const OdDgElementId& levelId, bool hideUncoveredLevels = false) const;
  bool getLevelIsVisibleByEntryId(OdUInt32 entryId) const;
  OdUInt32 getLevelIsVisibleByName(const OdString& name, bool hideUncoveredLevels = false) const;
  // The name state of the level with that entry id where the mask keeps
  // name states and the index table knows its name, and always its
  // entry-id bit.
  void setLevelIsVisible(OdUInt32 entryId, bool visible);
  // Each level (entry id, visible) as setLevelIsVisible sets it, in order,
  // with the record written once: a whole view's mask costs one rewrite
  // rather than one a level.
  void setLevelsVisible(const std::vector<std::pair<OdUInt32, bool>>& levels);
  // The name state of `name` where the mask keeps name states (the name
  // indexed first when the index table lacks it); the entry-id bit instead
  // where it has none or the state cannot be kept (a mask outside any
  // database). The bit is not touched when the name state was set.
  void setLevelIsVisible(OdUInt32 entryId, const OdString& name, bool visible);
  // After the mask was copied from `source` into another database: entry
  // ids do not carry over, names do. Each level of the mask's table here
  // takes the visibility `source` gives the first level of the same name
  // (case-sensitive) in its own table; a level without a namesake shows.
  void takeVisibilityByName(const OdDgLevelMask& source);
  // After cloning: the attachment handle names the clone of what it named
  // where that was cloned too; other handles stay.
  void translateReferences(const OdDgIdMapping& mapping);
  // The stored fields and name states as the record reader holds them.
  OdDgLevelMaskImpl fields() const;
  // The k-th entry the mask decides: with name states and k below their
  // covered count, the level name of index k + 1 and its state; otherwise
  // an empty name and the entry-id bit of entry id k (k from 1 to the
  // level count). State 0 undetermined, 1 visible, 2 hidden; false when
  // there is no such entry (or the name cannot be found).
  bool getLevelEntryAt(OdUInt32 k, OdString& name, OdUInt32& state) const;
  // Finds the levels of `levelTable` this mask hides (by the name state of
  // the level's name where the mask keeps one, else by its entry-id bit)
  // and adds them to the module-wide hidden-level list; those not yet in
  // it are appended to `hidden` when given. Each is handed to `freeze`
  // when given (a viewport freezing its layers). Drawing reads the list:
  // no level's stored flags change. Answers how many levels are hidden.
  OdUInt32 hideMaskedLevels(const std::function<void(const OdDgElementId&)>& freeze, const OdDgElement& levelTable,
                            std::vector<OdDgElementId>* hidden, bool hideUncoveredLevels = false) const;

private:
  void store(OdDgLevelMaskImpl& mask);
  // The level table the mask's levels belong to: the reference's where the
  // mask has one and the database keeps a table for it, else the
  // database's own.
  // With `ownWhenReferenceHasNone` false, a reference's mask whose table
  // the database does not keep gets none.
  OdDgElementPtr levelTable(bool ownWhenReferenceHasNone = true) const;
  bool hasIndexTable() const;
  // The index of a level name in the database's level-mask index table; 0
  // when there is no table or no index.
  OdUInt32 nameIndex(const OdString& name) const;
  // Gives every level of `levels` whose name the index table lacks the next
  // index; the table opened for write only when there is one to add.
  void registerNames(const OdDgElement& levels) const;
  // Name states for a mask without them, where the index table holds names
  // (or the mask's reference has a table of its own): every level's name
  // indexed and its display switch as its state.
  void createNameStates(OdDgLevelMaskImpl& mask) const;
  // Before a level's state is set: its name (and its table's others)
  // indexed, the states widened to the names the table holds.
  void registerLevelNames(OdDgLevelMaskImpl& mask, const OdString& name) const;
  // Gives `name` the next index of the index table and widens the states
  // towards it.
  void addLevelName(OdDgLevelMaskImpl& mask, const OdString& name) const;
  // The state of a level name; the name indexed first when it has no
  // index. False when no state was set (no database, no index for the
  // name); OdError(eInvalidInput) without an index table.
  bool setNameState(OdDgLevelMaskImpl& mask, const OdString& name, bool visible) const;
};
typedef OdSmartPtr<OdDgLevelMask> OdDgLevelMaskPtr;

// One entry of the level-mask index table: a level name (its name linkage)
// and the index masks keep its two bits under, which is also its entry id.
class OdDgLevelMaskIndexTableRecord : public OdDgTableRecord
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLevelMaskIndexTableRecord);

public:
  OdDgLevelMaskIndexTableRecord();
  OdUInt32 getIndex() const;
  void setIndex(OdUInt32 index);
  OdUInt32 getEntryId() const override { return getIndex(); }
  void setEntryId(OdUInt32 id) override { setIndex(id); }
};
typedef OdSmartPtr<OdDgLevelMaskIndexTableRecord> OdDgLevelMaskIndexTableRecordPtr;

// The database's level-mask index table: every level name a mask mentions
// with its index, unique in the database. Look-ups go through maps built
// from the records once and again after the records changed.
class OdDgLevelMaskIndexTable : public OdDgTable
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLevelMaskIndexTable);

public:
  OdDgLevelMaskIndexTable();
  ~OdDgLevelMaskIndexTable() override;

  OdUInt32 getMaxIndex() const;
  void setMaxIndex(OdUInt32 index);
  // Write check, then: eNotThatKindOfClass for another record kind,
  // eEmptyRecordName, eDuplicateRecordName for a live namesake,
  // eDuplicateIndex for an index a live record has. An erased namesake is
  // revived with the new record's content; otherwise the record joins the
  // table and the highest index grows to its index. Nothing changes on
  // failure.
  OdResult addIndexRecord(OdDgLevelMaskIndexTableRecord* record);
  // The index of a name, compared without regard to case; 0 for none.
  OdUInt32 getIndex(const OdString& name) const;
  OdUInt32 getLevelIndex(const OdDgLevelTableRecord* level) const;
  // 0 without a database, a level table or a live level of that entry id.
  OdUInt32 getLevelIndexByEntryId(OdUInt32 entryId) const;
  // The stored name of an index; false (name untouched) when none has it.
  bool getNameAtIndex(OdUInt32 index, OdString& name) const;

private:
  // The maps, built when stale (under the table's pooled lock where
  // threads share the database).
  const OdDgLevelMaskIndexCache& cache() const;
  const std::unique_ptr<OdDgLevelMaskIndexCache> m_cache;
  mutable std::atomic<std::size_t> m_cachedChildren{0};
};
typedef OdSmartPtr<OdDgLevelMaskIndexTable> OdDgLevelMaskIndexTablePtr;

class OdDgFiler;
class OdDgLevelFilterTableImpl;
class OdDgLevelFilterTableRecordImpl;

// A named level filter (table kind 4): its entry id, a linked filter, a
// word and a flag in its record, and one criterion text per member of its
// table, stored as filter member linkages (0x56DD) for the members that
// have one. Its member list is always its table's, merged with its own
// texts by member id. None of its setters checks write access.
class OdDgLevelFilterTableRecord : public OdDgTableRecord
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLevelFilterTableRecord);

public:
  OdDgLevelFilterTableRecord();

  OdUInt32 getEntryId() const override;
  void setEntryId(OdUInt32 id) override;
  OdUInt32 getLinkedFilterEntryId() const;
  void setLinkedFilterEntryId(OdUInt32 id);
  // 1 for a stored 0.
  OdUInt16 getFilterWord() const;
  void setFilterWord(OdUInt16 word);
  bool getFilterFlag() const;
  void setFilterFlag(bool on);

  OdUInt32 getFilterMemberCount() const;
  // Empty, 0 and empty past the count.
  OdString getFilterMemberName(OdUInt32 index) const;
  OdInt32 getFilterMemberType(OdUInt32 index) const;
  OdString getFilterExpressionAt(OdUInt32 index) const;
  // The first member of that name; empty when none.
  OdString getFilterExpression(const OdString& memberName) const;
  // False (nothing changed) past the count or for a member name the list
  // does not hold.
  bool setFilterExpressionAt(OdUInt32 index, const OdString& expression);
  bool setFilterExpression(const OdString& memberName, const OdString& expression);
  // The base filter accepts every level.
  virtual bool filter(const OdDgElement* level) const;

  // The linked filter is named by entry id: a clone reports it to the
  // filer, so that it comes along, and afterwards names its clone's entry
  // id (0xFFFFFFFF, no link, and links to filters not cloned stay). True
  // when the link changed.
  void collectReferences(OdDgFiler* filer) const;
  bool translateReferences(const OdDgIdMapping& mapping);

  // The record's fields with its member list merged with its table's.
  OdDgLevelFilterTableRecordImpl fields() const;
  // Stores the member texts of `merged` that are not empty in place of the
  // record's member linkages (the table does this after its members
  // changed).
  void storeExpressions(const OdDgLevelFilterTableRecordImpl& merged);

private:
  template <class F> void changeFields(F f);
};
typedef OdSmartPtr<OdDgLevelFilterTableRecord> OdDgLevelFilterTableRecordPtr;

// The level filter that evaluates its criteria: a level's name must contain
// the "level-name" text (case-sensitive, no wildcards) and be one of the
// quoted "level-group" names; an empty expression accepts every level. A
// filter record of the same class and record as any other (it answers as a
// level filter record), made by its own createObject.
class OdDgLevelNameAndGroupFilter : public OdDgLevelFilterTableRecord
{
public:
  static OdSmartPtr<OdDgLevelNameAndGroupFilter> createObject();

  bool filter(const OdDgElement* level) const override;

  // Like the record's own expression setters these add no write check of
  // their own.
  bool hasNameExpression() const;
  void clearNameExpression();
  OdString getNameExpression() const;
  void setNameExpression(const OdString& expression);
  bool hasGroupExpression() const;
  void clearGroupExpression();

  OdUInt32 getGroupCount() const;
  // The database's live level of the index-th group name, opened in `mode`;
  // null past the end, outside a database, without a level table or such
  // a level. OdError(eNotThatKindOfClass) when the element under the name
  // is no level.
  // `mode` is kDgOpenForRead (0, the default) or kDgOpenForWrite.
  OdSmartPtr<OdDgLevelTableRecord> getGroupLevel(OdUInt32 index, int mode = 0) const;
  // Write check, then the group list is rewritten from the names it holds
  // (cleared when none remain): adding a name already there, or removing
  // one that is not, changes nothing.
  void addGroup(const OdDgLevelTableRecord* level);
  void removeGroupAt(OdUInt32 index);
  void removeGroup(const OdDgLevelTableRecord* level);
};
typedef OdSmartPtr<OdDgLevelNameAndGroupFilter> OdDgLevelNameAndGroupFilterPtr;

// The level filter table (table kind 4): the filter members a filter can
// test, each with an id, a type, a name and a default text, stored as filter
// member linkages of the table, and the filters themselves. Every change of
// the member list passes the write check and brings every filter's member
// list along.
class OdDgLevelFilterTable : public OdDgTable
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLevelFilterTable);

public:
  OdDgLevelFilterTable();

  // Write check, then: eNotThatKindOfClass for another class,
  // eEmptyRecordName, eDuplicateRecordName for a live namesake. A filter
  // named like an erased one takes its entry id, which the erased one
  // gives up; otherwise the first entry id from 1 that no live filter
  // uses. The filter must be in the table's database.
  void add(OdDgElement* filterRecord);
  // The filter of that exact name (erased ones only when asked); null when
  // none.
  OdDgElementId getAt(const OdString& name, bool includeErased = false) const;

  bool addMember(const OdString& name, OdInt32 type);
  bool removeMember(const OdString& name);
  bool setMember(OdUInt32 index, const OdString& name, OdInt32 type);
  bool setMemberType(const OdString& name, OdInt32 type);
  OdUInt32 getMemberCount() const;
  bool getMember(OdUInt32 index, OdString& name, OdInt32& type) const;
  bool getMemberType(const OdString& name, OdInt32& type) const;
  OdUInt32 getTableValue() const;
  void setTableValue(OdUInt32 value);
  // The 39 standard members (ids 1 to 39) and the name "level-filter", in
  // place of what the table held; a new database's table starts so.
  void initDefaultMembers();

  // The table's fields with its members as stored.
  OdDgLevelFilterTableImpl fields() const;

private:
  template <class F> bool changeMembers(F f);
};
typedef OdSmartPtr<OdDgLevelFilterTable> OdDgLevelFilterTablePtr;
