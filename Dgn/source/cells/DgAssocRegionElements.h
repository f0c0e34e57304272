// Associative regions: cells (element type 2) whose children are an area
// computed from boundary elements. The inputs of that computation live in
// four attribute linkages of the cell: the region linkage (0x56D8: type,
// mode, flag, primary distance), the seed points (0x56DA), the boundary
// handles (dependency linkage 0x56D0 of application id 10002) and the
// secondary distance (double array 0x56D5 of array type 12). The linkages
// stay the truth: getters read them afresh, setters rewrite only the group
// they change, so an unedited region writes back byte for byte.
//
// Also here: the item reactors that keep regions and grouped-hole cells in
// step with the elements they were computed from, the recalculation
// extension, and the drawing of grouped-hole cells as one area with holes.
#pragma once

#include <vector>

#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgRecordHooks.h"
#include "elements/DgElementReactor.h"

class OdGiWorldDraw;

// The region values as the linkages hold them.
struct OdDgAssocRegionValues
{
  OdUInt32 regionType = 0;
  OdUInt32 regionMode = 0;
  bool regionFlag = false;
  double primaryDistance = 1.0;
  double secondaryDistance = 0.0;
  std::vector<OdGePoint3d> seedPoints;
  std::vector<OdUInt64> boundaryHandles;
};

// The groups of values, each kept in a linkage of its own.
enum OdDgAssocRegionGroup
{
  kDgRegionParameters = 1,
  kDgRegionBoundaries = 2,
  kDgRegionSeedPoints = 4,
  kDgRegionSecondaryDistance = 8,
  kDgRegionAllGroups = 15
};

// The values of the element's linkages; values without a linkage keep the
// defaults. A region linkage whose bytes do not read as one raises
// OdError(eNotThatKindOfClass).
OdDgAssocRegionValues odDgReadAssocRegionValues(const OdDgElement& element);
// The stored 32-bit flag word of the element's first region linkage, and
// whether there is one.
bool odDgReadAssocRegionFlagWord(const OdDgElement& element, OdUInt32& word);
// Rewrites the linkages of the given groups (a mask of OdDgAssocRegionGroup)
// from `values`; the other groups' linkages, and linkages of other
// application ids or array types under the same primary ids, stay as they
// are and where they are. Seed points are stored for region type 1 only.
// OdError(eNotInitializedYet) while the linkage classes are not registered.
void odDgWriteAssocRegionValues(OdDgElement& element, const OdDgAssocRegionValues& values, unsigned groups);
// The region flag word for the values: the bits this system knows (type,
// mode, flag) are set from the values, every other bit of `stored` stays.
OdUInt32 odDgMergeAssocRegionFlagWord(OdUInt32 stored, OdUInt32 type, OdUInt32 mode, bool flag);
// Whether a plain cell read from a file is an associative region: it has a
// region linkage, or it is named "ASSOCIATIVE REGION" and carries a pattern
// linkage first read as one, or (without a pattern linkage) a string under
// key 38.
bool odDgIsAssocRegionCell(const OdDgElement& element);

// The members shared by the 2D and 3D region classes. A region whose
// boundary changes while the database collects deferred updates (the end of
// a transaction) is registered and recalculated once, after every element
// of the transaction has been closed.
class OdDgAssocRegionElement : public OdDgDeferredUpdateClient
{
public:
  // Set (true) while a recalculation of the region runs.
  bool isRecalculating() const { return m_recalculating; }
  void setRecalculating(bool on) { m_recalculating = on; }
  bool getTransientFlag() const { return m_transient; }
  void setTransientFlag(bool on) { m_transient = on; }

protected:
  bool m_recalculating = false;
  bool m_transient = false;
  // A region type beyond those the linkage can say (above 4) is kept here:
  // the linkage stores type 1's bits for it, but recalculation must see
  // the type that was set and do nothing.
  bool m_typeBeyondLinkage = false;
  OdUInt32 m_typeSet = 0;
  // Seed points set while the region type was not 1: kept here until the
  // type makes them stored, so that the order of the two setters does not
  // lose them.
  bool m_seedsPending = false;
  std::vector<OdGePoint3d> m_pendingSeeds;
};

