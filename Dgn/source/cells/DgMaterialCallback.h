// What a drawn B-rep body asks of its cell, face by face: the material a
// face carries and how the material's texture maps onto it. One callback
// serves one drawing of one body.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "elements/DgElement.h"
#include "OdGeMatrix3d.h"
#include "OdGeVector3d.h"

class OdBrFace;
class OdGiCommonDraw;

class OdDgMaterialCallback
{
public:
  OdDgMaterialCallback(OdDgDatabase* database, const OdDgElementId& modelId, const OdGiCommonDraw* drawContext,
                       double mappingScale);
  virtual ~OdDgMaterialCallback() = default;

  // The mapping of the named material (looked up in the database's
  // material table) onto the face; false when any piece is missing.
  virtual bool getMapperByName(const OdString& name, const OdBrFace* face, OdGeMatrix3d& transform, OdUInt8& b1,
                               OdUInt8& b2, OdUInt8& b3);
  // The same for the material element of the handle. The face is the
  // modeler's: without a modeler there is no face to map onto, and the
  // answer is false with nothing written.
  virtual bool getMapper(OdUInt64 handle, const OdBrFace* face, OdGeMatrix3d& transform, OdUInt8& b1, OdUInt8& b2,
                         OdUInt8& b3);
  // 1 and the handle when the face has a material; 0 (handle untouched)
  // otherwise.
  virtual int getFaceMaterial(OdUInt32 faceIndex, OdUInt64& handle) const;
  virtual void setFaceMaterials(const std::map<OdUInt32, OdUInt64>& faceMaterials);

  OdDgDatabase* database() const { return m_database; }
  const OdDgElementId& modelId() const { return m_modelId; }
  double mappingScale() const { return m_mappingScale; }
  const OdGiCommonDraw* drawContext() const { return m_drawContext; }
  const std::map<OdUInt32, OdUInt64>& faceMaterials() const { return m_faceMaterials; }

private:
  OdDgDatabase* m_database;
  OdDgElementId m_modelId;
  double m_mappingScale;
  const OdGiCommonDraw* m_drawContext;
  std::map<OdUInt32, OdUInt64> m_faceMaterials;
};

// One face material assignment of a cell: a material handle and the faces
// that carry it.
typedef std::pair<OdUInt64, std::vector<OdUInt32>> OdDgFaceMaterialAssignment;

// The face-to-material map of a body: a face listed by several assignments
// keeps the first.
std::map<OdUInt32, OdUInt64> odDgFaceMaterialMap(const std::vector<OdDgFaceMaterialAssignment>& assignments);

// The texture frame on a face of normal `normal`: U the arbitrary axis of
// the normal, V = N x U, all three normalised. False (nothing written) for
// a zero or non-finite normal.
bool odDgMaterialFaceAxes(const OdGeVector3d& normal, OdGeVector3d& u, OdGeVector3d& v, OdGeVector3d& n);

// The transform that moves the mapping points with the drawing: translation
// by the model-to-world translation times scaling about the origin by its
// longest axis (the axes themselves are left alone).
OdGeMatrix3d odDgMaterialPointTransform(const OdGeMatrix3d& modelToWorld);
