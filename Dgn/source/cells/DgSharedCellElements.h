// Shared cell definitions (element type 34) and shared cell references
// (element type 35), declared by hand because they read and write their own
// record fields.
//
// A definition holds its children once, in its own coordinates; each
// reference places the definition by translation(origin) x transformation.
// Definitions may contain references to other definitions, so every walk
// through them (drawing, extents, explode, class map) keeps the chain of
// definitions it is inside and stops with a warning where a definition would
// contain itself.
#pragma once

#include <functional>
#include <memory>
#include <set>

#include "OdGeMatrix3d.h"
#include "OdGiDgLinetypeModifiers.h"
#include "OdGePoint3d.h"
#include "elements/DgElementReactor.h"
#include "elements/DgElement.h"

class OdDgSharedCellDefinitionRecord;
class OdDgSharedCellReferenceRecord;
class OdDgElementIterator;
struct OdGiClipBoundary;
class OdGiExtendedClipBoundary;
class OdDgSharedCellReference;

// Attached to each loaded child of a definition: a child that changes
// tells its definition, whose cached extents go stale and whose references
// hear of it. Transient; holds the definition's id only.
class OdDgSharedCellDefReactor : public OdDgElementReactor
{
public:
  OdDgElementId definitionId() const { return m_definition; }
  void setDefinitionId(const OdDgElementId& id) { m_definition = id; }
  void modified(const OdDgElement* element) override;

private:
  OdDgElementId m_definition;
};
typedef OdSmartPtr<OdDgSharedCellDefReactor> OdDgSharedCellDefReactorPtr;

// The child's definition reactor, made when it has none; an existing one is
// pointed at `definition`, so that a child carries one at most. Null for a
// null or erased child.
OdDgSharedCellDefReactorPtr odDgAttachDefinitionReactor(const OdDgElementId& child, const OdDgElementId& definition);

class OdDgSharedCellDefinition : public OdDgGraphicsElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgSharedCellDefinition);