#define DG_ASSOC_REGION_MEMBERS(Name, SeedPoint)                                                   \
public:                                                                                            \
  Name();                                                                                          \
  /* A region keeps its name: setting one does nothing. */                                         \
  OdResult setName(const OdString&) { return eOk; }                                                \
  bool isPlainElement() const override { return false; }                                           \
  OdUInt32 getRegionType() const;                                                                  \
  void setRegionType(OdUInt32 type);                                                               \
  OdUInt32 getRegionMode() const;                                                                  \
  void setRegionMode(OdUInt32 mode);                                                               \
  bool getRegionFlag() const;                                                                      \
  void setRegionFlag(bool flag);                                                                   \
  double getPrimaryDistance() const;                                                               \
  void setPrimaryDistance(double distance);                                                        \
  double getSecondaryDistance() const;                                                             \
  void setSecondaryDistance(double distance);                                                      \
  std::vector<SeedPoint> getSeedPoints() const;                                                    \
  void setSeedPoints(const std::vector<SeedPoint>& points);                                        \
  /* One id per stored handle (null where the handle names no element); */                       \
  /* empty without a database. */                                                                  \
  std::vector<OdDgElementId> getBoundaryIds() const;                                               \
  /* Replaces the boundaries and moves the region's item reactors from */                        \
  /* the old boundary elements to the new ones. */                                                 \
  void setBoundaryIds(const std::vector<OdDgElementId>& ids);                                      \
  /* Multiplies both distances and the seed points (unit scaling). */                              \
  void scaleValues(double factor);                                                                 \
  /* A change of units: the cell's sizes, then the region's values. */                            \
  void scaleProperties(double factor) override;                                                    \
  /* A change of the model's units: the cell scales, then the region's */                          \
  /* values, which no transform of the cell reaches. */                                            \
  OdResult applyModelUnitScale(double factor) override;                                            \
  /* Rebuilds the region's area through the recalculation extension of */                       \
  /* its class; false when nothing was rebuilt. */                                                 \
  bool recalculate();                                                                              \
  /* The deferred recalculation: the region opened for write, then */                            \
  /* recalculate. */                                                                               \
  void deferredUpdate() override;                                                                  \
  void afterLoad() override;                                                                       \
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;

class OdDgAssocRegion2d : public OdDgCellHeader2d, public OdDgAssocRegionElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgAssocRegion2d);
  DG_ASSOC_REGION_MEMBERS(OdDgAssocRegion2d, OdGePoint2d)
};

class OdDgAssocRegion3d : public OdDgCellHeader3d, public OdDgAssocRegionElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgAssocRegion3d);
  DG_ASSOC_REGION_MEMBERS(OdDgAssocRegion3d, OdGePoint3d)
};
#undef DG_ASSOC_REGION_MEMBERS

// The recalculation of regions, attached to both region classes when the
// module starts. Only regions bounded by listed elements (type 0) are
// computed; the other kinds answer false and change nothing.
class OdDgAssocRegionRecalculatePE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgAssocRegionRecalculatePE);

public:
  // Replaces the region's children by the closed area its boundary
  // elements enclose; false (children unchanged) when the boundaries do
  // not close or give no usable element.
  virtual bool recalculateByElements(OdDgGraphicsElement* region, const std::vector<OdDgElementId>& boundaries);
  virtual bool recalculateBySeedPoints(OdDgGraphicsElement* region, const std::vector<OdDgElementId>& boundaries,
                                       const std::vector<OdGePoint3d>& seedPoints);
  virtual bool recalculateType2(OdDgGraphicsElement* region, const std::vector<OdDgElementId>& boundaries);
  virtual bool recalculateType3(OdDgGraphicsElement* region, const std::vector<OdDgElementId>& boundaries);
  virtual bool recalculateType4(OdDgGraphicsElement* region, const OdDgElementId& first,
                                const OdDgElementId& second);
};
typedef OdSmartPtr<OdDgAssocRegionRecalculatePE> OdDgAssocRegionRecalculatePEPtr;

