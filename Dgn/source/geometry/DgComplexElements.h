// Complex strings and complex shapes (element types 12 and 14): chains of
// curve elements that follow one another. The chain holds no geometry of
// its own; everything is answered from its members through their curve
// interface, with straight gaps wherever a member does not start where the
// one before it ended (and, for a shape, a closing gap back to the start).
//
// Members of a chain in a database are its components there; a chain that
// is not in a database yet holds its members as its pending members, over
// stubs of its own, and hands them to the database as soon as it finds
// itself resident.
#pragma once

#include <vector>

#include "geometry/DgCurveElement.h"
#include "geometry/DgColorTableElement.h"
#include "geometry/DgMatrixElements.h"
#include "OdGeVector3d.h"
#include "elements/DgElementReactor.h"

class OdGiWorldDraw;
class OdGeCompositeCurve3d;
class OdDgMapperScope;

// One entry of a chain's segment table: a member, or a gap between two
// members (member null). Points of 2D members carry z = 0.
struct OdDgComplexCurveSegment
{
  double length = 0.0;
  OdDgElementId memberId;
  OdGePoint3d start;
  OdGePoint3d end;
  // The member itself; members of a chain outside a database have no id.
  OdDgElementPtr member;
  bool isGap() const { return member.isNull(); }
};
typedef std::vector<OdDgComplexCurveSegment> OdDgComplexCurveSegmentArray;

class OdDgComplexCurve : public OdDgCurveElement3d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgComplexCurve);

