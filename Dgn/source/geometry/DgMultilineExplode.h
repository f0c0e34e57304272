#pragma once
// What a multiline's explode collects while the multiline draws itself
// without a drawing context: profile-line pieces gather per line in
// buckets and join where one ends at the next one's start; caps, joints
// and arcs become elements at once. One collector serves one explode, so
// concurrent draws and explodes of the same element share nothing.
#include <cstddef>
#include <vector>

#include "OdGePoint3d.h"
#include "elements/DgElement.h"

class OdDgMultiline;

// The symbology an exploded piece takes, and in a bucket the segments
// gathered with it as consecutive (start, end) pairs.
struct OdDgMultilineExplodeSymbology
{
  double scale = 1.0;
  double width = 0.0;
  bool widthFlag = false;
  OdUInt32 level = 0;
  OdUInt32 style = 0;
  OdUInt32 weight = 0;
  OdUInt32 color = 0;
  std::vector<OdGePoint3d> points;
};

class OdDgMultilineExplodeCollector
{
public:
  explicit OdDgMultilineExplodeCollector(const OdDgMultiline& ml) : m_ml(ml) {}

  // 1 while an explode collects, 0 otherwise.
  int getExplodeMode() const { return m_explodeMode; }
  void setExplodeMode(int mode) { m_explodeMode = mode; }

  void getCurrentSymbology(OdDgMultilineExplodeSymbology& entry) const { entry = m_current; }
  void setCurrentSymbology(const OdDgMultilineExplodeSymbology& entry) { m_current = entry; }

  // False, changing nothing, when index is not below the number of buckets.
  bool getBucket(std::size_t index, OdDgMultilineExplodeSymbology& entry) const;
  bool setBucket(std::size_t index, const OdDgMultilineExplodeSymbology& entry);
  std::size_t bucketCount() const { return m_buckets.size(); }

  // Bucket i (the list grown to i + 1 entries when shorter) takes the
  // current symbology; its points stay its own.
  void storeSymbologyInBucket(std::size_t i);
  // A segment of bucket i; nothing for a bucket that does not exist.
  void addToBucket(std::size_t i, const OdGePoint3d& a, const OdGePoint3d& b);

  // A line for two points, a line string for more (2D in a 2D multiline).
  void emitPolyline(const std::vector<OdGePoint3d>& pts);
  // The arc through three points; points on one line give a line.
  void emitArc(const OdGePoint3d& a, const OdGePoint3d& m, const OdGePoint3d& b);
  // Every bucket with more than one point, in order, as lines and line
  // strings in its symbology.
  void flushBuckets();

  // Empties the elements made and the buckets; the current symbology stays.
  void clearExplodeCache();
  // Appends the elements made, in order.
  void appendExplodedElements(OdDgObjectArray& out) const;

private:
  void applyCurrentSymbology(const OdDgElementPtr& e);

  const OdDgMultiline& m_ml;
  int m_explodeMode = 0;
  OdDgObjectArray m_elements;
  OdDgMultilineExplodeSymbology m_current;
  std::vector<OdDgMultilineExplodeSymbology> m_buckets;
};
