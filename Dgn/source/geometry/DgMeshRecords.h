// The in-memory side of a mesh element (type 105): the six forms keep their
// geometry in arrays shaped for the form, loaded from the element's child
// tables (matrix headers with integer or double data) and stored back into
// them. The arrays are the master copy between a load and a store; the
// tables stay the truth in the file. Table access goes through
// DgMeshTables.h, so these classes know nothing of records or databases.
#pragma once

#include <functional>

#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdPlatformTypes.h"
#include "OdResult.h"

class OdCmEntityColor;
class OdGiCommonDraw;
class OdGiEdgeData;
class OdGiFaceData;
class OdDgLevelTableRecord;

class OdDgElement;
class OdDgFiler;
class OdGeMatrix3d;

// Table codes of the matrix headers below a mesh.
namespace OdDgMeshTable
{
enum Type
{
  kPointIndices = 1,
  kPoints = 2,
  kNormalIndices = 3,
  kNormals = 4,
  kParameterIndices = 5,
  kParameters = 6,
  kDoubleColorIndices = 7,
  kDoubleColors = 8,
  kColorIndices = 11,
  kColorTable = 12,
  kPerFaceNormalIndices = 23,
  kPerFaceColorIndices = 27
};
} // namespace OdDgMeshTable

typedef std::vector<OdGePoint3d> OdDgMeshPointRow;
typedef std::vector<OdDgMeshPointRow> OdDgMeshPointRows;
typedef std::vector<OdInt32> OdDgMeshLoop;
typedef std::vector<OdDgMeshLoop> OdDgMeshLoops;
typedef std::array<double, 3> OdDgMeshRgb;

// One vertex of a face of a face-loop mesh as callers see it.
struct OdDgMeshVertexData
{
  OdInt32 pointIndex = 0;                  // zero-based; callers set it
  OdInt32 colorIndex = -1;                 // colour-table colour, -1 none
  OdDgMeshRgb color = {{-1.0, -1.0, -1.0}}; // RGB from 0 to 1, -1 none
  OdGeVector3d normal = OdGeVector3d(0, 0, 1);
  OdGePoint2d parameter = OdGePoint2d(0, 0);
  bool edgeVisible = true;
};

// A flag that one thread may test while another, holding the element's
// pool lock, sets it after building what it guards (release on store,
// acquire on load). Copies take the value.
class OdDgMeshFlag
{
public:
  OdDgMeshFlag(bool on = false) : m_value(on) {}
  OdDgMeshFlag(const OdDgMeshFlag& other) : m_value(other.m_value.load(std::memory_order_acquire)) {}
  OdDgMeshFlag& operator=(const OdDgMeshFlag& other)
  {
    m_value.store(other.m_value.load(std::memory_order_acquire), std::memory_order_release);
    return *this;
  }
  OdDgMeshFlag& operator=(bool on)
  {
    m_value.store(on, std::memory_order_release);
    return *this;
  }
  operator bool() const { return m_value.load(std::memory_order_acquire); }

private:
  std::atomic<bool> m_value;
};

// What every form shares: the style and the two flags of the load and
// store cycle.
class EMeshHeader
{
public:
  explicit EMeshHeader(OdInt32 style) : m_style(style) {}
  virtual ~EMeshHeader() = default;
  virtual EMeshHeader* clone() const = 0;

  OdInt32 getMeshStyle() const { return m_style; }
  bool tablesLoaded() const { return m_tablesLoaded; }
  void setTablesLoaded(bool on) { m_tablesLoaded = on; }
  bool tableWriteRunning() const { return m_tableWrite; }
  void setTableWriteRunning(bool on) { m_tableWrite = on; }

  // Fill the arrays from the tables of `mesh`: eOk, or eWrongDatabase when
  // the tables are missing or do not fit the form (the partial state each
  // form keeps is documented with it).
  virtual OdResult readTables(const OdDgElement& mesh) = 0;
  // Store the arrays into the tables of `mesh` (which must be in a
  // database to take new children).
  virtual OdResult writeTables(OdDgElement& mesh) = 0;
  // Every in-memory point scaled or transformed; eInvalidIndex for a grid
  // row shorter than the column count.
  virtual void scalePoints(double factor) = 0;
  virtual void transformPoints(const OdGeMatrix3d& xform) = 0;
  // Every stored point in the order the extents visit them.
  virtual void collectPoints(std::vector<OdGePoint3d>& out) const = 0;

private:
  OdInt32 m_style;
  OdDgMeshFlag m_tablesLoaded = true;
  bool m_tableWrite = false;
};

