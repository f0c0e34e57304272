// The importers of the DGN mesh elements. A quad grid becomes a polygon
// mesh, the DGN grid transposed (the drawing's M direction runs along the
// DGN columns); triangle grids, triangle lists, quad lists and face loops
// become polyface meshes. Face loops with a face of more than four corners
// go to the generic conversion, as a face record holds four vertices.
//
// Drawing meshes count in signed 16 bits: a polyface mesh holds at most
// 32767 vertices and 32767 faces, a polygon mesh at most 32767 vertices
// each way. A larger DGN mesh is not refused: it goes out as several
// drawing meshes of the same kind, each within those limits, that together
// hold every face (polyface meshes take the vertices their faces use,
// polygon meshes are tiles sharing their border rows and columns).
#pragma once

#include <vector>

#include "OdDbObjectId.h"
#include "OdGePoint3d.h"
#include "protocol/OdDgnImportPE.h"

class OdDgGraphicsElement;

namespace TD_DGN_IMPORT
{
// The drawing limit of both mesh kinds: vertices and faces of a polyface
// mesh, vertices each way of a polygon mesh.
constexpr OdInt32 kMaxMeshCount = 32767;

// A polyface mesh before it is split: the shared vertices and faces of up
// to four corners, each a 0-based vertex index and whether the edge that
// starts there shows. A face without corners stays an empty face record.
struct MeshCorner
{
  OdInt32 vertex = 0;
  bool edgeVisible = true;
};
struct MeshFaces
{
  std::vector<OdGePoint3d> vertices;
  std::vector<std::vector<MeshCorner>> faces;
};

// The drawing meshes of one polyface: one mesh of all vertices in their
// order and all faces when both fit, else consecutive runs of faces, each
// with the vertices it uses in first-use order. Every face of the source is
// in exactly one part, corners renumbered 1-based; a corner naming no
// vertex leaves its face out.
struct PolyFacePart
{
  std::vector<OdGePoint3d> vertices;
  std::vector<std::vector<OdInt16>> faces;  // 1-based, negative hides the edge
};
std::vector<PolyFacePart> splitPolyFace(const MeshFaces& mesh);

// The polyface meshes of `parts` appended to `owner`, each with the
// symbology of `element`; answers the first mesh's id.
OdDbObjectId importPolyFaceParts(const OdDgGraphicsElement* element, const std::vector<PolyFacePart>& parts,
                                 OdDbBlockTableRecord* owner);

class OdDgMeshQuadGridImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
class OdDgMeshTriangleGridImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
class OdDgMeshTriangleListImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
class OdDgMeshQuadListImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
class OdDgMeshFaceLoopsImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

OdDgnImportPE* meshQuadGridImporter();
OdDgnImportPE* meshTriangleGridImporter();
OdDgnImportPE* meshTriangleListImporter();
OdDgnImportPE* meshQuadListImporter();
OdDgnImportPE* meshFaceLoopsImporter();
} // namespace TD_DGN_IMPORT
