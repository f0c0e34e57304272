// B-spline surfaces (element type 24) with their trimming boundaries (type
// 25), and DgnStore components (type 38) that carry raw application streams.
// Each reads its own fields from the record bytes, which stay the truth: an
// element nobody edited writes back byte for byte.
#pragma once

#include <memory>
#include <vector>

#include "geometry/DgBrepBuilderData.h"
#include "OdGeNurbSurface.h"
#include "OdGePoint2d.h"
#include "elements/DgElement.h"
#include "elements/DgEditorServices.h"
// The header whose pieces DgnStore components are.
#include "geometry/DgDgnStoreHeader.h"
#include "geometry/DgSurfaceTess.h"

class OdStreamBuf;

// One trimming boundary: a 32-bit value (the loop number, counted from 1)
// and a polygon of (u, v) points in the parameter space of its surface. The
// points are parameters, so scaling and transforming leave them alone.
class OdDgBSplineBoundary : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgBSplineBoundary);

public:
  OdDgBSplineBoundary();
  // A stored parameter whose exponent bits are all zero or all one reads
  // as 0, as every double the file gives a field reader.
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;

  // Whether the record holds the fields whole (a count that promises more
  // points than the record's bytes is refused, and reads as no points).
  bool hasValidFields() const;
  OdUInt32 getBoundaryValue() const;
  OdResult setBoundaryValue(OdUInt32 value);
  OdUInt32 getVerticesCount() const;
  // Shrinking drops the last points; growing appends (0, 0) points.
  // eInvalidInput (nothing changed) beyond what a record can hold.
  OdResult setVerticesCount(OdUInt32 count);
  // OdError(eInvalidIndex) at or past the count.
  OdGePoint2d getVertexAt(OdUInt32 index) const;
  OdResult setVertexAt(OdUInt32 index, const OdGePoint2d& point);
  std::vector<OdGePoint2d> getVertices() const;
  OdResult setVertices(const std::vector<OdGePoint2d>& points);

  // Most points one record takes (its 16-bit word count).
  static OdUInt32 maxVertices();

protected:
  // Parameter points do not move.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  bool readFields(OdUInt32& value, std::vector<OdGePoint2d>& points) const;
  OdResult writeFields(OdUInt32 value, const std::vector<OdGePoint2d>& points);
  OdResult replaceFields(const std::vector<OdUInt8>& fields);
};

// A new boundary element made through its run-time class, not yet in any
// database. OdError(eNotInitializedYet) while the class is not registered.
OdSmartPtr<OdDgBSplineBoundary> odDgCreateBSplineBoundary();

// A DgnStore component: a small header of 32-bit words, a share of a raw
// stream and whatever the record holds after it. Form word 0 is the
// extended form (the first component of a stream: kind codes, the stream's
// checksum and total length); any other form word is the short form of a
// following component with that sequence number.
class OdDgDgnStoreComponent : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgDgnStoreComponent);