public:
  // ---- members
  // Appends the element as the last member. OdError(eNotOpenForWrite) on a
  // chain open for read, eNullObjectPointer for no element, eInvalidInput
  // for the chain itself or a chain that holds this one, eWrongDatabase
  // for an element of another database (or a resident element given to a
  // chain outside any database). An erased element is unerased.
  void add(OdDgGraphicsElement* element);
  // The members in order (erased ones passed over when asked); for a chain
  // in a database each opened for read.
  std::vector<OdDgElementPtr> getMembers(bool skipErased = true) const;
  // Iterator over the members' ids; a chain outside a database walks its
  // pending members (the ids of the stubs it holds them over).
  OdSmartPtr<OdDgElementIterator> createIterator(bool atBeginning = true, bool skipErased = true) const;

  // ---- segments
  OdUInt32 getSegmentCount(bool skipErased = true) const;
  // The member of a member segment, or a new line outside any database for
  // a gap; null past the end.
  OdDgElementPtr getSegmentElement(OdUInt32 index, bool skipErased = true, int openMode = 0) const;
  void setSegmentElement(OdUInt32 index, OdDgGraphicsElement* element, bool skipErased = true);
  void insertSegmentElement(OdUInt32 index, OdDgGraphicsElement* element, bool skipErased = true);
  void removeSegmentElement(OdUInt32 index, bool skipErased = true);
  // The segment table (a copy). Empty when a member cannot give its ends
  // or parameters.
  OdDgComplexCurveSegmentArray getSegments(bool skipErased = true) const;

  // ---- element operations
  // Element data as OdDgElement copies them; the members become clones of
  // the source's members, the former ones are erased.
  // OdError(eWrongObjectType) for a source of another class.
  void copyFrom(const OdRxObject* source) override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  void invalidateCaches();
  // Only for a chain outside a database.
  void set3dFlag(bool on);
  // The 32-bit word stored after the member count; kept, never interpreted.
  OdUInt32 getChainWord() const;

  // ---- record operations
  // Whether every member draws with the first member's symbology (and no
  // line string member has a break); a chain that draws as one polyline.
  bool isSymbologyUniform() const;
  // Walks the members for that answer and keeps it (under the pool lock).
  bool computeSymbologyUniform() const;
  // The points of the whole chain, each member's piece turned to follow on
  // from the previous one. False when there are none.
  bool getStrokePoints(std::vector<OdGePoint3d>& points, double tolerance) const;
  // Plane normal of the chain; +Z for a 2D chain.
  bool getNormal(OdGeVector3d& normal) const;
  // The twin of the other dimension: a new chain with converted copies of
  // the members; this chain when it already has that dimension.
  // OdError for a member whose conversion fails; this chain never changes.
  OdDgElementPtr convertTo2d() const;
  OdDgElementPtr convertTo3d() const;
  virtual bool isClosedChain() const { return false; }

  // ---- curve interface over the whole chain
  bool isClosed() const override { return isClosedChain(); }
  bool isPeriodic() const override { return isClosedChain(); }
  OdResult getStartParam(double& param) const override;
  OdResult getEndParam(double& param) const override;
  OdResult getStartPoint(OdGePoint3d& point) const override;
  OdResult getEndPoint(OdGePoint3d& point) const override;
  OdResult getPointAtParam(double param, OdGePoint3d& point) const override;
  OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  OdResult getFirstDeriv(double param, OdGeVector3d& deriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector3d& deriv) const override;
  OdResult getArea(double& area) const override;
  OdResult reverseCurve() override;
  OdResult getOdGeCurve(OdGeCurve3d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  OdResult setFromOdGeCurve(const OdGeCurve3d& curve, const void* hint = nullptr,
                            const OdGeTol& tol = OdGeGlobals::tolerance) override;

  // ---- element core hooks
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;
  // Member reactors are attached here and by setLevelFromModel without
  // `attach`. The parallel load step (with `attach`) touches no member, so
  // a chain may finish on a worker thread; nothing the chain answers waits
  // for the reactors, as it reads its members afresh for every request.
  void afterLoad() override;
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  // A change of units: every member takes its own change of units, then
  // the chain's sizes (scaleProperties) and range follow. Not a transform:
  // the line-style scale of a chain and its members follows the same rule
  // as that of a free line string, and no line-style linkage is made.
  OdResult applyModelUnitScale(double factor) override;

protected:
  OdDgComplexCurve() = default;
  void initChainRecord(int type);
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;
  bool drawChain(OdGiWorldDraw* wd, bool close) const;
  // A chain of an extended type, whose members draw as they are.
  bool isExtendedChain() const;

private:
  struct Member
  {
    OdDgElementPtr element;   // null for an id that does not open
    OdDgElementId id;
  };
  std::vector<Member> memberList(bool skipErased) const;
  // Members held while the chain is outside a database go to the database
  // once the chain is in one.
  void adoptPendingMembers() const;
  void adoptPendingChildren() const override
  {
    // The held members first, with the chain's reactor and member count;
    // then the ids a hand-over left.
    adoptPendingMembers();
    OdDgElement::adoptPendingChildren();
  }
  // The pending id a member is listed by; null when it is none.
  OdDgElementId pendingIdOf(const OdDgElement* member) const;
  void appendMember(OdDgGraphicsElement* element);
  void insertMemberAt(int position, OdDgGraphicsElement* element, bool skipErased);
  void replaceMemberAt(int position, OdDgGraphicsElement* element, bool skipErased);
  void removeMemberAt(int position, bool skipErased);
  void membersChanged();
  void storeMemberCount();
  // Stores the count after `element` was appended: by adding it alone when
  // nothing else changed since the last count, else by counting anew.
  void storeMemberCountAfterAppend(const OdDgElement* element);
  // Writes `count` into the record; `holds` says whether a later append
  // may add to it.
  void putMemberCount(OdUInt32 count, bool holds);
  bool buildSegments(bool skipErased, OdDgComplexCurveSegmentArray& out) const;
  OdResult segmentPointAt(const OdDgComplexCurveSegment& s, double d, OdGePoint3d& point) const;
  OdDgElementPtr convertTo(bool threeD) const;
  bool isMemberContainer(const OdDgElement* element, int depth) const;

  mutable bool m_symbologyPending = true;
  mutable bool m_symbologyUniform = false;
  // The last stored member count, with the child list's size and
  // generation it was counted at. It holds only while no member keeps
  // components: a nested member's own count can change without this list
  // changing.
  struct StoredCount
  {
    bool holds = false;
    OdUInt32 count = 0;
    std::size_t size = 0;
    OdUInt32 generation = 0;
  };
  StoredCount m_storedCount;

protected:
  // The area a filled closed chain covers: the regions its stroked outline
  // encloses an odd number of times, made once per outline and deviation.
  bool getFillShell(const std::vector<OdGePoint3d>& outline, double deviation, std::vector<OdGePoint3d>& points,
                    std::vector<OdInt32>& faces) const;

private:
  struct FillShell
  {
    double deviation = -1.0;
    std::vector<OdGePoint3d> outline;
    std::vector<OdGePoint3d> points;
    std::vector<OdInt32> faces;
  };
  mutable std::shared_ptr<const FillShell> m_fillShell;
};