// The reactor a grouped-hole cell puts on each of its members: a member
// whose graphics change makes the cell drop its cached shell.
class OdDgGroupedHoleItemReactor : public OdDgElementReactor
{
public:
  OdDgElementId getCellId() const { return m_cellId; }
  void setCellId(const OdDgElementId& id) { m_cellId = id; }
  void modifiedGraphics(const OdDgElement* element) override;

private:
  OdDgElementId m_cellId;
};

// Gives the element a region reactor for the region unless it has one;
// nothing for a null id or an element that does not open. An element a
// restore worker has yet to load is not loaded for it: the reactor waits
// on its resolver's pending list and reaches the element when it loads.
// The detach routines and the arming take that list the same way.
void odDgAttachAssocRegionItemReactor(const OdDgElementId& element, const OdDgElementId& region);
// Removes the element's first region reactor for the region.
void odDgDetachAssocRegionItemReactor(const OdDgElementId& element, const OdDgElementId& region);
void odDgAttachGroupedHoleItemReactor(const OdDgElementId& element, const OdDgElementId& cell);
void odDgDetachGroupedHoleItemReactor(const OdDgElementId& element, const OdDgElementId& cell);
// Gives every live member of a database-resident grouped-hole cell (hole
// bit set, members bounding areas) its grouped-hole reactor, once per
// cell; a member that changes then makes the cell drop its cached shell.
// Nothing for any other cell. For the cell's add, its hole-bit setter and
// its load hooks; associative regions call it from theirs.
void odDgAttachGroupedHoleReactors(const OdDgCellHeaderElement& cell);
// Arms the first region reactor on each live child of the region.
void odDgArmRegionChildReactors(const OdDgElement& region);

// Boundary helpers of the recalculation, usable on their own.
void odDgCollectBoundaryEndPoints(const OdDgElement* element, std::vector<OdGePoint3d>& starts,
                                  std::vector<OdGePoint3d>& ends);
bool odDgBoundaryChainsAreClosed(const std::vector<OdGePoint3d>& starts, const std::vector<OdGePoint3d>& ends);
// A new closed element (outside any database) for a boundary element: full
// arcs become ellipses, closed line strings shapes, closed complex strings
// complex shapes; anything else a copy.
OdDgElementPtr odDgMakeClosedBoundaryElement(const OdDgElement* element);
// The stroked outline of a complex shape and the normal of its plane;
// false (normal (0, 0, 1)) for anything else.
bool odDgComplexShapeNormal(const OdDgElement* element, OdGiWorldDraw* wd, std::vector<OdGePoint3d>& points,
                            OdGeVector3d& normal);

// Draws a grouped-hole cell (hole bit set, first member the outer area, the
// others holes) as one shell followed by the members' outlines. True when
// the cell was drawn (or has no members); false when the caller must draw
// the children one by one instead: a member that bounds no area or lies
// off the plane of the others, or a fill that does not show.
bool odDgDrawGroupedHoleCell(const OdDgCellHeaderElement& cell, OdGiWorldDraw* wd, bool drawOption = false);
// Drops the cell's cached shell: the next drawing tessellates again.
void odDgDropGroupedHoleShell(OdDgElement& cell);
// Whether the cell has the hole bit but is no grouped hole (so an earlier
// drawing found its members unusable as an area with holes); a new member
// asks again.
bool odDgGroupedHoleDrawRefused(const OdDgElement& cell);
// The loop of one member: its outline points and plane normal, and for the
// first member the direction of its first segment. False for a member of
// a kind that bounds no area loop.
bool odDgGetGroupedHoleLoop(const OdDgElement* member, OdGiWorldDraw* wd, std::vector<OdGePoint3d>& loop,
                            OdGeVector3d& normal, OdGeVector3d* direction);
// The unit direction a member starts in: its first pair of distinct
// vertices, a line's start to end, an arc's or ellipse's turned X axis, a
// curve's tangent at its start, a chain's first member that gives one;
// the X axis when none does.
OdGeVector3d odDgGetFirstSegmentDirection(const OdDgElement* member);

// Registers the extension class and attaches the recalculation to the two
// region classes; `undo` receives what reverses it.
void odDgRegisterAssocRegionExtensions(std::vector<std::function<void()>>& undo);