public:
  OdDgSharedCellDefinition();
  bool isPlainElement() const override { return false; }
  // A definition keeps its units when a model's units change: its
  // references place it in theirs.
  OdResult applyModelUnitScale(double) override { return eOk; }

  // The name is the string linkage text of key 1, the description that of
  // key 2.
  OdString getName() const;
  // Write check; renames the definition and every reference listed with
  // it, so that they keep finding it by name.
  OdResult setName(const OdString& name);
  OdString getDescription() const;
  OdResult setDescription(const OdString& text);
  OdGePoint3d getOrigin() const;
  OdResult setOrigin(const OdGePoint3d& origin);
  // Whether the definition's contents were drawn in a 3D model: the 3D bit
  // of its display block (properties bit 11). The setter checks write
  // access; the record keeps its layout either way.
  bool get3dFormat() const { return getPropertyBit11(); }
  OdResult set3dFormat(bool on);
  // The display block's bit 0x0800 alone (it switches the display order
  // off), after the write check; false without a display block.
  bool setPropertyBit11(int value)
  {
    assertWriteEnabled();
    return OdDgGraphicsElement::setPropertyBit11(value);
  }
  // The 3 by 3 part; setting drops any translation.
  OdGeMatrix3d getTransformation() const;
  OdResult setTransformation(const OdGeMatrix3d& m);
  OdUInt16 getClassMap() const;
  OdGePoint3d getRangeLow() const;
  OdGePoint3d getRangeHigh() const;
  OdUInt8 getFlagByte0() const;
  OdUInt8 getFlagByte1() const;
  // Bit 2 of the shared cell flags linkage (0x56EA).
  bool isAnnotative() const;
  // Write check; the other bits of the flag word stay, and a flag word
  // that becomes 0 leaves no linkage.
  OdResult setAnnotative(bool on);

  // Write check, then the element joins the definition's children (a new
  // element joins the definition's database first). The stored range
  // follows the children's extents.
  void add(OdDgElement* element);
  // Runs `adds` (which may add components to any number of definitions,
  // on this thread) and refreshes each definition's stored range once,
  // after them, instead of once per child: each refresh walks every child,
  // so a definition read child by child cost the square of its size. Each
  // stored range ends as the refresh after the last add leaves it, taken
  // over the children the definition has at the end (a complex child's
  // own components included); inside, the ranges are stale. An exception
  // from `adds` passes on after the ranges are refreshed.
  static void addComponents(const std::function<void()>& adds);
  // The children from the first, erased ones skipped.
  OdSmartPtr<OdDgElementIterator> createIterator(bool skipErased = true) const;

  // The references known to use this definition (they register when they
  // load, join a model or take its name). Kept in memory only.
  const OdDgElementIdSet& referenceIds() const { return m_references; }
  void addReference(const OdDgElementId& id);
  void removeReference(const OdDgElementId& id);
  // A child changed: the cached extents are stale; the references draw
  // the definition afresh at their next drawing.
  void notifyReferences();
  // Whether the definition is other than it was read from the file: new,
  // or it, one of the elements below it (erased ones too) or a definition
  // that a nested reference places changed since.
  bool isChangedSinceLoadWithElements() const;
  // The save's step for `record`, just written for this definition: a
  // definition other than it was read is stored with the range of what it
  // shows now (empty when it shows nothing). One as read keeps its bytes:
  // their range is what the program that wrote them measured.
  void writeCurrentRange(OdDgByteArray& record) const;
  // Gives every loaded child its definition reactor; runs once, when the
  // first reference registers (on the loading thread, after the workers),
  // and children added later get theirs as they join.
  void attachChildReactors();
  // A definition keeps its children's units when it changes model; its
  // loaded children get their definition reactor.
  void moveToModel(const OdDgElementId& modelId) override;

  // The graphic element's traits; the flags tell a drawing that the
  // definition's contents are drawn as a group.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  // The transform of every child, then, for a factor that differs from 1
  // by more than 1e-10, the line-style scales of the children and their
  // children multiplied by it.
  OdResult transformByWithLineStyleScale(const OdGeMatrix3d& xform, double factor);

  // Draws each live child as a drawable of its own: in display order (by
  // priority) when the children's priorities ask for another order than
  // the list's, else in list order. The order is worked out once and again
  // after children join, change or are erased; never while display
  // property bit 11 is set.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  void subViewportDraw(OdGiViewportDraw* vd) const override;
  // The box around the children's extents, in the definition's own
  // coordinates; eInvalidExtents when no child has any.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  // Every child moves; origin and transformation stay.
  OdResult subTransformBy(const OdGeMatrix3d& xform) override;
  // While the extents are being computed (nested tags read it).
  bool isComputingExtents() const { return m_computingExtents; }

  const OdDgSharedCellDefinitionRecord& definitionRecord() const;

  // The undo record of a display-order change: the child list as it stood
  // before, after the definition's own record.
  static constexpr OdInt16 kUndoChildList = 1;
  OdResult applyPartialUndo(OdDgFiler* filer, OdInt16 opcode) override;

  // Write check, then copies the model's live graphic elements (raster
  // frames and elements with properties bit 0x0080 left out) into the
  // definition with the database's clone (`cloningOption` is its
  // duplicate-record mode, 1 to 5): placed with the model's global origin
  // at the definition's origin and scaled from the model's units to those
  // of the definition database's default (else active, else first) model;
  // 2D copies become 3D. Definitions the copies bring along are scaled the
  // same way, line-style scales included, and B-rep cells take the factor.
  // True when the definition has more children afterwards. OdError
  // (eNotInDatabase) for a definition outside a database; false for a
  // model without one. Any failure answers false and leaves definition
  // and databases as they were.
  bool addModelContents(const OdDgModel* model, int cloningOption = 1);

  // Write check, then shifts the display priorities of the listed
  // children (a listed cell: those of the elements below it) by one common
  // amount: mode 3 above every other child, 0 below every other child, 1
  // just above `child`, 2 just below it. The child list keeps its order;
  // the drawing order is worked out again. False, with nothing changed, for
  // an empty list (no write check then), a mode outside 0 to 3, a list
  // naming no live child, or for modes 1 and 2 a `child` that is not one.
  bool changeDisplayOrder(const std::vector<OdDgElementId>& ids, const OdDgElementId& child, OdUInt32 mode);

  // Walks the elements of `it` (3D cells without B-rep data down to their
  // own children): each 3D cell with B-rep data takes its model's pending
  // unit scale into its transformation and, for a factor that differs
  // from 1 by more than 1e-10, the factor into the scale of its first
  // B-rep linkage (a cell without one gets a new one of that scale).
  // Copies that come from a database of other units need this.
  static void rescaleBRepCells(OdDgElementIterator* it, double factor);