class OdDgComplexString : public OdDgComplexCurve
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgComplexString);

public:
  OdDgComplexString();
  bool subWorldDraw(OdGiWorldDraw* wd) const override { return drawChain(wd, false); }
  // The first graphic member's traits when the members share one
  // symbology, else the chain's own; 0x10 added when property bit 7 is set
  // (cells/DgMatrixHeader.cpp).
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
};

class OdDgComplexShape : public OdDgComplexCurve
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgComplexShape);

public:
  OdDgComplexShape();
  bool isClosedChain() const override { return true; }
  // The members' stroked outline as one loop.
  bool buildPlanarFaceData(OdDgPlanarFaceData& data) const override;
  // A gradient fill first; then, unless the gradient alone stands for the
  // shape, the filled area (textured when its material maps one) with the
  // members on top where their own symbology must show, or the members
  // alone when it is not filled; last what every graphic element draws
  // (its patterns).
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  // The shape's own traits, or, when the members share one symbology, the
  // first graphic member's with the shape's material, mapper, secondary
  // colour and fill flag (0x8000); 0x40 added, and 0x10 for an invisible
  // shape drawn with its member's traits.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;

private:
  // The texture of the fill when the traits name a material that maps one
  // and the drawing shows textures: the material's mapper lent through
  // `lend` and one coordinate per point in `coords`. False, `coords`
  // empty, otherwise.
  bool mapFillTexture(OdGiWorldDraw* wd, const std::vector<OdGePoint3d>& points, OdDgMapperScope& lend,
                      std::vector<OdGePoint3d>& coords) const;
};

// The reactor every member of a chain carries: a changed member makes its
// chain forget what it computed from its members.
class OdDgComplexCurveItemReactor : public OdDgElementReactor
{
public:
  void modified(const OdDgElement* member) override;
  // The member's reactor of this kind, attached first when it has none.
  static OdDgElementReactorPtr getOrAttach(OdDgElement* member);
  // How many reactors of this kind the element carries.
  static std::size_t countOn(const OdDgElement* element);
};

// A reference point of a curve element: the start of lines, line strings,
// shapes and curves, the centre of arcs and ellipses, the first pole of
// B-spline curves, the first member's point of a chain. False for other
// kinds and for elements without vertices.
bool odDgGetElementStartPoint(const OdDgElement* element, OdGePoint3d& point);

// The stroke points of a curve element (any kind with the curve interface,
// chains included), at most `tolerance` off the curve; bounded in count
// whatever the numbers. False when there are none.
bool odDgStrokeCurveElement(const OdDgElement* element, double tolerance, std::vector<OdGePoint3d>& points);

// The points of the members in order, one piece each. In ordered mode a
// piece starting where the list ends loses that repeated point; otherwise
// pieces are turned to follow on (the second piece may turn the list).
// Coincident points are dropped at the end. True when points remain.
bool odDgCollectComplexChainPoints(const std::vector<OdDgElementPtr>& members, std::vector<OdGePoint3d>& points,
                                   bool ordered, double tolerance);
void odDgJoinSecondChainPiece(std::vector<OdGePoint3d>& points, std::vector<OdGePoint3d>& piece, bool ordered,
                              double tolerance);
void odDgJoinChainPiece(std::vector<OdGePoint3d>& points, std::vector<OdGePoint3d>& piece, bool ordered,
                        double tolerance);