public:
  OdDgDgnStoreComponent();

  struct Fields
  {
    OdUInt32 sizeWord = 0;
    OdUInt32 formWord = 0;
    OdUInt32 extWord1 = 0, extWord2 = 0, extWord3 = 0, extWord4 = 0;
    OdUInt32 extDataSize = 0;
    std::vector<OdUInt8> data;
    std::vector<OdUInt8> trailing;
  };
  // False (fields read as defaults) when the record is cut short or its
  // data size promises more bytes than the record holds.
  bool hasValidFields() const;
  Fields fields() const;
  // Both in one read of the record: the fields into `f` and whether they
  // are valid (when not, `f` is left as it was).
  bool readFields(Fields& f) const;

  OdUInt32 getDataSize() const;
  std::vector<OdUInt8> getData() const;
  // The data bytes inside the record, for changing in place (the element
  // counts as modified); null without data or when the fields do not read.
  // Valid until the next change of the component's fields.
  OdUInt8* getDataForWrite();
  // Replaces the data; odd lengths get exactly one zero byte of padding
  // behind them. eInvalidInput (nothing changed) beyond what a record holds.
  OdResult setData(const OdUInt8* bytes, OdUInt32 length);
  OdUInt32 getSizeWord() const;
  OdResult setSizeWord(OdUInt32 value);
  OdUInt32 getFormWord() const;
  OdResult setFormWord(OdUInt32 value);
  OdUInt32 getExtWord1() const;
  OdResult setExtWord1(OdUInt32 value);
  OdUInt32 getExtWord2() const;
  OdResult setExtWord2(OdUInt32 value);
  OdUInt32 getExtWord3() const;
  OdResult setExtWord3(OdUInt32 value);
  OdUInt32 getExtWord4() const;
  OdResult setExtWord4(OdUInt32 value);
  OdUInt32 getExtDataSize() const;
  OdResult setExtDataSize(OdUInt32 value);
  // Fills the component with a whole B-rep stream as a single extended
  // component (kind codes "dStr" "BRep"); the checksum is filled in when
  // the fields are written.
  OdResult storeBRepStream(OdStreamBuf* stream);

  static constexpr OdUInt32 kBRepKind1 = 0x64537472;
  static constexpr OdUInt32 kBRepKind2 = 0x42526570;
  // The bytes of the whole fields (header words, data, trailing bytes) as
  // written: the size word (short form) or the extended data size follows
  // the data, and a zero checksum of an extended form that holds its stream
  // whole (size word 0) becomes the data's.
  static std::vector<OdUInt8> fieldBytes(const Fields& fields);
  // Reads fields from raw bytes; false when they are cut short.
  static bool parseFields(const OdUInt8* bytes, std::size_t size, Fields& fields);

private:
  OdResult change(const std::function<void(Fields&)>& edit);
  OdResult replaceFields(const std::vector<OdUInt8>& fields);
};

// The damage-detection checksum of stored streams: the XOR of the bytes,
// zero-padded to whole little-endian 32-bit words.
OdUInt32 odDgXorChecksum32(const OdUInt8* bytes, std::size_t length);
inline OdUInt32 odDgXorChecksum32(const std::vector<OdUInt8>& bytes)
{
  return odDgXorChecksum32(bytes.data(), bytes.size());
}

// Puts a stream spread over components back together: the extended
// component first, the others by ascending form word. eInvalidInput when
// there is no single first component, a sequence number repeats or is
// missing, the total length differs from the first component's, or a
// non-zero checksum does not match. The components are not changed.
OdResult odDgAssembleDgnStoreStream(const std::vector<const OdDgDgnStoreComponent*>& components,
                                    std::vector<OdUInt8>& stream, OdUInt32* kind1 = nullptr,
                                    OdUInt32* kind2 = nullptr);
// The same over fields read elsewhere: a store header record (type 39)
// carries the first, extended part of its stream in the same layout, its
// components the following parts.
OdResult odDgAssembleDgnStoreFields(const std::vector<OdDgDgnStoreComponent::Fields>& parts,
                                    std::vector<OdUInt8>& stream, OdUInt32* kind1 = nullptr,
                                    OdUInt32* kind2 = nullptr);

struct OdDgBSplineSurfaceState;
class OdDgMapperScope;
class OdGeNurbSurface;
class OdGiWorldDraw;

// The B-spline surface: nine 32-bit words of its own (orders and flags, pole
// counts, knot counts, rule lines, boundary count); poles, knots, weights
// and boundaries live in its components and are loaded on first use into a
// definition kept beside the record, from which the geometry library's
// surface is built and kept until the definition changes.
class OdDgBSplineSurface : public OdDgGraphicsElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgBSplineSurface);

