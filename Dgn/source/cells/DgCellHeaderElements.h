// The cell header classes (element type 2: cells and the kinds derived from
// them), declared by hand because they read and write their own record
// fields. The member-less kinds of cell headers (OLE frames) are declared
// here too.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class OdDgCellRecord;
class OdDgModel;
class OdDgIdMapping;
struct OdDgCellEmbeddedBRep;
struct OdGiClipBoundary;
class OdGiExtendedClipBoundary;
class OdGiWorldDraw;
class OdDgElementIterator;
#include "elements/DgElement.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"

// The members shared by 2D and 3D cell headers (element type 2) and the
// cell kinds derived from them.
// A copy of one cell member outside any database, as a cell's clone and
// explode make it: a nested cell or a text node with copies of its own
// members, any other member with a copy of its record.
OdDgElementPtr odDgCopyOfCellMember(const OdDgElement& member);

class OdDgCellHeaderElement : public OdDgGraphicsElement
{
public:
  OdGePoint3d getOrigin() const;
  OdResult setOrigin(const OdGePoint3d& origin);
  OdGePoint3d getRangeLow() const;
  OdResult setRangeLow(const OdGePoint3d& p);
  OdGePoint3d getRangeHigh() const;
  OdResult setRangeHigh(const OdGePoint3d& p);
  // 3D: the 3 by 3 part in a 4 by 4 matrix; 2D: the 2 by 2 part.
  OdGeMatrix3d getTransformation() const;
  // Stores the transformation (its translation dropped) and moves the
  // members by the change from the old placement to the new one about the
  // origin; degenerate axes are repaired for that move.
  OdResult setTransformation(const OdGeMatrix3d& m);
  // With `moveMembers` false the matrix is only stored (a cell being
  // assembled whose members already stand where they belong).
  OdResult setTransformation(const OdGeMatrix3d& m, bool moveMembers);
  // The 2D forms: the origin's x and y and the 2 by 2 block.
  OdGePoint2d getOrigin2d() const;
  OdGeMatrix2d getTransformation2d() const;
  // Multiplies the stored transformation by a uniform scaling; members,
  // origin and range stay. eInvalidInput for a factor that is not finite.
  OdResult scaleTransformation(double factor);
  // Virtual, with the child list below: a detailing symbol answers as a
  // cell without name and children for callers that hold it as a cell.
  virtual OdString getName() const;
  // Virtual: a light keeps the name its kind gives it.
  virtual OdResult setName(const OdString& name);
  bool isPlainCell() const;
  // A grouped hole (bit 15 of the properties word) is no plain cell.
  bool isPlainElement() const override { return !getPropertyBit15(); }
  // False for the cell kinds that are not ordinary cells (annotation cells,
  // lights, OLE frames, detailing symbols).
  virtual bool isNormalCell() const;

  // The mask of the element classes used by the cell and its members,
  // nested cells included (bit n for class n).
  OdUInt16 computeClassMap() const;

