// Mesh elements (type 105) in their six forms. The element's own record
// holds little more than the mesh style; the geometry lives in child tables
// (DgMeshTables.h) and, between a load and a store, in the form's arrays
// (DgMeshRecords.h). The arrays are loaded from the tables on first use
// after the element was read, and stored back when a changed element is
// closed or its database saves.
#pragma once

#include <memory>

#include "geometry/DgMeshRecords.h"
#include "elements/DgElement.h"
#include "database/DgRecordHooks.h"

class OdGiAuxDataForDgDatabase;

class OdDgMesh : public OdDgGraphicsElement, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMesh);

public:
  typedef OdDgMeshVertexData VertexData;

  ~OdDgMesh() override;
  // The 32-bit style after the complex header of the record (1 face loops
  // to 6 quad grid); the form's own style when the record holds none.
  OdInt32 getMeshStyle() const;

  // Loads the arrays when they are not loaded (eWrongDatabase when the
  // tables do not fit the form); stores them on close of a changed element.
  OdResult subOpen(OdDgOpenMode mode) override;
  OdResult subClose() override;
  void prepareForSave() override;
  // Fills the arrays from the tables now, whatever they held.
  OdResult readTables();
  // Stores the arrays into the tables now (nothing outside a database).
  OdResult writeTables();
  bool areTablesLoaded() const { return m_mesh && m_mesh->tablesLoaded(); }

  // The box of every stored point; eOk with the box left invalid (low
  // 1e20, high -1e20) for a mesh without points.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;

  // Every point times `factor`, and with `toChildren` the points table.
  void applyUnitScale(bool toChildren, double factor);
  // A change of the model's units: the points and their table times
  // `factor`, then the sizes beside them by the same factor.
  OdResult applyModelUnitScale(double factor) override;

  // The 2D or 3D form: the element itself when it already has that form,
  // else a new element outside any database with the points of this one
  // (z = 0 for 2D), which stores its own tables once it is in a database.
  // This mesh and its tables are not touched.
  OdDgElementPtr convertTo2d() const;
  OdDgElementPtr convertTo3d() const;

  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  // Through an undo filer a face-loop mesh carries its whole in-memory
  // state (its arrays may hold changes its tables do not have yet); read
  // back, the arrays are the state and are not reloaded over.
  void preWriteFields(OdDgFiler* filer) const override;
  void postReadFields(OdDgFiler* filer) override;
  // A new component may be a table: the arrays are read again on next use,
  // after the loaded arrays were stored (a face-loop mesh only when it
  // holds edits its tables do not have yet). Not while the mesh stores its
  // own tables.
  void beforeChildAdded() override;
  void copyRecordFrom(const OdDgElement& other) override;
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  // In its new model the mesh reads its tables again, unless its arrays
  // hold changes not yet stored.
  void moveToModel(const OdDgElementId& modelId) override;

  // The form's arrays, loaded first when needed. OdError from the table
  // readers passes through.
  EMeshHeader& meshRecord() const;

protected:
  OdDgMesh() = default;
  // For the forms' constructors: a new record of the style with its
  // complex header and style field.
  void initMesh(EMeshHeader* record);
  // The write check, the graphics-changed mark, then the loaded arrays.
  EMeshHeader& recordForWrite(bool graphicsChanged = true);
  template <class T> T& record() const { return static_cast<T&>(meshRecord()); }
  template <class T> T& recordW(bool graphicsChanged = true) { return static_cast<T&>(recordForWrite(graphicsChanged)); }

  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  // The copy takes the arrays but not the tables, which stay the
  // source's: transforming a copy that shared them would move the source.
  OdResult subGetTransformedCopy(const OdGeMatrix3d& xform, OdDgElementPtr& copy) const override;
  // The shape elements of the form (24.103), with the mesh's symbology.
  OdDgElementPtr newShape(const std::vector<OdGePoint3d>& vertices) const;

private:
  OdDgElementPtr convertTo(bool threeD) const;
  // A copy outside any database with this mesh's arrays and no tables.
  OdDgElementPtr detachedCopy() const;
  mutable std::unique_ptr<EMeshHeader> m_mesh;
};

class OdDgMeshFaceLoops : public OdDgMesh
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMeshFaceLoops);