public:
  OdDgBSplineSurface();
  ~OdDgBSplineSurface() override;

  // The stored words (no loading, no building).
  OdResult getOrderU(OdUInt8& order) const;
  OdResult getOrderV(OdUInt8& order) const;
  OdResult isClosedInU(bool& closed) const;
  OdResult isClosedInV(bool& closed) const;
  OdResult isRational(bool& rational) const;
  bool getUPropertyBit5() const;
  bool getUPropertyBit6() const;
  void setUPropertyBit5(bool on);
  void setUPropertyBit6(bool on);
  // The display switches those two bits are: the surface itself (bit 5)
  // and its control polygon (bit 6).
  void setSurfaceDisplayFlag(bool on) { setUPropertyBit5(on); }
  void setPolygonDisplayFlag(bool on) { setUPropertyBit6(on); }
  OdResult getNumberOfRuleLinesU(OdUInt32& n) const;
  OdResult getNumberOfRuleLinesV(OdUInt32& n) const;
  OdResult setNumberOfRuleLinesU(OdUInt32 n);
  OdResult setNumberOfRuleLinesV(OdUInt32 n);
  // Trim inside: the boundaries bound what remains (else they cut holes).
  bool getTrimInsideFlag() const { return getPropertyBit15(); }
  void setTrimInsideFlag(bool on);
  // The same bit reached by the record's own name for it.
  bool getTrimInsideBit() const { return getTrimInsideFlag(); }
  void setTrimInsideBit(bool on) { setTrimInsideFlag(on); }
  // The nine words as stored: U word, U poles, U knots, U rule lines, V word,
  // V poles, V knots, V rule lines, boundary count.
  void getHeaderWords(OdUInt32 words[9]) const;
  // Writes the nine words into the record (write access checked).
  OdResult setHeaderWords(const OdUInt32 words[9]);

  // The definition (loaded from the components on first use; 147
  // eDegenerateGeometry when they are missing or inconsistent).
  OdResult getBSplineSurfaceData(OdUInt8& orderU, OdUInt8& orderV, bool& rational, bool& closedInU,
                                 bool& closedInV, OdInt32& numPolesU, OdInt32& numPolesV,
                                 OdGePoint3dArray& poles, OdGeDoubleArray& weights, OdGeKnotVector& uKnots,
                                 OdGeKnotVector& vKnots) const;
  // All or nothing: a definition the geometry library refuses leaves the
  // surface as it was and answers the refusal.
  OdResult setBSplineSurfaceData(OdUInt8 orderU, OdUInt8 orderV, bool rational, bool closedInU, bool closedInV,
                                 OdInt32 numPolesU, OdInt32 numPolesV, const OdGePoint3dArray& poles,
                                 const OdGeDoubleArray& weights, const OdGeKnotVector& uKnots,
                                 const OdGeKnotVector& vKnots);
  // The same, named for the converters that hand over a whole definition.
  OdResult setSurfaceData(OdUInt8 orderU, OdUInt8 orderV, bool rational, bool closedInU, bool closedInV,
                          OdInt32 numPolesU, OdInt32 numPolesV, const OdGePoint3dArray& poles,
                          const OdGeDoubleArray& weights, const OdGeKnotVector& uKnots, const OdGeKnotVector& vKnots)
  {
    return setBSplineSurfaceData(orderU, orderV, rational, closedInU, closedInV, numPolesU, numPolesV, poles, weights,
                                 uKnots, vKnots);
  }
  OdResult getControlPoints(OdInt32& numU, OdInt32& numV, OdGePoint3dArray& poles) const;
  OdResult setControlPoints(OdInt32 numU, OdInt32 numV, const OdGePoint3dArray& poles);
  OdResult getControlPointAt(OdInt32 i, OdInt32 j, OdGePoint3d& point) const;
  OdResult setControlPointAt(OdInt32 i, OdInt32 j, const OdGePoint3d& point);
  // Stored pole counts.
  OdResult getNumControlPointsU(OdInt32& n) const;
  OdResult getNumControlPointsV(OdInt32& n) const;
  OdResult numControlPointsInU(OdInt32& n) const { return getNumControlPointsU(n); }
  OdResult numControlPointsInV(OdInt32& n) const { return getNumControlPointsV(n); }
  OdResult getWeightAt(OdInt32 i, OdInt32 j, double& weight) const;
  OdResult setWeightAt(OdInt32 i, OdInt32 j, double weight);
  OdResult getUKnots(OdGeKnotVector& knots) const;
  OdResult getVKnots(OdGeKnotVector& knots) const;
  // Knot counts of the built surface.
  OdResult getNumNurbsKnotsU(OdInt32& n) const;
  OdResult getNumNurbsKnotsV(OdInt32& n) const;
  OdResult numKnotsInU(OdInt32& n) const { return getNumNurbsKnotsU(n); }
  OdResult numKnotsInV(OdInt32& n) const { return getNumNurbsKnotsV(n); }
  // OdError(eInvalidInput) when the surface cannot be built.
  void getNurbSurface(OdGeNurbSurface& surface) const;

  OdUInt32 getBoundariesCount() const;
  OdResult addBoundary(const std::vector<OdGePoint2d>& points);
  OdResult getBoundary(OdUInt32 index, std::vector<OdGePoint2d>& points) const;
  OdResult setBoundary(OdUInt32 index, const std::vector<OdGePoint2d>& points);
  // eInvalidIndex past the last loop; later loops move down.
  OdResult deleteBoundary(OdUInt32 index);
  OdResult removeBoundary(OdUInt32 index) { return deleteBoundary(index); }

  OdResult evaluatePoint(double u, double v, OdGePoint3d& point) const;
  OdResult evaluateFirstDerivatives(double u, double v, OdGePoint3d& point, OdGeVector3d& du,
                                    OdGeVector3d& dv) const;
  OdResult evaluateSecondDerivatives(double u, double v, OdGePoint3d& point, OdGeVector3d& du, OdGeVector3d& dv,
                                     OdGeVector3d& duu, OdGeVector3d& duv, OdGeVector3d& dvv) const;
  OdResult evaluateDerivatives(int numDeriv, double u, double v, OdGePoint3d& point,
                               OdGeVector3dArray& derivatives) const;
  OdResult evaluateNormal(double u, double v, OdGeVector3d& normal) const;
  OdResult getParameterOfPoint(const OdGePoint3d& point, double& u, double& v) const;
  OdResult isPointOnSurface(const OdGePoint3d& point, bool& onSurface) const;

  // Whether the definition is changed and waits to be written into the
  // components.
  bool isWriteBackPending() const;

  // The parameter rectangle (from the built surface's knots); false
  // without one.
  bool getParameterRectangle(double& uMin, double& vMin, double& uMax, double& vMax) const;
  // What explosion gives, as geometry: the rule-line pieces (pieces of
  // isolines inside the trimmed region; u lines first) and the boundary
  // outlines mapped onto the surface. False when the surface cannot be
  // built.
  bool getExplodeGeometry(std::vector<OdGeNurbCurve3d>& ruleCurves,
                          std::vector<std::vector<OdGePoint3d>>& boundaryPolylines) const;
  // The two kinds of piece explosion makes, appended to `out` with the
  // surface's colour, line style, weight, class and level. A rule line is
  // one piece of an isoline inside the trimmed region: the whole isoline
  // would cross the holes and run past the boundaries the surface is
  // seen with. A curve or line string the element refuses is left out.
  void createRuleLine(const OdGeNurbCurve3d& rule, OdDgObjectArray& out) const;
  void createBoundaryPolyline(const std::vector<OdGePoint3d>& outline, OdDgObjectArray& out) const;

  // The wireframe display: the rule lines clipped to the trimmed region (as
  // NURBS curves, split at repeated interior knots) and the boundaries
  // mapped onto the surface as polylines of 100 points per edge. Nothing is
  // drawn when the surface cannot be built.
  void drawTrimmedSurfaceWireframe(OdGiWorldDraw* wd) const;

  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  // Draws the trimmed surface as one shell with vertex normals and, for a
  // material that asks for a mapper, texture coordinates from the (u, v) of
  // each vertex: as they are for a parametric mapper whose automatic
  // transform is 2, else scaled by the length of the isoline v = 0 (over
  // the mapper's scale for parametric mappers), v negated in both.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;
  // The surface follows its new model's units: its poles and the sizes
  // kept beside them scale from design units to working units, whether the
  // definition is loaded (scaled in memory and written through) or still
  // in the components (scaled where they stand). OdError(eNotThatKindOfClass),
  // nothing changed, for an id that is not a model.
  void moveToModel(const OdDgElementId& modelId) override;
  // Through the undo filer the whole definition goes with the state block
  // (loaded first), so that undo restores it without the components: the
  // U word, V word, both rule-line counts and both pole counts, then the
  // poles, the U and V knots, the weights and the loops (each a count and
  // its values), the trim bit, the write-back-pending and loaded bytes.
  void preWriteFields(OdDgFiler* filer) const override;
  void postReadFields(OdDgFiler* filer) override;
  // A definition still waiting is written into the components before they
  // are walked (which is how a writer reaches them); one the components
  // cannot take yet stays waiting.
  OdSmartPtr<OdDgElementIterator> newChildIterator(bool atBeginning = true, bool skipErased = true) const override;