  // Appends `element` to the cell's children (appendMember). Virtual: a
  // kind may keep its child list to itself, as a detailing symbol does
  // while its children are hidden.
  virtual void add(OdDgElement* element);
  // The child list's own append, whatever the kind: what a kind uses to
  // build its own parts, and what loading and the library's copies use, so
  // that a copy of a cell that hides its children still gets them.
  // A database-resident cell adds a new element to its database; a cell
  // outside a database keeps the element until the cell joins one. An
  // element of another database is refused (eWrongDatabase), so is no
  // element (eNullObjectPointer), the cell itself or a cell holding it
  // (eInvalidInput), and a member of another cell (eAlreadyInDb).
  void appendMember(OdDgElement* element);
  // Fills the cell with copies of the model's live graphic elements, placed
  // by the cell (odDgAddModelContents, DgCellFill.h: `cloningOption` is the
  // clone's duplicate-record mode). True when the cell gained children; a
  // failure leaves cell and databases as they were.
  bool addModelContents(const OdDgModel* model, int cloningOption = 1);
  // The members, pending ones of a cell outside a database included.
  std::vector<OdDgElementPtr> members(bool skipErased = true) const;
  // The children's ids (a resident cell takes its pending members first).
  virtual OdSmartPtr<OdDgElementIterator> createIterator(bool atBeginning = true, bool skipErased = true) const;
  // The loops of every graphic member, at the cell's deviation.
  bool buildPlanarFaceData(OdDgPlanarFaceData& data) const override;
  // The hole bit (bit 15 of the properties). Set on a database-resident
  // cell, every child then carries the cell's grouped-hole reactor when the
  // cell is a grouped-hole cell and loses it when it is not; clearing the
  // bit leaves the reactors alone.
  OdResult setPropertyBit15(bool on) override;
  // Arms the first region reactor the cell carries, so that its region
  // recalculates on the next graphics change, then sets the element's
  // flag. Reached also through the element base, by the notice at every
  // close.
  void setGraphicsChangedFlag(bool changed) override;
  // A change of what the cell draws: the flag above, then the record's,
  // which the close reports as a graphics change to the cell's reactors.
  void markGraphicsChanged(bool changed);
  // The header keeps its own level, colour, style and weight; a cell
  // outside a database hands the database's defaults to its graphic members
  // outside a database when `children` is set (the hook). OdError
  // (eNoDatabase) when it neither keeps nor is given a database.
  void setDatabaseDefaults(OdDgDatabase* database, bool children) override;
  void setDatabaseDefaultsHook(OdDgDatabase* database, bool children) override;
  // After loading, and when told its model afresh (`attach` false), a
  // resident grouped-hole cell gives each member its reactor (members that
  // have one for this cell keep just that one). A cell with members still
  // in the file leaves them there and books nothing.
  void afterLoad() override;
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  // While raised (a reordering raises it), the cell's state block for undo
  // carries its child list: a 32-bit marker (1 with the list, 0 without),
  // the count and each child's handle. Read back only from an undo filer,
  // in a database; handles that name no element are passed over.
  bool childListInUndo() const { return m_childListInUndo; }
  void setChildListInUndo(bool on) { m_childListInUndo = on; }
  void preWriteFields(OdDgFiler* filer) const override;
  void postReadFields(OdDgFiler* filer) override;
  // The undo record of a reordering: the child list as it stood before.
  static constexpr OdInt16 kUndoChildList = 1;
  OdResult applyPartialUndo(OdDgFiler* filer, OdInt16 opcode) override;
  // Moves the listed children: mode 0 to the start, 3 to the end, 1 after
  // the last listed reference child, 2 before the first. `ids` is rewritten
  // to the children it named, in child order. False (nothing changed) for
  // no such child or a mode outside 0 to 3.
  // A database with undo data gets the child list as it was before
  // (kUndoChildList) after the cell's own record.
  bool reorderChildren(std::vector<OdDgElementId>& ids, const std::vector<OdDgElementId>& referenceIds, int mode);
  // A new cell of the same class outside any database, with copies of
  // the live members. Kinds that keep more than their record and members
  // (settings to store first) answer their own, also as a member of
  // another cell.
  virtual OdDgElementPtr clone() const;

  // A cell whose hole bit (bit 15 of the properties) is set and whose
  // members are a solid area followed by at least one hole (the strict
  // closed-area test, OdDgElementHelpers): the first member is the outer
  // boundary, the others carry their own hole bit (unless the cell's
  // pattern makes any area a hole). The answer is kept until a member is
  // added.
  bool isGroupedHole() const;
  // Forgets the grouped-hole answer (and the closed-area answers that go
  // with it): the next request decides again, as after a member is added.
  void forgetGroupedHole() const
  {
    m_groupedHoleKnown = false;
    m_closedAreaKnown = 0;
  }
  // Keeps the answer that the cell is no grouped hole: its drawing found
  // the members unable to form one area with holes. It holds until a
  // member is added or the answer is forgotten.
  void refuseGroupedHole() const
  {
    m_groupedHole = false;
    m_groupedHoleKnown = true;
  }
  // Whether the cell bounds an area: it has members and every one does
  // (shapes, complex shapes, ellipses, closed B-spline curves, such cells).
  bool boundsArea() const;
  // The closed-area answers of the cell, one per option set of the
  // closed-area test (an index below 8); forgotten when the grouped-hole
  // answer is.
  bool closedAreaAnswer(unsigned optionSet, bool& answer) const;
  void keepClosedAreaAnswer(unsigned optionSet, bool answer) const;
  // The area flag (DgPolygonLoops.cpp): a cell hatched by a pattern
  // linkage or naming a pattern lets its members be holes first and not
  // all bound areas.
  bool areaFlag() const;
  // The draw option handed to the grouped-hole drawing.
  bool getGroupedHoleDrawOption() const { return m_groupedHoleDrawOption; }
  void setGroupedHoleDrawOption(bool on) { m_groupedHoleDrawOption = on; }
  // Associative regions by their linkages or, with a pattern, by the exact
  // name "ASSOCIATIVE REGION".
  bool isAssocRegion() const;
  // A plain cell without fill-family values, linkages, grouped hole,
  // B-rep data or boundary clip.
  bool isSimpleCell() const;
  // The plane of the cell: 2D (0, 0, 1); 3D the first member with a plane
  // normal. False when there is none.
  bool getPlaneNormal(OdGeVector3d& normal) const;

