// The records of B-spline curves (type 27) and surfaces (type 24). A
// B-spline is a header element followed by component elements (knots 26,
// poles 21, weights 28, surface boundaries 25) that do not become records:
// the header's parse reads them itself and gathers their values. Knots,
// weights and boundary parameters are int32 values standing for value x
// 2147483647; the accessors divide, the setters multiply and truncate.
//
// Curve header, after the display header: words in description (int32,
// dropped), the curve word (bits 0-3 order - 2, 4 curve display, 5 polygon
// display, 6 rational, 7 closed, 8-15 curve type), pole count P, knot
// count K. Then a knot element (when the next element has type 26), the
// pole element (pole count dropped, P points) and, for rational curves,
// the weight element (P int32).
//
// Surface header: words in description (dropped), the U word (bits 0-3 U
// order - 2, 4 and 5 display flags, 6 rational, 7 closed in U), U poles PU,
// U knots KU, U rule lines, the V word (bits 0-3 V order - 2, 7 closed in
// V), V poles PV (the rows), V knots KV, V rule lines, boundaries B. Then
// a knot element (KU + KV int32) when there are knots, the boundary
// elements (number 1 to B, point count, (u, v) int32 pairs), PV pole rows
// (each its count and points) each followed, when rational, by PU weights.
#pragma once

#include "OdArray.h"
#include "OdGePoint3d.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffRecord.h"

typedef OdArray<OdInt32> IsffInt32Array;
typedef OdArray<OdGePoint3d> IsffPoleArray;

// Every index outside its array is OdError(eInvalidIndex).
class I_dgBSplineCurve
{
public:
  virtual OdUInt8 getCurveType() const = 0;
  virtual double getKnot(OdUInt32 index) const = 0;
  virtual int getNumKnots() const = 0;
  virtual int getNumPoles() const = 0;
  virtual int getNumWeights() const = 0;
  virtual int getOrder() const = 0;
  virtual OdGePoint3d getPole(OdUInt32 index) const = 0;
  virtual double getWeight(OdUInt32 index) const = 0;
  virtual bool isClosed() const = 0;
  virtual bool isCurveDisplayed() const = 0;
  virtual bool isPolygonDisplayed() const = 0;
  virtual bool isRational() const = 0;
  virtual void setClosed(bool on) = 0;
  virtual void setCurveDisplayed(bool on) = 0;
  virtual void setCurveType(OdUInt8 type) = 0;
  virtual void setKnot(OdUInt32 index, double value) = 0;
  virtual void setNumKnots(int count) = 0;
  virtual void setNumPoles(int count) = 0;
  virtual void setNumWeights(int count) = 0;
  virtual void setOrder(int order) = 0;
  // Closed curves wrap the index (remainder of the signed division); open
  // ones clamp it to the first and last pole. eInvalidIndex without poles.
  virtual void setPole(int index, const OdGePoint3d& pole) = 0;
  virtual void setPolygonDisplayed(bool on) = 0;
  virtual void setRational(bool on) = 0;
  virtual void setWeight(OdUInt32 index, double value) = 0;

protected:
  ~I_dgBSplineCurve() = default;
};