protected:
  // Copies of the graphic children.
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;

private:
  OdResult changeDefinition(const std::function<OdResult(OdDgSharedCellDefinitionRecord&)>& change);
  // The stored range and display range around the children's extents.
  void refreshStoredRange();
  // The refreshes addComponents held on this thread, made now.
  static void refreshHeldRanges();

  mutable std::shared_ptr<OdDgSharedCellDefinitionRecord> m_fields;
  mutable bool m_fieldsRead = false;
  // The children in the order they are drawn (see subWorldDraw).
  std::vector<OdDgElementId> displayOrder() const;

public:
  // A child was added, erased or changed: the extents and the drawing order
  // are built again when next asked.
  void invalidateDisplayOrder()
  {
    m_displayArrayStale = true;
    setExtentsStale(true);
  }

private:

  OdDgElementIdSet m_references;
  mutable std::vector<OdDgElementId> m_displayOrder;
  mutable bool m_displayArrayStale = true;
  mutable bool m_drawInListOrder = true;
  mutable bool m_computingExtents = false;
  // Inside addComponents: a range refresh is due at the end.
  bool m_rangeRefreshPending = false;
  bool m_childReactorsAttached = false;
};
typedef OdSmartPtr<OdDgSharedCellDefinition> OdDgSharedCellDefinitionPtr;

class OdDgSharedCellReference : public OdDgGraphicsElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgSharedCellReference);

