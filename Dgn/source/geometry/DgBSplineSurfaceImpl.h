// The working copy behind a B-spline surface element. The header record
// holds nine 32-bit words; the poles (one component per row), the knots,
// the weights (one component per row) and the trimming boundaries are
// components. The copy is kept beside the element: loaded from the
// components on first use, written back into them before they are next
// walked, and the geometry library's surface built from it.
//
// OdDgBSplineSurfaceImpl is the record's operations over that copy. It is
// a light view made on the element whenever it is needed; what lasts is the
// element's state block.
#pragma once

#include <vector>

#include "OdGeNurbSurface.h"
#include "OdGePoint2d.h"
#include "elements/DgElement.h"

class OdDgBSplineSurface;
class OdGeMatrix3d;

// The definition kept beside the record: the nine words as the surface now
// stands (the record's until something changes them), the pole grid (pole
// (i, j) at i + j * numU), the weights, the knots in their stored form, the
// trimming loops, and the geometry library's surface built from them.
struct OdDgBSplineSurfaceState
{
  bool hasWords = false;
  OdUInt32 words[9] = {0x20, 0, 0, 10, 0, 0, 0, 10, 0};
  bool loaded = false;
  bool pending = false;
  bool cacheValid = false;
  OdInt32 numU = 0, numV = 0;
  OdGePoint3dArray poles;
  OdGeDoubleArray weights;
  std::vector<double> uKnots, vKnots;
  std::vector<std::vector<OdGePoint2d>> loops;
  OdGeNurbSurface cache;
};

class OdDgBSplineSurfaceImpl
{
public:
  explicit OdDgBSplineSurfaceImpl(const OdDgBSplineSurface& surface);

  // The stored words. None checks write access (the element does that
  // before it calls a setter); boolean setters look at the low byte of
  // their argument only, as the record's flag bytes do.
  int getUOrder() const;
  int getVOrder() const;
  // Orders below 2 are ignored; (order - 2) is kept in five bits.
  void setUOrder(int order);
  void setVOrder(int order);
  bool getFlag5() const;
  void setFlag5(int on);
  bool getFlag6() const;
  void setFlag6(int on);
  bool isRational() const;
  void setRational(int on);
  bool isUClosed() const;
  void setUClosed(int on);
  bool isVClosed() const;
  void setVClosed(int on);
  bool hasLongKnotListU() const;
  void setLongKnotListU(int on);
  bool hasLongKnotListV() const;
  void setLongKnotListV(int on);
  bool getVFlag5() const;
  void setVFlag5(int on);
  OdUInt32 getNumPolesU() const;
  void setNumPolesU(OdUInt32 n);
  OdUInt32 getNumPolesV() const;
  void setNumPolesV(OdUInt32 n);
  OdUInt32 getNumKnotsU() const;
  void setNumKnotsU(OdUInt32 n);
  OdUInt32 getNumKnotsV() const;
  void setNumKnotsV(OdUInt32 n);
  OdUInt32 getRuleLinesU() const;
  void setRuleLinesU(OdUInt32 n);
  OdUInt32 getRuleLinesV() const;
  void setRuleLinesV(OdUInt32 n);
  OdUInt32 getNumBoundaries() const;
  void setNumBoundaries(OdUInt32 n);
  // Bit 15 of the display block's properties word.
  bool getPropertyBit15() const;
  void setPropertyBit15(int on);
  bool isWriteBackPending() const;
  void setWriteBackPending(int on);
  bool isGeometryLoaded() const;
  void setGeometryLoaded(int on);
  bool isNurbsCacheValid() const;
  void setNurbsCacheValid(int on);

  // Sorts the components by kind into the knots id and the pole, weight
  // and boundary id lists (child order; a later knots component replaces
  // an earlier one).
  void findChildren();
  const std::vector<OdDgElementId>& poleChildren() const { return m_poleIds; }
  const std::vector<OdDgElementId>& weightChildren() const { return m_weightIds; }
  const std::vector<OdDgElementId>& boundaryChildren() const { return m_boundaryIds; }
  OdDgElementId knotsChild() const { return m_knotsId; }