protected:
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  // The explode geometry as elements in the surface's symbology: each
  // rule-line piece a 3D B-spline curve (u lines first), each boundary
  // outline a 3D line string of at most the vertices one takes. Nothing
  // for a surface that cannot be built; the surface stays as it was.
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;
  void copyExplodeSymbology(OdDgElement& piece) const;

private:
  friend class OdDgBSplineSurfaceImpl;
  friend void NURBSTools2::drawTrimmedSurfaceWireframe(const OdDgBSplineSurface&, const OdGeNurbSurface&,
                                                       const NURBSTools2::Rect&, OdGiWorldDraw*);
  // Lends the material's mapper to the drawing through `mapperScope` and
  // fills one coordinate per parameter point; nothing (coords empty)
  // without a mapped material, outside a model or when the material gives
  // no mapper.
  void surfaceTextureCoordinates(const OdGeNurbSurface& surface, OdGiWorldDraw* wd,
                                 const std::vector<OdGePoint3d>& params, OdDgMapperScope& mapperScope,
                                 std::vector<OdGePoint3d>& coords) const;
  OdResult replaceFields(const std::vector<OdUInt8>& fields);
  // Writes the nine words into the record's own fields.
  OdResult storeWords(const OdUInt32 words[9]);
  OdDgBSplineSurfaceState& state() const;
  void forgetDefinition();
  mutable std::shared_ptr<OdDgBSplineSurfaceState> m_state;
};