public:
  OdDgSharedCellReference();
  bool isPlainElement() const override { return false; }

  // The name of the definition it places (string linkage key 1).
  OdString getDefinitionName() const;
  // Write check; a new non-empty name moves the reference from its old
  // definition's list to that of the definition of the new name.
  void setDefinitionName(const OdString& name);
  // The definition: by the cached id, by a dependency link of the
  // reference's own (application 10006) or another link to a type 34
  // element, else by name in the database's table. Null when none.
  // OdError(eNotThatKindOfClass) for a cached or named id that opens to
  // something else.
  OdDgSharedCellDefinitionPtr findDefinition() const;
  // Adds a link by handle to the definition (application 10006).
  OdResult linkDefinitionByHandle(const OdDgElementId& definitionId);
  // A reference made only to be drawn, which is in no database and so
  // cannot look its definition up, is given it; findDefinition answers it
  // while it opens to a definition.
  void setDefinitionForDrawing(const OdDgElementId& definitionId) const { m_definitionId = definitionId; }

  OdGeMatrix3d getTransformation() const;
  // Stored without its translation column.
  OdResult setTransformation(const OdGeMatrix3d& m);
  OdGePoint3d getOrigin() const;
  OdResult setOrigin(const OdGePoint3d& origin);
  // translation(origin) x transformation.
  OdGeMatrix3d getPlacement() const;
  OdGePoint3d getRangeLow() const;
  OdGePoint3d getRangeHigh() const;
  // The class map as stored.
  OdUInt16 getStoredClassMap() const;
  // The class map worked out from the definition (the reference's own class
  // and that of every child, nested cells and references included); the
  // stored one when the definition is not found.
  OdUInt16 getClassMap() const;
  // Stores the value unchanged; works on an element open for read too, as
  // the map is derived data.
  OdResult setClassMap(OdUInt16 map);
  // The 16-bit word an instance of a V7 file keeps where this record keeps
  // its class map (1 for the classes of a new reference): stored there, and
  // like the class map without the write gate.
  OdUInt16 getScaleWord() const { return getStoredClassMap(); }
  OdResult setScaleWord(OdUInt16 word) { return setClassMap(word); }
  // The line-style modifiers the reference draws its definition with, in
  // its line-style modification linkage: the first one takes them (a new
  // one when it has none), the others stay. Write check.
  void setLineStyleModifiers(const OdGiDgLinetypeModifiers& modifiers);
  OdUInt32 getInstanceWord() const;
  OdUInt16 getOverrideFlags() const;

  bool getOverrideBit0() const;   // level
  bool getOverrideBit1() const;
  bool getOverrideBit2() const;   // class
  bool getOverrideBit3() const;   // colour
  bool getOverrideBit4() const;   // line weight
  bool getOverrideBit5() const;   // line style
  bool getOverrideBit6() const;
  OdResult setOverrideBit0(bool on);
  OdResult setOverrideBit1(bool on);
  OdResult setOverrideBit2(bool on);
  OdResult setOverrideBit3(bool on);
  OdResult setOverrideBit4(bool on);
  OdResult setOverrideBit5(bool on);
  OdResult setOverrideBit6(bool on);

  // Nested references whose enclosing reference overrides the line style
  // draw their definition with its own styles when this is set.
  bool getDropStyleOverrides() const { return m_dropStyleOverrides; }
  void setDropStyleOverrides(bool on) { m_dropStyleOverrides = on; }

  // A reference outside a database's models takes the units of the
  // database's active model for its line-style scale unless this is set.
  bool getNoActiveModelScale() const { return m_noActiveModelScale; }
  void setNoActiveModelScale(bool on) { m_noActiveModelScale = on; }

  // Lengths of the transformation's axes; setting one rescales that axis
  // alone. eInvalidInput without an output, or for a length that is not a
  // finite number, or an axis of length 0.
  OdResult getXScale(double* scale) const;
  OdResult getYScale(double* scale) const;
  OdResult getZScale(double* scale) const;
  OdResult setXScale(double scale);
  OdResult setYScale(double scale);
  OdResult setZScale(double scale);

  // Annotation: the scale is kept in an X-attribute (handler 0x57020000),
  // whose presence makes the reference annotative; override bit 7 follows.
  // Annotative only when the definition (if found) is annotative too.
  bool isAnnotative() const;
  // 1.0 without the X-attribute.
  double getAnnotationScale() const;
  // Write check; values not above 0 change nothing. The reference is
  // scaled about its origin by new / old (an old scale of 0, which only a
  // file brings, rescales nothing).
  OdResult setAnnotationScale(double scale);
  // Write check; switching on a reference of scale 1 in a model takes the
  // model's annotation scale.
  OdResult setAnnotative(bool on);

  // The stored class map is not 0, the instance word is 0 and the element
  // is not invisible.
  bool isDisplayable() const;

  // The boundary clip (linkage 0x56DC) in world XY: false when there is
  // none. With `extended` the loops go into `loops` (counts: the first
  // positive, later ones negative), else all points into `boundary`.
  bool getClipBoundary(OdGiClipBoundary& boundary, OdGiExtendedClipBoundary* loops = nullptr,
                       bool extended = false) const;
  // Write check; replaces the boundary clip linkage by the boundary.
  OdResult setClipBoundary(const OdGiClipBoundary& boundary);

  // Registers the reference with its definition / takes it out.
  void registerWithDefinition() const;
  void unregisterFromDefinition() const;

  void afterLoad() override;
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;

  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  void subViewportDraw(OdGiViewportDraw* vd) const override;
  // The definition's extents under the placement; nothing (eOk, extents
  // unchanged) for a reference that draws nothing; the stored range when
  // the definition is not found.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;

  const OdDgSharedCellReferenceRecord& referenceRecord() const;
  // A changed reference is written with the class map of its definition as
  // it stands; one never measured (made here, its range empty) also with
  // the definition's range and flags linkages. References read from files
  // keep the range and flags they were stored with, until the save.
  void writeRecord(OdDgByteArray& record) const override;
  // The save's step for `record`, just written for this reference: when
  // its definition is other than it was read (see
  // isChangedSinceLoadWithElements), the reference is stored with that
  // definition's current range (empty when it shows nothing), the class
  // map it gives and its last flags linkage, whatever the reference's own
  // state. Without a definition, or with one as read, nothing changes.
  void writeDefinitionState(OdDgByteArray& record) const;

  // A new element outside any database with this record and the element
  // scale factor.
  OdDgElementPtr clone() const;
  // The reference as an ordinary cell of the other dimension, centred on
  // the reference's extents and holding the converted explode result; the
  // reference itself when it already has that dimension (display
  // properties bit 11; 3D without a display block).
  OdDgElementPtr convertTo2d() const;
  OdDgElementPtr convertTo3d() const;

  // A reference the view does not show answers eOk and leaves `extents`
  // as they were (a cell holding it adds nothing for it). A
  // view-independent reference is measured as it faces the view: its
  // transformation turned by the view's rotation for the time of the
  // measure. Others as every graphic element.
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;

  // A change of units by `factor`: origin, transformation and a valid
  // range scale about the world origin, then the sizes kept beside them
  // (scaleProperties). A factor of 1 changes nothing; eInvalidInput,
  // nothing changed, for 0 or a factor that is not finite.
  OdResult applyUnitScale(double factor);
  // Entering a model scales the placement from UORs to the model's
  // working units (applyUnitScale), as every element's sizes follow them.
  void moveToModel(const OdDgElementId& modelId) override;

