// Association points of V7 records: a point of a dimension, tag, shared
// cell instance or multiline that names another element by its association
// id (the id the target carries in its association linkage) and says where
// on it the point lies. This is what the conversion needs of them: the V8
// association object that stands for such a point, the point's current
// coordinates from the V7 records (and, for some kinds, from the V8 elements
// already converted), and the pass after the element walk that rewrites the
// associated points of the converted elements.
#pragma once

#include <atomic>

#include "database/DgElementId.h"
#include "linkages/DgAssociations.h"
#include "OdArray.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdMutex.h"
#include "OdRxThreadPoolService.h"
#include "v7io/IsffRecord.h"
#include "v7io/IsffRecordsList.h"

class OdDgDatabase;
class OdDgMultiline;
class OdDgn7IOModuleImpl;
class OdDgDgnV7ToV8Converter;

// Extents of V7 geometry; empty while max lies below min.
struct OdDgV7Extents
{
  OdGePoint3d min{1e20, 1e20, 1e20};
  OdGePoint3d max{-1e20, -1e20, -1e20};
  bool isEmpty() const { return max.x < min.x || max.y < min.y || max.z < min.z; }
  // The first point sets both corners, later ones widen them.
  void add(const OdGePoint3d& p);
  // Another box: copied while this one is empty, else merged.
  void add(const OdDgV7Extents& other);
};

// The V8 association of a V7 association point: null when `associative`
// is not 1, when the target record or its V8 element is missing, or for
// kind 0 and kinds above 8. OdError(eNotInitializedYet) while the class of
// the kind is not registered.
OdDgAssocPointRootPtr odDgV7ConvertAssociation(OdDgDgnV7ToV8Converter* converter, const IsffAssocPoint& point,
                                               int associative);
// The point's current coordinates by the mode of its element (the two-bit
// association kind of a dimension point, the mode word of a shared cell or
// multiline): mode 1 with an association recomputes it from the target,
// every other mode (and mode 1 without an association) gives the stored
// point.
OdGePoint3d odDgV7AssociatedPoint(OdDgDgnV7ToV8Converter* converter, const IsffAssocPoint& point, int kind);
// The point recomputed from its target; OdError(eInvalidInput) when no
// record carries the target's association id.
OdGePoint3d odDgV7ResolveAssociation(OdDgDgnV7ToV8Converter* converter, const IsffAssocPoint& point);
// The key point of a record (origin, first vertex, ... by its type).
OdGePoint3d odDgV7ElementKeyPoint(OdDgDgnV7ToV8Converter* converter, I_dgRecHeader* record);
// The extents of the components of a complex chain or shape.
OdDgV7Extents odDgV7ComplexExtents(OdDgDgnV7ToV8Converter* converter, I_dgRecordsList* components);
// Where two V7 elements (lines and line strings, ellipses and arcs) meet;
// the zero point when either is missing or they do not meet.
OdGePoint3d odDgV7IntersectionPoint(OdDgDgnV7ToV8Converter* converter, OdUInt32 firstId, OdUInt32 secondId,
                                    OdUInt32 firstVertex, OdUInt32 secondVertex, OdUInt32 index);
// A point on line `line` of a multiline at `vertex`: on the joint, or
// `offset` of the way along the segment from it.
OdGePoint3d odDgV7MultilinePoint(const OdDgMultiline* multiline, OdUInt32 vertex, OdUInt32 line, bool joint,
                                 double offset);
OdGePoint3d odDgV7MultilineJointPoint(const OdDgMultiline* multiline, const OdGeVector3d& normal, OdUInt32 vertex,
                                      double distance);
// The vertex count of a line string, shape or other multi-vertex element;
// 0 for another element or an id that does not open.
OdUInt32 odDgV7VerticesCount(const OdDgElementId& id);
OdSmartPtr<OdDgIntersect2Association> odDgV7CreateIntersect2Association();

// The record that carries association id `id` in the tree; null for id 0,
// which no record carries.
CRecHeader* odDgV7FindAssociatedRecord(OdDgDgnV7ToV8Converter* converter, OdUInt32 id);

// --- The pass after the element walk ---------------------------------------

// OdDgDgnV7ToV8Converter::recalculateAssociations rebuilds the module's
// recalculation list from the root list (the records whose points carry
// associations) and recalculates the points of the V8 elements converted
// from them: on worker threads of "ThreadPool" when the module converts on
// threads and the pool is there, else on the calling thread.

// The records of the tree in depth-first file order, as the recalculation
// list counts them.
void odDgV7FlattenRecords(CIsffRecordsList* records, OdArray<CRecHeader*>& out);
// OdDgDgnV7ToV8Converter::collectAssociatedRecords empties `list`, then
// appends the flattened index of every record whose associations are
// recalculated: dimensions and multilines with an
// associated point, shared cell instances with an associated origin, tags
// associated by origin (kind 7). A record whose own association id is
// carried by an earlier record too is left out: its element is not the one
// the id maps to, so it stays unassociated.

// The state of one recalculation pass, shared by its workers.
class OdDgDgnV7ToV8AssocRecalcContext
{
public:
  OdDgDgnV7ToV8AssocRecalcContext() = default;
  virtual ~OdDgDgnV7ToV8AssocRecalcContext() = default;
  OdDgDgnV7ToV8AssocRecalcContext(const OdDgDgnV7ToV8AssocRecalcContext&) = delete;
  OdDgDgnV7ToV8AssocRecalcContext& operator=(const OdDgDgnV7ToV8AssocRecalcContext&) = delete;

  void init(const OdArray<OdUInt32>* indexes, OdDgDatabase* database, OdDgDgnV7ToV8Converter* converter,
            const OdArray<CRecHeader*>* records);
  void setThreadCount(OdUInt32 count) { m_threads = count; }
  OdUInt32 threadCount() const { return m_threads; }

  // False (nothing done) when no "ThreadPool" service is there; true once
  // every worker is done. What a worker threw is thrown again here.
  bool runThreaded();
  void runSerial();
  // The next record index of the list, or -1 once it is used up; each
  // index goes to one caller only.
  OdInt32 nextRecordIndex();
  // `threaded`: whether the writes are to be serialised.
  void recalcRecord(OdUInt32 index, bool threaded);
  void recalcTag(CRecHeader* record, bool threaded);

private:
  // A dimension, shared cell reference or multiline.
  void recalcElement(CRecHeader* record, bool threaded);

  const OdArray<OdUInt32>* m_indexes = nullptr;
  OdDgDatabase* m_database = nullptr;
  OdDgDgnV7ToV8Converter* m_converter = nullptr;
  const OdArray<CRecHeader*>* m_records = nullptr;
  OdMutex m_mutex;
  OdUInt32 m_threads = 0;
  std::atomic<OdUInt32> m_next{0};
};

// One worker of the pass: takes records from the context until none is
// left.
class OdDgV7ToV8AssocRecalcThread : public OdApcAtom
{
public:
  void setContext(OdDgDgnV7ToV8AssocRecalcContext* context) { m_context = context; }
  void execute(OdApcParameter parameter) override;
  void run();

private:
  OdDgDgnV7ToV8AssocRecalcContext* m_context = nullptr;
};
