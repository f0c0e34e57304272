// The terrain control element (type 107, subtype 4): one triangulated
// terrain model. It holds the vertices, triangles and features, a
// transformation shared with the terrain element that names it, a string
// and two carried info values, and derives on demand the outer boundary,
// vertex normals, low and high points, source vertices and contours. Almost
// all of it lives in X-attributes (handler 0x58EC, string 0x587A/0), turned
// into the model (DgTerrainControlElementImpl.h) when the element is first
// asked after a read, a copy, a refinement or an undo; an undo image holds
// the model's unsaved edits. The element draws nothing
// itself: the terrain element draws it through this interface. Included
// through DgTerrainElements.h.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "elements/DgElement.h"
#include "terrain/DgTerrainTypes.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"

class OdDgTerrainControlElementImpl;

class OdDgTerrainControlElement : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgTerrainControlElement);

public:
  OdDgTerrainControlElement();
  ~OdDgTerrainControlElement() override;

  // The setters check write access first (OdError(eNotOpenForWrite));
  // getters that build lazy data on the way need none.
  OdString getTerrainString() const;
  void setTerrainString(const OdString& text);
  OdGeMatrix3d getTransformation() const;
  // Also sets the matrix on the terrain element that names this one.
  void setTransformation(const OdGeMatrix3d& matrix);
  // The placement handed over by that terrain element: a change of this
  // element like any other (undo takes it back), not handed back.
  void takeTerrainTransformation(const OdGeMatrix3d& matrix);
  // Closed ring of vertex indexes (last repeats first) along the outer edge
  // of the visible triangles; empty when there is none.
  OdDgTerrainIndexArray getBoundary() const;
  // The terrain element that names this one, searched in the owning model
  // while unknown; null when none does (the next call searches again).
  OdDgElementId getTerrainId() const;
  // Set by the terrain element linked to this one.
  void setTerrainId(const OdDgElementId& id);
  // What a clone must take along: the terrain element this one is known to
  // serve (no search is made for one not yet known). A clone is made
  // from the record, so it knows none and searches its own model.
  void collectReferences(const std::function<void(const OdDgElementId&)>& follow) const;

  void getVertices(OdGePoint3dArray& vertices) const;
  const OdGePoint3dArray& vertices() const;
  // Replaces the vertices and drops every triangle.
  void setVertices(const OdGePoint3dArray& vertices);
  // One unit normal per vertex ((0, 0, 1) for a vertex no proper triangle
  // uses).
  void getVertexNormals(OdGeVector3dArray& normals) const;
  OdGePoint3dArray getHighPoints() const;
  OdGePoint3dArray getLowPoints(double depth) const;
  OdGePoint3dArray getSourceVertices() const;

  // Contour polylines of `vertices` (indexed like this element's vertices,
  // for instance transformed for drawing) at the multiples of the interval,
  // one depression flag per polyline. An interval not above 1e-10 gives the
  // previous results; a request of more levels than the model's cap gives
  // none and a warning through the database.
  OdDgTerrainPolylineArray getMajorContours(const OdGePoint3dArray& vertices, OdDgTerrainFlagArray& depressions,
                                            double interval) const;
  // Leaves out the levels on multiples of the major interval.
  OdDgTerrainPolylineArray getMinorContours(const OdGePoint3dArray& vertices, OdDgTerrainFlagArray& depressions,
                                            double interval, double majorInterval) const;

  OdUInt32 getFeatureCount() const;
  // A default feature for an index out of range.
  OdDgTerrainFeature getFeature(OdUInt32 index) const;
  void setFeature(OdUInt32 index, const OdDgTerrainFeature& feature);
  void addFeature(const OdDgTerrainFeature& feature);
  void deleteFeature(OdUInt32 index);

  OdUInt32 getTriangleCount() const;
  // OdError(eInvalidIndex) for an index out of range.
  OdDgTerrainTriangle getTriangle(OdUInt32 index) const;
  // OdError(eInvalidIndex) for an index out of range, OdError(eInvalidInput)
  // for a vertex index not below the vertex count.
  void setTriangle(OdUInt32 index, const OdDgTerrainTriangle& triangle);
  void addTriangle(const OdDgTerrainTriangle& triangle);
  // An index out of range changes nothing.
  void deleteTriangle(OdUInt32 index);

  OdInt32 getInfoInteger() const;
  void setInfoInteger(OdInt32 value);
  double getInfoReal() const;
  void setInfoReal(double value);

  // The element's recursive lock, held by every lazy computation.
  void lock() const;
  void unlock() const;

  // The model, loaded from the X-attributes on first use. The terrain
  // element sets the transformation there (without handing it back), the
  // drawing, contours and saving read and compute through it.
  OdDgTerrainControlElementImpl& terrainModel() const;

  // Draws nothing and succeeds: the terrain element draws the model.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  // Leaves the extents as given and succeeds.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  // New bytes make the model anew on next use; a copy from another
  // control element takes its built model along (under its lock).
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;
  // The record body is one 64-bit word, 0 in a record made here; a record
  // read keeps the word it was read with.
  void writeRecord(OdDgByteArray& record) const override;
  // An undo image holds the model's unsaved edits in the X-attributes, in
  // the model's own order; what undo puts back is read anew.
  void storeModelForUndo() const override;
  void forgetModelAfterUndo() override;

private:
  mutable std::mutex m_modelLock;
  mutable std::unique_ptr<OdDgTerrainControlElementImpl> m_model;
  // Undo put X-attributes back since the model was last built: they may
  // hold an undo image (the model in its own order), which the next save
  // stores anew.
  mutable bool m_modelFromUndo = false;
};
typedef OdSmartPtr<OdDgTerrainControlElement> OdDgTerrainControlElementPtr;