class I_dgBSplineSurface
{
public:
  // Bits 0-4 U order, 5-9 V order, 10-13 bits 4-7 of the U word (two
  // display flags, rational, closed in U), 14 closed in V.
  virtual int getFlags() const = 0;
  virtual int getNumBoundaries() const = 0;
  virtual int getBoundaryPointCount(OdUInt32 boundary) const = 0;
  virtual void getBoundaryPoint(OdUInt32 boundary, OdUInt32 point, double& u, double& v) const = 0;
  virtual OdUInt16 getURuleLines() const = 0;
  virtual OdUInt16 getVRuleLines() const = 0;
  // U: the size of row 0, V: the number of rows; eInvalidIndex without rows.
  virtual void getNumPoles(OdUInt16& u, OdUInt16& v) const = 0;
  virtual const OdGePoint3d& getPole(OdUInt16 u, OdUInt16 v) const = 0;
  // 1.0 for a surface without weight rows.
  virtual double getWeight(OdUInt16 u, OdUInt16 v) const = 0;
  virtual void getNumKnots(OdUInt16& u, OdUInt16& v) const = 0;
  virtual double getUKnot(OdUInt32 index) const = 0;
  virtual double getVKnot(OdUInt32 index) const = 0;
  // Sets the U word's low byte and clears its high byte; the V word's order,
  // bit 7 from bit 14, bits 4-6 clear and its high byte 0xB2.
  virtual void setFlags(int flags) = 0;
  virtual void setRuleLines(OdUInt16 u, OdUInt16 v) = 0;
  // Pole and weight rows both become v rows of u entries.
  virtual void setNumPoles(OdUInt16 u, OdUInt16 v) = 0;
  virtual void setPole(OdUInt16 u, OdUInt16 v, const OdGePoint3d& pole) = 0;
  virtual void setWeight(OdUInt16 u, OdUInt16 v, double value) = 0;
  virtual void setNumKnots(OdUInt16 u, OdUInt16 v) = 0;
  virtual void setUKnot(OdUInt32 index, double value) = 0;
  virtual void setVKnot(OdUInt32 index, double value) = 0;
  virtual void setNumBoundaries(OdUInt16 count) = 0;
  virtual void setBoundaryPointCount(OdUInt32 boundary, OdUInt16 count) = 0;
  virtual void setBoundaryPoint(OdUInt32 boundary, OdUInt32 point, double u, double v) = 0;

protected:
  ~I_dgBSplineSurface() = default;
};

class CIsffBSplineCurve : public CDispHeader, public I_dgBSplineCurve
{
public:
  CIsffBSplineCurve() = default;

  void* getTypedInterface() override { return static_cast<I_dgBSplineCurve*>(this); }

  OdUInt8 getCurveType() const override { return OdUInt8(m_word >> 8); }
  double getKnot(OdUInt32 index) const override;
  int getNumKnots() const override { return static_cast<int>(m_knots.size()); }
  int getNumPoles() const override { return static_cast<int>(m_poles.size()); }
  int getNumWeights() const override { return static_cast<int>(m_weights.size()); }
  int getOrder() const override { return (m_word & 15) + 2; }
  OdGePoint3d getPole(OdUInt32 index) const override;
  double getWeight(OdUInt32 index) const override;
  bool isClosed() const override { return (m_word & 0x80) != 0; }
  bool isCurveDisplayed() const override { return (m_word & 0x10) != 0; }
  bool isPolygonDisplayed() const override { return (m_word & 0x20) != 0; }
  bool isRational() const override { return (m_word & 0x40) != 0; }
  void setClosed(bool on) override { setBit(0x80, on); }
  void setCurveDisplayed(bool on) override { setBit(0x10, on); }
  void setCurveType(OdUInt8 type) override { m_word = OdUInt16((m_word & 0x00FF) | (OdUInt16(type) << 8)); }
  void setKnot(OdUInt32 index, double value) override;
  void setNumKnots(int count) override;
  void setNumPoles(int count) override;
  void setNumWeights(int count) override;
  void setOrder(int order) override { m_word = OdUInt16((m_word & ~15) | ((order - 2) & 15)); }
  void setPole(int index, const OdGePoint3d& pole) override;
  void setPolygonDisplayed(bool on) override { setBit(0x20, on); }
  void setRational(bool on) override { setBit(0x40, on); }
  void setWeight(OdUInt32 index, double value) override;

  OdUInt16 curveWord() const { return m_word; }
  void setCurveWord(OdUInt16 word) { m_word = word; }
  IsffInt32Array& knots() { return m_knots; }
  IsffPoleArray& poles() { return m_poles; }
  IsffInt32Array& weights() { return m_weights; }

private:
  void setBit(OdUInt16 mask, bool on) { m_word = OdUInt16(on ? (m_word | mask) : (m_word & ~mask)); }