  // The boundary clip (linkage 0x56DC) placed by the cell in world
  // coordinates; with `extended` the loops go to `loops`, else all points
  // to `boundary`. False (both untouched) without one.
  bool getBoundaryClip(OdGiClipBoundary& boundary, OdGiExtendedClipBoundary& loops, bool extended) const;
  // Pushes that clip onto the drawing's geometry; whether it did.
  bool pushBoundaryClip(OdGiWorldDraw* wd) const;

  // The decoded B-rep linkage; false without a usable one.
  bool getEmbeddedBRep(OdDgCellEmbeddedBRep& brep) const;
  // The body type of the embedded B-rep, from the linkage's body mode:
  // 0 for modes 0 and 1 (surfaces), 1 for mode 2 (solids), 0x7FFFFFFF for
  // any other mode or a cell without a usable B-rep linkage.
  OdUInt32 getEmbeddedBRepKind() const;
  // Whether the cell names itself a smart solid or surface or carries a
  // B-rep linkage.
  bool isBRepEntity() const;

  // The B-rep data of the cell: the bytes of its DgnStore children joined
  // in the order of their form words (or the data of a stored-body tag
  // definition set among them), assembled on first use and kept while
  // the cell's record and child list stay as they were, so that drawing
  // and export do not join the chunks again at every request.
  // The kind: 0 none known, 1 an OLE linkage (0xB01E), 2 an embedded B-rep
  // linkage (0x522E), 0x7FFFFFFF data asked for while neither is known.
  static constexpr OdInt32 kBRepKindAsked = 0x7FFFFFFF;
  // Asks for the data: a kind of 0 becomes kBRepKindAsked first.
  OdInt32 getBRepKind() const;
  // Sets the kind and forgets the data: the next request assembles again.
  void setBRepKind(OdInt32 kind);
  // The same forcing as getBRepKind; `bytes` then shares the kept data.
  OdResult getBRepData(std::shared_ptr<const std::vector<OdUInt8>>& bytes) const;
  // Without forcing: a cell of kind 0 has no data and walks no child.
  OdUInt32 getBRepDataSize() const;
  // The first byte of the cell's own copy of the data; null when empty.
  OdUInt8* getBRepDataPointer();
  // eInvalidInput (data unchanged) for no bytes with a non-zero length.
  OdResult setBRepData(const OdUInt8* bytes, OdUInt32 length);
  // Assembles the data when it is not yet; eOk. A first tag definition
  // of a set that holds no stored body throws OdError_NotThatKindOfClass,
  // the data keeping what it held.
  OdResult loadBRepData() const;
  // The embedded data under the names the cell's own interface gives it;
  // they answer as the B-rep data operations above. The kind is the one
  // the cell holds (read from its linkages or set), a kind of 0 asked for
  // becoming kBRepKindAsked first.
  OdUInt32 getEmbeddedDataKind() const { return static_cast<OdUInt32>(getBRepKind()); }
  OdResult setEmbeddedDataKind(OdUInt32 kind)
  {
    setBRepKind(static_cast<OdInt32>(kind));
    return eOk;
  }
  OdUInt8* getEmbeddedData() { return getBRepDataPointer(); }
  OdUInt32 getEmbeddedDataSize() const { return getBRepDataSize(); }
  OdUInt32 getBodyType() const { return getEmbeddedBRepKind(); }
  OdResult getEmbeddedDataBuffer(std::shared_ptr<const std::vector<OdUInt8>>& bytes) const
  {
    return getBRepData(bytes);
  }
  // A refused call (no bytes with a non-zero length) leaves the data as it
  // was rather than resized around nothing.
  OdResult setEmbeddedData(const OdUInt8* bytes, OdUInt32 length) { return setBRepData(bytes, length); }

  // The annotation scale X-attribute; 1.0 and false without one.
  bool hasAnnotationScale() const;
  double getAnnotationScale() const;
  OdResult setAnnotationScale(bool has, double scale);

  // The colour index of the first live graphic member; 0 without one.
  OdUInt32 getFirstChildColorIndex() const;

  // The other dimension's cell (a new element outside any database, the
  // members converted one by one). A 2D cell whose 3D bit is set answers
  // itself from convertTo3d.
  OdDgElementPtr convertTo3d() const;
  OdDgElementPtr convertTo2d() const;

  // The extents in a view: eInvalidExtents for an invisible cell, else the
  // union of what the members show in the view.
  OdResult getGeomExtentsInView(const OdDgElementId& viewId, OdGeExtents3d& extents) const;