protected:
  // One ordinary cell holding transformed copies of the definition's
  // children (see DgSharedCellExplode.cpp).
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  friend class OdDgSharedCellDefinition;
  friend bool odDgTranslateSharedCellReference(OdDgElement& clone, const OdDgIdMapping& mapping);
  OdResult changeReference(const std::function<OdResult(OdDgSharedCellReferenceRecord&)>& change);
  OdResult setOverride(OdUInt16 bit, bool on);
  OdResult axisScale(int axis, double* scale) const;
  OdResult setAxisScale(int axis, double scale);
  // Stores the annotation X-attribute (none for `on` false) and bit 7.
  OdResult storeAnnotation(bool on, double scale);
  // The definition id by link or name, whether or not a link forbids the
  // name (used for the class map).
  OdDgElementId resolveDefinitionId() const;
  OdUInt16 computeClassMap() const;
  // Gives the reference the definition's last flags linkage (none when it
  // has none); true when its linkages changed.
  bool takeFlagLinkagesOf(const OdDgSharedCellDefinition& definition) const;
  bool pushClipBoundary(OdGiWorldDraw* wd) const;
  // The extents of the definition under these fields' placement.
  OdResult extentsWith(const OdDgSharedCellReferenceRecord& fields, OdGeExtents3d& extents) const;

  mutable std::shared_ptr<OdDgSharedCellReferenceRecord> m_fields;
  mutable bool m_fieldsRead = false;
  mutable OdDgElementId m_definitionId;
  bool m_dropStyleOverrides = false;
  bool m_noActiveModelScale = false;
  // The traits keep a pointer to the line-style modifiers they draw with:
  // true widths scaled to the model's units live here while the
  // definition draws.
  mutable std::shared_ptr<OdGiDgLinetypeModifiers> m_drawModifiers;
};
typedef OdSmartPtr<OdDgSharedCellReference> OdDgSharedCellReferencePtr;

// The 2D (or 3D) form of a shared cell reference (see
// OdDgSharedCellReference::convertTo2d): OdError(eNullObjectPointer) for
// no element, OdError(eWrongObjectType) for another kind.
OdDgElementPtr odDgConvertSharedCellReference(const OdDgElement* element, bool toThreeD);

// The B-rep rescale of one element and its children, as copied elements of
// a definition need it: the record forgets its model and its pending unit
// scale; a 3D cell with B-rep data takes the factor into its first B-rep
// linkage (see rescaleBRepCells); then every live child the same way.
void odDgRescaleBRepData(OdDgElement* element, double factor);

// Gives the database (database/DgDatabaseHooks.h) the shared cell
// definition class its definition table holds; called while the DGN module
// starts.
void odDgRegisterCellDatabaseHooks();

class OdDgElementTypeTable;
// Gives the loader's table the save steps of shared cell definitions and
// references (writeCurrentRange, writeDefinitionState); called while the
// DGN module starts.
void odDgRegisterSharedCellSaveHooks(OdDgElementTypeTable& table);