public:
  OdDgMeshFaceLoops();

  OdUInt32 getFacesCount() const;
  void setFacesCount(OdUInt32 count);
  void deleteFace(OdUInt32 index);
  void clearFaces();
  OdUInt32 addFace(const std::vector<VertexData>& vertices);
  void getFace(OdUInt32 index, std::vector<VertexData>& vertices) const;
  void setFace(OdUInt32 index, const std::vector<VertexData>& vertices);
  bool getUseColorIndices() const;
  bool getUseDoubleColors() const;
  bool getUseNormals() const;
  bool getUseParameters() const;
  void setUseColorIndices(bool on);
  void setUseDoubleColors(bool on);
  void setUseNormals(bool on);
  void setUseParameters(bool on);
  OdUInt32 getPointsCount() const;
  void setPointsCount(OdUInt32 count);
  void deletePoint(OdUInt32 index);
  void clearPoints();
  OdUInt32 addPoint(const OdGePoint3d& point);
  OdGePoint3d getPoint(OdUInt32 index) const;
  void setPoint(OdUInt32 index, const OdGePoint3d& point);

  // The shell the drawing passes: built under the element's pool lock when
  // the cache is invalid.
  void getCachedVertices(std::vector<OdGePoint3d>& out) const;
  void getCachedFaceList(std::vector<OdInt32>& out) const;
  void getCachedVertexNormals(std::vector<OdGeVector3d>& out) const;

  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subExplode(OdDgObjectArray& pieces) const override;

  // Cloning into another database: while the faces use colour indices
  // (the arrays loaded from the tables first), every colour-table entry
  // becomes the destination's number for the same colour. True when one
  // changed; nothing happens without an origin database in the mapping.
  bool translateReferences(OdDgIdMapping& mapping);

private:
  void ensureCache() const;
  // The level the drawing resolves colours with: the element's level as the
  // drawing's layer overrides and redirection give it; null when none
  // opens. OdError(eNotThatKindOfClass) for an id that is no level.
  OdDgElementPtr drawingLevel(const OdGiAuxDataForDgDatabase* aux) const;
  // The element colour resolved to RGB, for features that need it; false
  // without a database.
  bool elementRgb(OdDgMeshRgb& rgb) const;
};

class OdDgMeshPointCloud : public OdDgMesh
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMeshPointCloud);

public:
  OdDgMeshPointCloud();
  OdUInt32 getPointsCount() const;
  void setPointsCount(OdUInt32 count);
  // OdError(eWrongDatabase) for an index past the end.
  void deletePoint(OdUInt32 index);
  void clearPoints();
  OdUInt32 addPoint(const OdGePoint3d& point);
  OdGePoint3d getPoint(OdUInt32 index) const;
  void setPoint(OdUInt32 index, const OdGePoint3d& point);
  // Invalid extents in any view.
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const;
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
};

class OdDgMeshTriangleList : public OdDgMesh
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMeshTriangleList);

public:
  typedef EMeshHeader_TriangleList::Item Triangle;
  OdDgMeshTriangleList();
  OdUInt32 getTrianglesCount() const;
  void setTrianglesCount(OdUInt32 count);
  void deleteTriangle(OdUInt32 index);
  void clearTriangles();
  OdUInt32 addTriangle(const Triangle& triangle);
  void getTriangle(OdUInt32 index, Triangle& triangle) const;
  void setTriangle(OdUInt32 index, const Triangle& triangle);
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subExplode(OdDgObjectArray& pieces) const override;
};

class OdDgMeshQuadList : public OdDgMesh
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMeshQuadList);

public:
  typedef EMeshHeader_QuadList::Item Quad;
  OdDgMeshQuadList();
  OdUInt32 getQuadsCount() const;
  void setQuadsCount(OdUInt32 count);
  void deleteQuad(OdUInt32 index);
  void clearQuads();
  OdUInt32 addQuad(const Quad& quad);
  void getQuad(OdUInt32 index, Quad& quad) const;
  void setQuad(OdUInt32 index, const Quad& quad);
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subExplode(OdDgObjectArray& pieces) const override;
};

// The operations both grids share; only drawing and explode differ.
class OdDgMeshGrid : public OdDgMesh
{
public:
  OdUInt32 getRowsCount() const;
  void setRowsCount(OdUInt32 count);
  OdUInt32 addRow();
  void deleteRow(OdUInt32 index);
  OdUInt32 getColumnsCount() const;
  void setColumnsCount(OdUInt32 count);
  OdUInt32 addColumn();
  void deleteColumn(OdUInt32 column);
  void setGridSize(OdUInt32 rows, OdUInt32 columns);
  void clear();
  OdGePoint3d getPoint(OdUInt32 row, OdUInt32 column) const;
  void setPoint(OdUInt32 row, OdUInt32 column, const OdGePoint3d& point);

protected:
  // The points column by column, rows in order within a column.
  std::vector<OdGePoint3d> columnMajorVertices() const;
  OdResult explodeCells(OdDgObjectArray& pieces, bool triangles) const;
  // The quad grid changes its size without the graphics-changed mark.
  bool m_sizeMarksGraphics = true;
};

class OdDgMeshTriangleGrid : public OdDgMeshGrid
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMeshTriangleGrid);

public:
  OdDgMeshTriangleGrid();
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subExplode(OdDgObjectArray& pieces) const override;
};

class OdDgMeshQuadGrid : public OdDgMeshGrid
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMeshQuadGrid);

public:
  OdDgMeshQuadGrid();
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subExplode(OdDgObjectArray& pieces) const override;
};