class EMeshHeader_PointCloud : public EMeshHeader
{
public:
  EMeshHeader_PointCloud() : EMeshHeader(2) {}
  EMeshHeader* clone() const override { return new EMeshHeader_PointCloud(*this); }
  OdUInt32 getPointsCount() const { return static_cast<OdUInt32>(m_points.size()); }
  void setPointsCount(OdUInt32 count);
  OdUInt32 addPoint(const OdGePoint3d& point);
  OdGePoint3d getPoint(OdUInt32 index) const;
  void setPoint(OdUInt32 index, const OdGePoint3d& point);
  // eWrongDatabase (not eInvalidInput) for an index past the end.
  void deletePoint(OdUInt32 index);
  void clearPoints() { m_points.clear(); }

  OdResult readTables(const OdDgElement& mesh) override;
  OdResult writeTables(OdDgElement& mesh) override;
  void scalePoints(double factor) override;
  void transformPoints(const OdGeMatrix3d& xform) override;
  void collectPoints(std::vector<OdGePoint3d>& out) const override { out = m_points; }

private:
  std::vector<OdGePoint3d> m_points;
};

// The list of triangles (N = 3) or quads (N = 4) shared by the two list
// records, which give its operations their own names.
template <int N> class EMeshHeader_ItemList : public EMeshHeader
{
public:
  typedef std::array<OdGePoint3d, N> Item;

  OdResult readTables(const OdDgElement& mesh) override;
  OdResult writeTables(OdDgElement& mesh) override;
  void scalePoints(double factor) override;
  void transformPoints(const OdGeMatrix3d& xform) override;
  void collectPoints(std::vector<OdGePoint3d>& out) const override;

protected:
  EMeshHeader_ItemList() : EMeshHeader(N == 3 ? 3 : 4) {}
  OdUInt32 getCount() const { return static_cast<OdUInt32>(m_items.size()); }
  // New items have all points at the origin.
  void setCount(OdUInt32 count);
  OdUInt32 addItem(const Item& item);
  // eInvalidInput for an index past the end.
  Item getItem(OdUInt32 index) const;
  void setItem(OdUInt32 index, const Item& item);
  void deleteItem(OdUInt32 index);
  void clear() { m_items.clear(); }

private:
  std::vector<Item> m_items;
};

class EMeshHeader_TriangleList : public EMeshHeader_ItemList<3>
{
public:
  EMeshHeader* clone() const override { return new EMeshHeader_TriangleList(*this); }
  OdUInt32 getTrianglesCount() const { return getCount(); }
  void setTrianglesCount(OdUInt32 count) { setCount(count); }
  OdUInt32 addTriangle(const Item& triangle) { return addItem(triangle); }
  Item getTriangle(OdUInt32 index) const { return getItem(index); }
  void setTriangle(OdUInt32 index, const Item& triangle) { setItem(index, triangle); }
  void deleteTriangle(OdUInt32 index) { deleteItem(index); }
  void clearTriangles() { clear(); }
};

class EMeshHeader_QuadList : public EMeshHeader_ItemList<4>
{
public:
  EMeshHeader* clone() const override { return new EMeshHeader_QuadList(*this); }
  OdUInt32 getQuadsCount() const { return getCount(); }
  void setQuadsCount(OdUInt32 count) { setCount(count); }
  OdUInt32 addQuad(const Item& quad) { return addItem(quad); }
  Item getQuad(OdUInt32 index) const { return getItem(index); }
  void setQuad(OdUInt32 index, const Item& quad) { setItem(index, quad); }
  void deleteQuad(OdUInt32 index) { deleteItem(index); }
  void clearQuads() { clear(); }
};

// Both grids: rows of points and a column count; only drawing differs.
class EMeshHeader_Grid : public EMeshHeader
{
public:
  explicit EMeshHeader_Grid(OdInt32 style) : EMeshHeader(style) {}
  EMeshHeader* clone() const override { return new EMeshHeader_Grid(*this); }
  OdUInt32 getRowsCount() const { return static_cast<OdUInt32>(m_rows.size()); }
  OdUInt32 getColumnsCount() const { return m_columns; }
  // eInvalidInput for a row or column out of range; eInvalidIndex for a
  // row shorter than the column count (left by a failed load).
  OdGePoint3d getPoint(OdUInt32 row, OdUInt32 column) const;
  void setPoint(OdUInt32 row, OdUInt32 column, const OdGePoint3d& point);
  OdUInt32 addRow();
  void deleteRow(OdUInt32 index);
  void setRowsCount(OdUInt32 count);
  void setColumnsCount(OdUInt32 count);
  void setGridSize(OdUInt32 rows, OdUInt32 columns);
  OdUInt32 addColumn();
  void deleteColumn(OdUInt32 column);
  void clear();
  const OdDgMeshPointRows& rows() const { return m_rows; }