// Moves a knot vector to start at 0 and, unless its last knot is 0, scales
// it to end at 1 (each step only when off by more than 1e-10).
void odDgNormalizeKnotVector(OdGeKnotVector& knots);

class OdGeNurbSurface;
// Draws the piece of the isoline at u = a.x (along V) or at v = a.y (along
// U) between the parameter points a and b as a NURBS curve; a piece of 1e-6
// or less in parameter, or one the surface cannot give, as a two-point
// polyline at the surface point of a.
void drawSurfaceIsoSegment(const OdGePoint2d& a, const OdGePoint2d& b, const OdGeNurbSurface& surface, bool alongV,
                           OdGiWorldDraw* wd);

// Hands a B-spline surface to a B-rep builder: scaled down by `scale` (the
// diagonal of its extents) to unit size, one complex of one shell whose
// faces carry the surface and their loops (outer loops counter-clockwise,
// holes clockwise; seams of closed surfaces share one edge). False for a
// null element or a surface that cannot be built (the data untouched);
// OdError(eNotThatKindOfClass) for another kind of element.
bool odDgBSplineSurfaceBrepBuilderData(const OdRxObject* element, OdDgBrepBuilderInitialData& data, double& scale);

// The same as the extension the module attaches to B-spline surfaces.
class OdDgBSplineSurfaceBrepBuilderInitialDataPE : public OdDgBrepBuilderInitialDataPE
{
  RX_DECLARE_MEMBERS(OdDgBSplineSurfaceBrepBuilderInitialDataPE);

public:
  // `data` is an OdDgBrepBuilderInitialDataObject (else
  // OdError(eInvalidInput)); the scale is dropped.
  bool getBrepBuilderInitialData(const OdDgElement* element, OdRxObject* data) const override;
  bool getBrepBuilderInitialData(const OdRxObject* element, OdDgBrepBuilderInitialData& data, double& scale) const;
};