  const OdDgCellRecord& cellRecord() const;

  // Hands each live child to the geometry as a drawable of its own, so that
  // each keeps its own traits (DgCellDraw.cpp). Children are stored
  // in world coordinates: no transformation is pushed around them.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  // Grouped-hole cells and 2D regions take their first leaf's symbology
  // (keeping the header's fill colour and material); 3D regions, OLE
  // frames and solids their first leaf's too; other 3D cells add 0x40.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  // Ends write access, then highlights the members of a cell in a model.
  void subHighlight(bool on, const OdDbBaseFullSubentPath* subentPath, bool all) const override;
  // The union of the live children's extents (DgCellExtents.cpp).
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  // The extents in a view (getGeomExtentsInView), reached through the
  // public getGeomExtentsForView.
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;
  // Copies of the live graphic children; eCannotExplodeEntity for a cell
  // that holds OLE data.
  OdResult subExplode(OdDgObjectArray& pieces) const override;
  // Erasing also erases the children; unerasing leaves them.
  OdResult subErase(bool erasing) override;
  void writeRecord(OdDgByteArray& record) const override;
  void copyRecordFrom(const OdDgElement& other) override;
  void forwardToChildren(const std::function<void(OdDgElement*)>& operation) override;
  // A change of the model's units. A plain cell takes it as its members
  // do: each member by its own change of units (nested cells alike), the
  // origin and the transformation by the factor as a transform of the cell
  // moves them, and the sizes beside them by scaleProperties, so a member's
  // line code draws its own dashes afterwards. One change reaches each
  // element below the cell once and nests only OdDgCellNesting deep. The
  // other cell kinds keep what a transform of the cell does. eInvalidInput,
  // nothing changed, for 0 or a factor that is not finite; a member that
  // refuses keeps its units, the others and the cell take the change and
  // the member's answer is returned (a member with nothing to scale,
  // eNotApplicable, refuses nothing).
  OdResult applyModelUnitScale(double factor) override;

protected:
  OdDgCellHeaderElement() = default;
  // The header of a new cell: properties bits 0xC200 (and 11 for 3D),
  // class 0, and the fields of an empty cell.
  void initNewCell();
  OdResult changeCell(const std::function<OdResult(OdDgCellRecord&)>& change);
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  // Replaces the own fields (the record grows or shrinks to them).
  OdResult storeCellFields(const std::vector<OdUInt8>& fields);
  // A new cell kind takes the dimension of its class and the fields of an
  // empty cell.
  void adoptClassDimension();
  void storeCellFieldsOfClass();
  // The fields of an empty cell of this class.
  std::vector<OdUInt8> defaultFieldsOfClass() const;
  OdDgElementPtr convertTo(bool threeD) const;
  // What `setOrigin` and both forms of `setTransformation` do, for a kind
  // whose cached geometry follows its placement: a caller holding it as a
  // plain cell reaches the kind's form.
  virtual OdResult setCellOrigin(const OdGePoint3d& origin);
  virtual OdResult setCellTransformation(const OdGeMatrix3d& m, bool moveMembers);

private:
  void adoptPendingMembers() const;
  // The cell's range in its own frame (origin and transformation), as it
  // is written; low above high when nothing is drawn.
  void measureOwnFrame(const OdDgCellRecord& r, bool threeD, OdGePoint3d& lo, OdGePoint3d& hi) const;
  // The union of the live children's valid extents, each asked in the
  // view when one is given.
  OdResult sumChildExtents(const OdDgElementId* view, OdGeExtents3d& extents) const;
  void adoptPendingChildren() const override
  {
    // The held members first, under the nesting guard; then the ids a
    // hand-over left.
    adoptPendingMembers();
    OdDgElement::adoptPendingChildren();
  }
  bool holdsElement(const OdDgElement* element, int depth) const;
  // Gives every child the grouped-hole reactor of this cell, or takes it.
  void bookGroupedHoleReactors(bool attach) const;
  void writeChildListUndo() const;
  // The class map and range of a changed cell, patched into `record`.
  void refreshDerivedFields(OdDgByteArray& record) const;