  OdResult readTables(const OdDgElement& mesh) override;
  OdResult writeTables(OdDgElement& mesh) override;
  void scalePoints(double factor) override;
  void transformPoints(const OdGeMatrix3d& xform) override;
  void collectPoints(std::vector<OdGePoint3d>& out) const override;

private:
  OdDgMeshPointRows m_rows;
  OdUInt32 m_columns = 0;
};

class EMeshHeader_FaceLoops : public EMeshHeader
{
public:
  // The greatest angle between two normals that may still share a vertex
  // of the drawing cache (36 degrees).
  static constexpr double kCreaseAngle = 0.6283185307179586;

  EMeshHeader_FaceLoops() : EMeshHeader(1) {}
  EMeshHeader* clone() const override { return new EMeshHeader_FaceLoops(*this); }

  // Counts, flags and points.
  OdUInt32 getFacesCount() const { return static_cast<OdUInt32>(m_pointLoops.size()); }
  OdUInt32 getPointsCount() const { return static_cast<OdUInt32>(m_points.size()); }
  bool getUseColorIndices() const { return m_useColorIndices; }
  bool getUseDoubleColors() const { return m_useDoubleColors; }
  bool getUseNormals() const { return m_useNormals; }
  bool getUseParameters() const { return m_useParameters; }
  void invalidateCache() { m_cacheInvalid = true; }
  bool isCacheInvalid() const { return m_cacheInvalid; }
  bool isModified() const { return m_modified; }
  OdGePoint3d getPoint(OdUInt32 index) const;
  void setPoint(OdUInt32 index, const OdGePoint3d& point);
  void setPointsCount(OdUInt32 count);
  OdUInt32 addPoint(const OdGePoint3d& point);
  void deletePoint(OdUInt32 index);
  void clearPoints();
  // Lookups: the first matching position, or 0xFFFFFFFF. Doubles match
  // within an absolute 1e-10 per component.
  OdUInt32 findColorIndex(OdInt32 color) const;
  OdUInt32 findDoubleColor(double red, double green, double blue) const;
  OdUInt32 findNormal(const OdGeVector3d& normal) const;
  OdUInt32 findParameter(const OdGePoint2d& parameter) const;
  static bool isLoopStartVisible(const OdDgMeshLoop& loop) { return loop.empty() || loop[0] > 0; }

  // Faces and features. `elementColor` is the element's own colour value
  // and `elementRgb` that colour resolved (null when the record has no
  // database to resolve it with).
  void setFacesCount(OdUInt32 count);
  void deleteFace(OdUInt32 index);
  void clearFaces();
  OdUInt32 addFace(const std::vector<OdDgMeshVertexData>& vertices, OdInt32 elementColor,
                   const OdDgMeshRgb* elementRgb);
  void setFace(OdUInt32 index, const std::vector<OdDgMeshVertexData>& vertices, OdInt32 elementColor,
               const OdDgMeshRgb* elementRgb);
  void getFace(OdUInt32 index, std::vector<OdDgMeshVertexData>& vertices) const;
  void setUseColorIndices(bool on, OdInt32 elementColor);
  // Without a resolved element colour (no database) nothing changes.
  void setUseDoubleColors(bool on, const OdDgMeshRgb* elementRgb);
  void setUseNormals(bool on);
  void setUseParameters(bool on);

  // Palettes lose the entries no loop refers to; eInvalidIndex for a loop
  // value outside its palette.
  void compactColorTable();
  void compactDoubleColors();
  // Cloning: every colour-table entry through `map`; the loops keep their
  // positions. True when an entry changed.
  bool remapColorTable(const std::function<OdInt32(OdInt32)>& map);

  // The drawing cache: shell vertices, face list and one normal per
  // vertex, rebuilt when invalid. The caller holds the element's pool lock
  // around buildDrawingCache.
  void buildDrawingCache(double creaseAngle);
  const std::vector<OdGePoint3d>& cachedVertices() const { return m_cacheVertices; }
  const std::vector<OdInt32>& cachedFaceList() const { return m_cacheFaces; }
  const std::vector<OdGeVector3d>& cachedVertexNormals() const { return m_cacheNormals; }
  // Per face of the cached face list: edge visibility bytes (one per
  // vertex, handed to `edges`) and face colours (handed to `faces` when
  // the tables colour the faces). Colour-table entries are resolved by
  // the DGN context of `draw` with `level` and the database of `element`
  // (the mesh drawn); without a DGN context the double colours colour the
  // faces, when they cover them. A print style that colours `element`
  // leaves the faces without colours of their own.
  void getEdgeAndFaceData(OdGiEdgeData& edges, OdGiFaceData& faces, std::vector<OdUInt8>& visibility,
                          std::vector<OdCmEntityColor>& faceColors, const OdGiCommonDraw* draw,
                          const OdDgLevelTableRecord* level, const OdDgElement* element = nullptr) const;
  // After the cache comes back from an undo stream: which face each cached
  // face stands for, from the faces a build keeps; false (and no faces)
  // when the cached face list does not fit them.
  bool restoreCacheFaceSource();