  // Loads poles, weights, knots and loops from the components unless they
  // are loaded; false when they are missing or do not fit together (nothing
  // of the stored element changes then, so the next use tries again).
  bool loadGeometry();
  // The steps of the load, each into the copy being loaded: the rows (the
  // pole counts follow what the components hold), the weights of a
  // rational surface, the knots (split by the stored counts; a V count the
  // component cannot satisfy shrinks, a knot stepping back fails) and the
  // loops (joined by number in order of first appearance; two points or
  // fewer dropped).
  bool readPoleChildren(OdUInt32 numU, OdUInt32 numV);
  bool readWeightChildren(OdUInt32 numU, OdUInt32 numV);
  bool readKnotsChild(OdUInt32 numU, OdUInt32 numV);
  bool readBoundaryChildren(OdUInt32 count);

  // Writes a pending definition into the components and the record's
  // words; false (still pending) when the components cannot take it: in
  // turn the knots, the boundaries, the rows of poles and the rows of
  // weights (erased when the surface is not rational).
  bool flushToChildren();
  bool writeKnotsChild();
  bool writeBoundaryChildren();
  bool writePoleChildren();
  // Weights that do not match the pole grid are erased and the rational
  // bit cleared.
  bool writeWeightChildren();
  void eraseWeightChildren();

  OdDgBSplineSurfaceState saveState() const;
  void restoreState(const OdDgBSplineSurfaceState& saved);

  // The geometry library's surface, built from the definition (valid on
  // eOk). rebuildNurbsCache is the same for the setters, without a lock;
  // ensureNurbsCache builds under the element's pool lock unless the cache
  // is valid and answers whether it is valid afterwards.
  OdResult buildNurbsCache();
  OdResult rebuildNurbsCache();
  bool ensureNurbsCache();
  // The cache; null when it is not valid and cannot be built, or, without
  // `build`, is not valid.
  const OdGeNurbSurface* getNurbsCache(bool build = true);
  // A copy of the cache into `out`; false as getNurbsCache gives null.
  bool getNurbSurface(OdGeNurbSurface& out, bool build = true);

  // A change of units by `factor`: a loaded definition scales in memory
  // (and is written through); otherwise each component scales where it
  // stands.
  OdResult applyUnitScale(double factor);
  // Moves every pole; a refusal (a pole that is no longer finite, a surface
  // that does not build) leaves the definition as it was.
  OdResult transformBy(const OdGeMatrix3d& xform);

  // A surface has no 2D form: its 2D conversion is a 2D cell in the
  // surface's symbology, centred in x and y on its extents, holding the 2D
  // forms of what explode gives. A cell holds children only in a database,
  // so the cell is added to the surface's database under the surface's
  // owner; a surface outside any database gives OdError(eNoDatabase).
  // OdError(eNullObjectPointer) for no element, OdError(eWrongObjectType) for
  // another kind; the surface itself never changes.
  static OdDgElementPtr convertTo2d(const OdDgElement* surface);

  // Runs a change of the definition: loaded first, saved, changed, rebuilt;
  // a refusal or a failed build puts everything back.
  template <class F> OdResult change(F edit, bool rebuild);

private:
  OdUInt32 word(int at) const;
  void setWord(int at, OdUInt32 value);
  void setWordBit(int at, int b, int on);

  OdDgBSplineSurface& m_surface;
  OdDgElementId m_knotsId;
  std::vector<OdDgElementId> m_poleIds, m_weightIds, m_boundaryIds;
  bool m_found = false;
  // What a load reads, kept apart until the whole load succeeds.
  struct Loading
  {
    OdInt32 numU = 0, numV = 0;
    OdUInt32 numKnotsV = 0;
    OdGePoint3dArray poles;
    OdGeDoubleArray weights;
    std::vector<double> uKnots, vKnots;
    std::vector<std::vector<OdGePoint2d>> loops;
  } m_loading;
};