  // The B-rep data and the record and child list it belongs to.
  struct BRepState
  {
    OdDgByteArray record;
    // Each child as the data was joined: id, erased state, record size
    // and a hash of its record bytes.
    struct Child
    {
      OdDgElementId id;
      bool erased = false;
      std::size_t size = 0;
      std::size_t hash = 0;
      bool operator==(const Child& o) const
      {
        return id == o.id && erased == o.erased && size == o.size && hash == o.hash;
      }
    };
    std::vector<Child> children;
    // What the linkages said when the state was keyed: linkages added or
    // removed reach the record bytes only when they are written.
    OdUInt32 detected = 0;
    bool keyed = false;
    OdInt32 kind = 0;
    bool loaded = false;
    std::shared_ptr<std::vector<OdUInt8>> data = std::make_shared<std::vector<OdUInt8>>();
  };
  // Starts afresh (kind from the linkages, nothing loaded) when the record,
  // the child list or a child's bytes changed since the state was made.
  BRepState& brepState() const;

  mutable std::shared_ptr<OdDgCellRecord> m_cell;
  mutable bool m_cellRead = false;
  mutable BRepState m_brep;
  // Read without a lock by threads that load and draw at once; decided
  // under the element's pool lock (isGroupedHole).
  mutable std::atomic<bool> m_groupedHole{false};
  mutable std::atomic<bool> m_groupedHoleKnown{false};
  bool m_childListInUndo = false;
  mutable OdUInt8 m_closedAreaKnown = 0;
  mutable OdUInt8 m_closedAreaValue = 0;
  bool m_groupedHoleDrawOption = false;
};

class OdDgCellHeader2d : public OdDgCellHeaderElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgCellHeader2d);

public:
  OdDgCellHeader2d();
};

class OdDgCellHeader3d : public OdDgCellHeaderElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgCellHeader3d);

public:
  OdDgCellHeader3d();

  // The materials the faces of the cell's B-rep body take: each material
  // handle (0 for none) with the zero-based indexes of its faces, in the
  // order the materials came. Held with the cell, not in its record: cells
  // made from a geometry cache get it from the cache each time they are
  // made. Copies of the cell take it along.
  typedef std::pair<OdUInt64, std::vector<OdUInt32>> FaceMaterial;
  const std::vector<FaceMaterial>& getFaceMaterialList() const { return m_faceMaterials; }
  void setFaceMaterialList(const std::vector<FaceMaterial>& list) { m_faceMaterials = list; }
  const std::vector<FaceMaterial>& getFaceMaterialAssignments() const { return getFaceMaterialList(); }
  void setFaceMaterialAssignments(const std::vector<FaceMaterial>& list) { setFaceMaterialList(list); }
  // Whether the cell's wires are being drawn from its body right now: the
  // cell then draws the body although it has no wire children yet. A copy
  // does not take it.
  bool isRegeneratingWires() const { return m_regeneratingWires.load(); }
  void setRegeneratingWires(bool on) { m_regeneratingWires.store(on); }
  void copyRecordFrom(const OdDgElement& other) override;
  // After a copy through `mapping`: a smart solid or surface keeps its
  // body's size when it lands in a model (or a shared cell definition) of
  // other working units than its source's model. The body is stored in
  // the source model's units: the copy's transformation takes the ratio,
  // and the copy's units factor follows. Nothing for other cells, a copy
  // the mapping does not name, or models of equal units.
  void translateReferences(const OdDgIdMapping& mapping);

protected:
  // A cell holding a body explodes into the faces the body draws; any
  // other into what it draws.
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;

private:
  std::vector<FaceMaterial> m_faceMaterials;
  // Read by drawing threads while the wires are made.
  std::atomic<bool> m_regeneratingWires{false};
};

// How a grouped-hole cell is drawn as one area with holes: the regions
// code installs the drawing when the module starts; true when it drew,
// false when the cell must draw its members instead. Without one installed
// the members are drawn. Installing answers the drawing it replaces.
typedef bool (*OdDgGroupedHoleCellDrawFn)(const OdDgCellHeaderElement& cell, OdGiWorldDraw* wd, bool drawOption);
OdDgGroupedHoleCellDrawFn odDgSetGroupedHoleCellDrawer(OdDgGroupedHoleCellDrawFn drawer);
bool odDgRunGroupedHoleCellDrawer(const OdDgCellHeaderElement& cell, OdGiWorldDraw* wd, bool drawOption);

// The first graphic element below a cell that is not a cell itself
// (depth first, erased members passed over); an element that is not a
// cell is its own leaf; null when there is none.
OdDgElementPtr odDgFindFirstLeafElement(const OdDgElement* element);

// The member-less kinds of cell headers.
#define DG_KINDS_UNDER_OdDgCellHeader2d ~, 1
#define DG_KINDS_UNDER_OdDgCellHeader3d ~, 1
#include "elements/DgElementKindRows.h"
#undef DG_KINDS_UNDER_OdDgCellHeader3d
#undef DG_KINDS_UNDER_OdDgCellHeader2d