  OdResult readTables(const OdDgElement& mesh) override;
  OdResult writeTables(OdDgElement& mesh) override;
  void scalePoints(double factor) override;
  void transformPoints(const OdGeMatrix3d& xform) override;
  void collectPoints(std::vector<OdGePoint3d>& out) const override { out = m_points; }

  // The whole in-memory state through an undo stream: the style, the five
  // loop arrays, points, palettes, normals, parameters, the drawing cache,
  // the byte and entity colour lists, then the flags (uses-parameters as
  // 16 bits, the others as 8). Reading checks every count against the
  // bytes left (OdError(eEndOfFile), nothing changed) and marks the record
  // modified.
  void writeUndoFields(OdDgFiler& filer) const;
  void readUndoFields(OdDgFiler& filer);

  // Direct access for the table code and tests.
  const OdDgMeshLoops& pointLoops() const { return m_pointLoops; }
  const OdDgMeshLoops& colorLoops() const { return m_colorLoops; }
  const OdDgMeshLoops& doubleColorLoops() const { return m_doubleColorLoops; }
  const OdDgMeshLoops& normalLoops() const { return m_normalLoops; }
  const OdDgMeshLoops& parameterLoops() const { return m_parameterLoops; }
  const std::vector<OdInt32>& colorTable() const { return m_colorTable; }
  const std::vector<OdDgMeshRgb>& doubleColors() const { return m_doubleColors; }
  const std::vector<OdGeVector3d>& normals() const { return m_normals; }
  const std::vector<OdGePoint2d>& parameters() const { return m_parameters; }
  // Fixture building: set a whole loop array or palette at once (marks the
  // record modified).
  void setLoops(OdDgMeshTable::Type type, const OdDgMeshLoops& loops);
  void setColorTable(const std::vector<OdInt32>& table);
  void setDoubleColors(const std::vector<OdDgMeshRgb>& colors);
  void setNormals(const std::vector<OdGeVector3d>& normals);
  void setParameters(const std::vector<OdGePoint2d>& parameters);
  void setUseFlags(bool colorIndices, bool doubleColors, bool normals, bool parameters);

private:
  void touch()
  {
    m_modified = true;
    m_cacheInvalid = true;
  }
  OdDgMeshLoops* loopsOf(OdDgMeshTable::Type type);
  void placeVertex(std::vector<std::vector<OdInt32>>& candidates, OdInt32 point, const OdGeVector3d& normal,
                   double creaseAngle);

  OdDgMeshLoops m_pointLoops, m_colorLoops, m_doubleColorLoops, m_normalLoops, m_parameterLoops;
  std::vector<OdGePoint3d> m_points;
  std::vector<OdInt32> m_colorTable;
  std::vector<OdDgMeshRgb> m_doubleColors;
  std::vector<OdGeVector3d> m_normals;
  std::vector<OdGePoint2d> m_parameters;
  std::vector<OdGePoint3d> m_cacheVertices;
  std::vector<OdInt32> m_cacheFaces;
  std::vector<OdGeVector3d> m_cacheNormals;
  // Carried through the undo stream only.
  std::vector<OdInt8> m_byteList;
  std::vector<OdUInt32> m_entityColors;
  // The face each entry of the cached face list came from.
  std::vector<std::size_t> m_cacheFaceSource;
  OdDgMeshFlag m_cacheInvalid = true;
  bool m_useColorIndices = false;
  bool m_useDoubleColors = false;
  bool m_useNormals = false;
  bool m_useParameters = false;
  bool m_modified = false;
};

// One normal per point of a shell face list: the average of the normals of
// the faces around it, (0, 0, 1) where there is none. eInvalidIndex for a
// face list that ends inside a face or names a point past the end.
std::vector<OdGeVector3d> computeShellVertexNormals(const std::vector<OdGePoint3d>& points,
                                                    const std::vector<OdInt32>& faceList);