  // Order 3, curve displayed.
  OdUInt16 m_word = 17;
  IsffInt32Array m_knots;
  IsffPoleArray m_poles;
  IsffInt32Array m_weights;
};

// One boundary: its (u, v) pairs as stored.
struct IsffBoundaryPoint
{
  OdInt32 u = 0;
  OdInt32 v = 0;
};
typedef OdArray<IsffBoundaryPoint> IsffBoundary;

class CIsffBSplineSurface : public CDispHeader, public I_dgBSplineSurface
{
public:
  CIsffBSplineSurface() = default;

  void* getTypedInterface() override { return static_cast<I_dgBSplineSurface*>(this); }

  int getFlags() const override;
  int getNumBoundaries() const override { return static_cast<int>(m_boundaries.size()); }
  int getBoundaryPointCount(OdUInt32 boundary) const override;
  void getBoundaryPoint(OdUInt32 boundary, OdUInt32 point, double& u, double& v) const override;
  OdUInt16 getURuleLines() const override { return m_uRules; }
  OdUInt16 getVRuleLines() const override { return m_vRules; }
  void getNumPoles(OdUInt16& u, OdUInt16& v) const override;
  const OdGePoint3d& getPole(OdUInt16 u, OdUInt16 v) const override;
  double getWeight(OdUInt16 u, OdUInt16 v) const override;
  void getNumKnots(OdUInt16& u, OdUInt16& v) const override;
  double getUKnot(OdUInt32 index) const override;
  double getVKnot(OdUInt32 index) const override;
  void setFlags(int flags) override;
  void setRuleLines(OdUInt16 u, OdUInt16 v) override
  {
    m_uRules = u;
    m_vRules = v;
  }
  void setNumPoles(OdUInt16 u, OdUInt16 v) override;
  void setPole(OdUInt16 u, OdUInt16 v, const OdGePoint3d& pole) override;
  void setWeight(OdUInt16 u, OdUInt16 v, double value) override;
  void setNumKnots(OdUInt16 u, OdUInt16 v) override;
  void setUKnot(OdUInt32 index, double value) override;
  void setVKnot(OdUInt32 index, double value) override;
  void setNumBoundaries(OdUInt16 count) override;
  void setBoundaryPointCount(OdUInt32 boundary, OdUInt16 count) override;
  void setBoundaryPoint(OdUInt32 boundary, OdUInt32 point, double u, double v) override;

  OdUInt16 uWord() const { return m_uWord; }
  OdUInt16 vWord() const { return m_vWord; }
  void setWords(OdUInt16 uWord, OdUInt16 vWord)
  {
    m_uWord = uWord;
    m_vWord = vWord;
  }
  OdArray<IsffPoleArray>& poleRows() { return m_poleRows; }
  OdArray<IsffInt32Array>& weightRows() { return m_weightRows; }
  IsffInt32Array& uKnots() { return m_uKnots; }
  IsffInt32Array& vKnots() { return m_vKnots; }
  OdArray<IsffBoundary>& boundaries() { return m_boundaries; }

private:
  OdUInt16 m_uWord = 0;
  OdUInt16 m_uRules = 0;
  OdUInt16 m_vWord = 0;
  OdUInt16 m_vRules = 0;
  OdArray<IsffPoleArray> m_poleRows;
  OdArray<IsffInt32Array> m_weightRows;
  IsffInt32Array m_uKnots;
  IsffInt32Array m_vKnots;
  OdArray<IsffBoundary> m_boundaries;
};

CIsffInStream& readBSplineCurve(CIsffInStream& in, CIsffBSplineCurve* record);
CIsffInStream& readBSplineSurface(CIsffInStream& in, CIsffBSplineSurface* record);
// The int32 values of a preset-size array, checked against the element
// before they are read.
CIsffInStream& readInt32Array(CIsffInStream& in, IsffInt32Array& values);
