/*
 * Holds the mesh geometry in memory between the child tables and the element: readTables fills the
 * arrays through OdDgMeshTables, the edits change only the arrays, and writeTables hands them
 * back. Point clouds, triangle and quad lists and grids keep plain coordinates. Face loops keep
 * points, palettes and per-face loops whose value v names entry |v| - 1, so the loops of a feature
 * must match the point loops face by face and vertex by vertex. Tables of the wrong shape come
 * back as eWrongDatabase, while bad indices are thrown as OdError. For undo, the face-loop state
 * travels whole through a filer instead of the tables.
 */
#include "geometry/DgMeshRecords.h"

#include <cmath>
#include <cstdlib>

#include "elements/DgElement.h"
#include "storage/DgFiler.h"
#include "geometry/DgMeshTables.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"

namespace
{
// Returned by the find functions in place of an index. Loop values are signed 32-bit, so no
// palette position that a loop can name equals it.
constexpr OdUInt32 kNotFound = 0xFFFFFFFFu;

// The tolerance is absolute and includes its limits: 0.5 and 0.50000000005 differ by 5e-11 and
// match. A NaN on either side makes both comparisons false, so it never matches a palette entry.
bool near(double a, double b)
{
  const double d = a - b;
  return d >= -1e-10 && d <= 1e-10;
}

// |v| - 1 as a position; values are never 0 in a loop, and INT_MIN has no
// absolute value, so both are refused rather than wrapped.
std::size_t positionOf(OdInt32 v)
{
  if (v == 0 || v == INT32_MIN)
    throw OdError(eInvalidIndex);
  // Both 5 and -5 give position 4; a caller that needs the sign must look at it before calling
  // this.
  return static_cast<std::size_t>(std::abs(v)) - 1;
}

// Checked access for indices that come from the mesh's own arrays, where a mismatch raises
// eInvalidIndex. Face and point numbers passed to the accessors are mostly checked separately and
// raise eInvalidInput.
template <class T> const T& at(const std::vector<T>& a, std::size_t i)
{
  if (i >= a.size())
    throw OdError(eInvalidIndex);
  return a[i];
}

template <class T> T& at(std::vector<T>& a, std::size_t i)
{
  if (i >= a.size())
    throw OdError(eInvalidIndex);
  return a[i];
}

// Scales about the origin, so the distance of the mesh from the origin changes along with its
// size.
void scale(OdGePoint3d& p, double f)
{
  p.x *= f;
  p.y *= f;
  p.z *= f;
}
} // namespace

// ---------------------------------------------------------------------------
// Point cloud

void EMeshHeader_PointCloud::setPointsCount(OdUInt32 count) { m_points.resize(count, OdGePoint3d(0, 0, 0)); }

OdUInt32 EMeshHeader_PointCloud::addPoint(const OdGePoint3d& point)
{
  m_points.push_back(point);
  return static_cast<OdUInt32>(m_points.size() - 1);
}

OdGePoint3d EMeshHeader_PointCloud::getPoint(OdUInt32 index) const
{
  if (index >= m_points.size())
    throw OdError(eInvalidInput);
  return m_points[index];
}

void EMeshHeader_PointCloud::setPoint(OdUInt32 index, const OdGePoint3d& point)
{
  if (index >= m_points.size())
    throw OdError(eInvalidInput);
  m_points[index] = point;
}

// Later points move down by one, so an index kept from before the call may name another point
// afterwards.
void EMeshHeader_PointCloud::deletePoint(OdUInt32 index)
{
  if (index >= m_points.size())
    throw OdError(eWrongDatabase);
  m_points.erase(m_points.begin() + index);
}

OdResult EMeshHeader_PointCloud::readTables(const OdDgElement& mesh)
{
  OdDgMeshPointRows rows;
  if (!OdDgMeshTables::readPointRows(mesh, rows))
    return eWrongDatabase;
  // Cleared only after the rows were read, so a failed read keeps the old points. The division
  // into rows is not kept: rows of 3 and 2 points become 5 points, and the next writeTables passes
  // them as one row of 5.
  m_points.clear();
  for (const OdDgMeshPointRow& row : rows)
    m_points.insert(m_points.end(), row.begin(), row.end());
  return eOk;
}

OdResult EMeshHeader_PointCloud::writeTables(OdDgElement& mesh)
{
  // The whole cloud is one row. An empty cloud still passes one row, with no points in it.
  OdDgMeshTables::writePointRows(mesh, OdDgMeshPointRows(1, m_points), 0);
  return eOk;
}

void EMeshHeader_PointCloud::scalePoints(double factor)
{
  for (OdGePoint3d& p : m_points)
    scale(p, factor);
}

void EMeshHeader_PointCloud::transformPoints(const OdGeMatrix3d& xform)
{
  for (OdGePoint3d& p : m_points)
    p.transformBy(xform);
}

// ---------------------------------------------------------------------------
// Triangle and quad lists

template <int N> void EMeshHeader_ItemList<N>::setCount(OdUInt32 count)
{
  // Items added by growing have all their corners at the origin until setItem fills them;
  // shrinking drops items from the end.
  Item zero;
  zero.fill(OdGePoint3d(0, 0, 0));
  m_items.resize(count, zero);
}

template <int N> OdUInt32 EMeshHeader_ItemList<N>::addItem(const Item& item)
{
  m_items.push_back(item);
  return static_cast<OdUInt32>(m_items.size() - 1);
}

template <int N> typename EMeshHeader_ItemList<N>::Item EMeshHeader_ItemList<N>::getItem(OdUInt32 index) const
{
  if (index >= m_items.size())
    throw OdError(eInvalidInput);
  return m_items[index];
}

template <int N> void EMeshHeader_ItemList<N>::setItem(OdUInt32 index, const Item& item)
{
  if (index >= m_items.size())
    throw OdError(eInvalidInput);
  m_items[index] = item;
}

template <int N> void EMeshHeader_ItemList<N>::deleteItem(OdUInt32 index)
{
  if (index >= m_items.size())
    throw OdError(eInvalidInput);
  m_items.erase(m_items.begin() + index);
}

// Expects one table row per item with exactly N points in it. A row of another length ends the
// load with eWrongDatabase after the items before it were already replaced, so the arrays are
// usable only after eOk.
template <int N> OdResult EMeshHeader_ItemList<N>::readTables(const OdDgElement& mesh)
{
  OdDgMeshPointRows rows;
  if (!OdDgMeshTables::readPointRows(mesh, rows))
    return eWrongDatabase;
  Item zero;
  zero.fill(OdGePoint3d(0, 0, 0));
  m_items.resize(rows.size(), zero);
  for (std::size_t i = 0; i < rows.size(); ++i)
  {
    if (rows[i].size() != static_cast<std::size_t>(N))
      return eWrongDatabase;
    for (int k = 0; k < N; ++k)
      m_items[i][k] = rows[i][k];
  }
  return eOk;
}

// The mirror of readTables: two triangles become two rows of three points, which is the row length
// the next load checks for.
template <int N> OdResult EMeshHeader_ItemList<N>::writeTables(OdDgElement& mesh)
{
  OdDgMeshPointRows rows;
  rows.reserve(m_items.size());
  for (const Item& item : m_items)
    rows.emplace_back(item.begin(), item.end());
  OdDgMeshTables::writePointRows(mesh, rows, 1);
  return eOk;
}

template <int N> void EMeshHeader_ItemList<N>::scalePoints(double factor)
{
  for (Item& item : m_items)
    for (OdGePoint3d& p : item)
      scale(p, factor);
}

template <int N> void EMeshHeader_ItemList<N>::transformPoints(const OdGeMatrix3d& xform)
{
  for (Item& item : m_items)
    for (OdGePoint3d& p : item)
      p.transformBy(xform);
}

// Flattens the items in order, so corner k of item i lands at N * i + k; for triangles, corner 2
// of item 1 is at 5. Whatever out held before is dropped.
template <int N> void EMeshHeader_ItemList<N>::collectPoints(std::vector<OdGePoint3d>& out) const
{
  out.clear();
  for (const Item& item : m_items)
    out.insert(out.end(), item.begin(), item.end());
}

// The member templates are defined in this source file, so other sources can link only against the
// sizes instantiated here. A further N needs its own line.
template class EMeshHeader_ItemList<3>;
template class EMeshHeader_ItemList<4>;

// ---------------------------------------------------------------------------
// Grids

OdGePoint3d EMeshHeader_Grid::getPoint(OdUInt32 row, OdUInt32 column) const
{
  if (row >= m_rows.size() || column >= m_columns)
    throw OdError(eInvalidInput);
  // The test above compares against m_columns, not the row's real length; at() catches a row that
  // is shorter than the grid's width.
  return at(m_rows[row], column);
}

void EMeshHeader_Grid::setPoint(OdUInt32 row, OdUInt32 column, const OdGePoint3d& point)
{
  if (row >= m_rows.size() || column >= m_columns)
    throw OdError(eInvalidInput);
  at(m_rows[row], column) = point;
}

// The new row takes the current width, which keeps the grid rectangular. With no columns yet the
// row is empty and gets its points from setColumnsCount or addColumn.
OdUInt32 EMeshHeader_Grid::addRow()
{
  m_rows.emplace_back(m_columns, OdGePoint3d(0, 0, 0));
  return static_cast<OdUInt32>(m_rows.size() - 1);
}

void EMeshHeader_Grid::deleteRow(OdUInt32 index)
{
  if (index >= m_rows.size())
    throw OdError(eInvalidInput);
  m_rows.erase(m_rows.begin() + index);
}

// The width outlives the rows: a grid cut to 0 rows keeps m_columns, and rows added later have
// that many points at the origin.
void EMeshHeader_Grid::setRowsCount(OdUInt32 count)
{
  m_rows.resize(count, OdDgMeshPointRow(m_columns, OdGePoint3d(0, 0, 0)));
}

// Narrowing discards the points past the new width in every row; widening again brings back origin
// points, not the old ones.
void EMeshHeader_Grid::setColumnsCount(OdUInt32 count)
{
  m_columns = count;
  for (OdDgMeshPointRow& row : m_rows)
    row.resize(count, OdGePoint3d(0, 0, 0));
}

void EMeshHeader_Grid::setGridSize(OdUInt32 rows, OdUInt32 columns)
{
  m_columns = columns;
  // New rows start empty here and get their width in the loop below, together with the old ones.
  // Going from 2 x 3 to 3 x 2, rows 0 and 1 keep their first two points and row 2 holds two origin
  // points.
  m_rows.resize(rows);
  for (OdDgMeshPointRow& row : m_rows)
    row.resize(columns, OdGePoint3d(0, 0, 0));
}

// Works without rows too: only the width grows then, and the returned index is still the last
// column.
OdUInt32 EMeshHeader_Grid::addColumn()
{
  setColumnsCount(m_columns + 1);
  return m_columns - 1;
}

void EMeshHeader_Grid::deleteColumn(OdUInt32 column)
{
  if (column >= m_columns)
    throw OdError(eInvalidInput);
  // Each row loses its own point of the column, and the width drops once all rows are done.
  // Deleting column 1 of 3 makes the former column 2 the new column 1.
  for (OdDgMeshPointRow& row : m_rows)
  {
    if (row.size() < static_cast<std::size_t>(column) + 1)
      throw OdError(eInvalidIndex);
    row.erase(row.begin() + column);
  }
  --m_columns;
}

void EMeshHeader_Grid::clear()
{
  m_rows.clear();
  // The width must go as well, or the next addRow would build a row of the old width.
  m_columns = 0;
}

OdResult EMeshHeader_Grid::readTables(const OdDgElement& mesh)
{
  OdDgMeshPointRows rows;
  if (!OdDgMeshTables::readPointRows(mesh, rows))
    return eWrongDatabase;
  m_rows = rows;
  // A grid has one width, so each row is compared with the first. The first row is looked at only
  // inside the loop, so tables without rows pass and give a grid of 0 x 0.
  for (const OdDgMeshPointRow& row : m_rows)
    if (row.size() != m_rows[0].size())
      return eWrongDatabase;
  m_columns = m_rows.empty() ? 0 : static_cast<OdUInt32>(m_rows[0].size());
  return eOk;
}

OdResult EMeshHeader_Grid::writeTables(OdDgElement& mesh)
{
  OdDgMeshTables::writePointRows(mesh, m_rows, 0);
  return eOk;
}

// Goes through at(), so a row shorter than the grid's width raises eInvalidIndex here and in
// transformPoints.
void EMeshHeader_Grid::scalePoints(double factor)
{
  for (OdDgMeshPointRow& row : m_rows)
    for (OdUInt32 c = 0; c < m_columns; ++c)
      scale(at(row, c), factor);
}

void EMeshHeader_Grid::transformPoints(const OdGeMatrix3d& xform)
{
  for (OdDgMeshPointRow& row : m_rows)
    for (OdUInt32 c = 0; c < m_columns; ++c)
      at(row, c).transformBy(xform);
}

// Collects row by row. Unlike scalePoints it stops at the end of a short row instead of throwing.
void EMeshHeader_Grid::collectPoints(std::vector<OdGePoint3d>& out) const
{
  out.clear();
  for (const OdDgMeshPointRow& row : m_rows)
    for (OdUInt32 c = 0; c < m_columns && c < row.size(); ++c)
      out.push_back(row[c]);
}

// ---------------------------------------------------------------------------
// Face loops: points and lookups

OdGePoint3d EMeshHeader_FaceLoops::getPoint(OdUInt32 index) const
{
  if (index >= m_points.size())
    throw OdError(eInvalidInput);
  return m_points[index];
}

// The index is checked before touch(), so a refused call leaves the record as it was.
void EMeshHeader_FaceLoops::setPoint(OdUInt32 index, const OdGePoint3d& point)
{
  if (index >= m_points.size())
    throw OdError(eInvalidInput);
  touch();
  m_points[index] = point;
}

void EMeshHeader_FaceLoops::setPointsCount(OdUInt32 count)
{
  touch();
  m_points.resize(count, OdGePoint3d(0, 0, 0));
  // Normals and parameters run parallel to the points. They are resized when the feature is on,
  // and also when it is off but its array still holds data, so that switching it on again finds
  // one entry per point. New points get the normal (0, 0, 1) and the parameter (0, 0).
  if (!m_normals.empty() || m_useNormals)
    m_normals.resize(count, OdGeVector3d(0, 0, 1));
  if (!m_parameters.empty() || m_useParameters)
    m_parameters.resize(count, OdGePoint2d(0, 0));
}

OdUInt32 EMeshHeader_FaceLoops::addPoint(const OdGePoint3d& point)
{
  touch();
  m_points.push_back(point);
  if (!m_normals.empty() || m_useNormals)
    m_normals.push_back(OdGeVector3d(0, 0, 1));
  if (!m_parameters.empty() || m_useParameters)
    m_parameters.push_back(OdGePoint2d(0, 0));
  return static_cast<OdUInt32>(m_points.size() - 1);
}

void EMeshHeader_FaceLoops::deletePoint(OdUInt32 index)
{
  if (index >= m_points.size())
    throw OdError(eInvalidInput);
  touch();
  m_points.erase(m_points.begin() + index);
  // An array that is empty or ends before this point has nothing to remove; erasing past its end
  // would be undefined.
  if (m_normals.size() > index)
    m_normals.erase(m_normals.begin() + index);
  if (m_parameters.size() > index)
    m_parameters.erase(m_parameters.begin() + index);
}

// The use flags stay as they are, so with normals on, points added afterwards get their default
// normals again.
void EMeshHeader_FaceLoops::clearPoints()
{
  m_modified = true;
  m_points.clear();
  m_normals.clear();
  m_parameters.clear();
  m_cacheInvalid = true;
}

// Returns the first match. The table can hold a colour twice, for instance after remapColorTable
// maps two entries to the same number.
OdUInt32 EMeshHeader_FaceLoops::findColorIndex(OdInt32 color) const
{
  for (std::size_t i = 0; i < m_colorTable.size(); ++i)
    if (m_colorTable[i] == color)
      return static_cast<OdUInt32>(i);
  return kNotFound;
}

// A colour matches only when all three components are near; the first such entry wins.
OdUInt32 EMeshHeader_FaceLoops::findDoubleColor(double red, double green, double blue) const
{
  for (std::size_t i = 0; i < m_doubleColors.size(); ++i)
  {
    const OdDgMeshRgb& c = m_doubleColors[i];
    if (near(red, c[0]) && near(green, c[1]) && near(blue, c[2]))
      return static_cast<OdUInt32>(i);
  }
  return kNotFound;
}

OdUInt32 EMeshHeader_FaceLoops::findNormal(const OdGeVector3d& n) const
{
  for (std::size_t i = 0; i < m_normals.size(); ++i)
    if (near(n.x, m_normals[i].x) && near(n.y, m_normals[i].y) && near(n.z, m_normals[i].z))
      return static_cast<OdUInt32>(i);
  return kNotFound;
}

OdUInt32 EMeshHeader_FaceLoops::findParameter(const OdGePoint2d& p) const
{
  for (std::size_t i = 0; i < m_parameters.size(); ++i)
    if (near(p.x, m_parameters[i].x) && near(p.y, m_parameters[i].y))
      return static_cast<OdUInt32>(i);
  return kNotFound;
}

// ---------------------------------------------------------------------------
// Face loops: faces and features

void EMeshHeader_FaceLoops::setFacesCount(OdUInt32 count)
{
  touch();
  m_pointLoops.resize(count);
  // A feature's loops have one entry per face while it is in use. Leftover loops of a feature that
  // is switched off are resized too, so they still fit the faces if it is switched on again. Added
  // faces start with no vertices.
  if (m_useColorIndices || !m_colorLoops.empty())
    m_colorLoops.resize(count);
  if (m_useDoubleColors || !m_doubleColorLoops.empty())
    m_doubleColorLoops.resize(count);
  if (m_useNormals || !m_normalLoops.empty())
    m_normalLoops.resize(count);
  if (m_useParameters || !m_parameterLoops.empty())
    m_parameterLoops.resize(count);
}

void EMeshHeader_FaceLoops::deleteFace(OdUInt32 index)
{
  if (index >= m_pointLoops.size())
    throw OdError(eInvalidInput);
  // Every array that will lose the entry must hold it, so that a failure
  // changes nothing.
  for (OdDgMeshLoops* loops : {&m_colorLoops, &m_doubleColorLoops, &m_normalLoops, &m_parameterLoops})
    if (!loops->empty() && loops->size() <= index)
      throw OdError(eInvalidIndex);
  touch();
  m_pointLoops.erase(m_pointLoops.begin() + index);
  // An empty array belongs to a feature without data and has no entry to lose. Palette entries
  // that only this face used stay behind until compactColorTable or compactDoubleColors drops
  // them.
  for (OdDgMeshLoops* loops : {&m_colorLoops, &m_doubleColorLoops, &m_normalLoops, &m_parameterLoops})
    if (!loops->empty())
      loops->erase(loops->begin() + index);
}

void EMeshHeader_FaceLoops::clearFaces()
{
  m_pointLoops.clear();
  m_colorLoops.clear();
  m_doubleColorLoops.clear();
  m_normalLoops.clear();
  m_parameterLoops.clear();
  touch();
}

// Appends an empty face to the point loops and to each feature array in use, then lets setFace
// fill it. The arrays must grow first, because setFace accepts only an existing face and reaches
// its colour loops through at().
OdUInt32 EMeshHeader_FaceLoops::addFace(const std::vector<OdDgMeshVertexData>& vertices, OdInt32 elementColor,
                                        const OdDgMeshRgb* elementRgb)
{
  const OdUInt32 k = static_cast<OdUInt32>(m_pointLoops.size());
  touch();
  m_pointLoops.resize(k + 1);
  if (m_useColorIndices || !m_colorLoops.empty())
    m_colorLoops.resize(k + 1);
  if (m_useDoubleColors || !m_doubleColorLoops.empty())
    m_doubleColorLoops.resize(k + 1);
  if (m_useNormals || !m_normalLoops.empty())
    m_normalLoops.resize(k + 1);
  if (m_useParameters || !m_parameterLoops.empty())
    m_parameterLoops.resize(k + 1);
  setFace(k, vertices, elementColor, elementRgb);
  return k;
}

// Replaces the vertices of one face. Colours are looked up in their palette and appended when new,
// whereas normals and parameters are written at the vertex's own point index. A point shared by
// several faces therefore has one normal and one parameter, those of the face set last.
void EMeshHeader_FaceLoops::setFace(OdUInt32 i, const std::vector<OdDgMeshVertexData>& vertices, OdInt32 elementColor,
                                    const OdDgMeshRgb* elementRgb)
{
  if (i >= m_pointLoops.size())
    throw OdError(eInvalidInput);
  // A loop value is the 1-based point index with the edge visibility as
  // its sign: a negative index would store 0 (the loop terminator of the
  // tables) or a wrong sign, and INT32_MAX has no 1-based form. Refused
  // before anything changes.
  for (const OdDgMeshVertexData& v : vertices)
    if (v.pointIndex < 0 || v.pointIndex == INT32_MAX)
      throw OdError(eInvalidIndex);
  touch();
  // Looked up once for the whole face. The element's colour is appended to the table further down
  // only when a vertex needs it, and e then serves the remaining vertices.
  OdUInt32 e = findColorIndex(elementColor);
  OdUInt32 d = kNotFound;
  if (!m_doubleColorLoops.empty())
    d = elementRgb ? findDoubleColor((*elementRgb)[0], (*elementRgb)[1], (*elementRgb)[2]) : 0;
  const std::size_t n = vertices.size();
  m_pointLoops[i].resize(n);
  // Sized before the vertex loop, which writes single entries through at() and would throw on a
  // loop that is too short.
  if (m_normalLoops.size() > i)
    m_normalLoops[i].resize(n);
  if (m_parameterLoops.size() > i)
    m_parameterLoops[i].resize(n);
  if (n == 0)
    return;
  for (std::size_t j = 0; j < n; ++j)
  {
    const OdDgMeshVertexData& v = vertices[j];
    // Point 4 is stored as 5 when its edge is visible and as -5 when hidden. Starting at 1 lets
    // point 0 carry a sign too, as 1 or -1.
    m_pointLoops[i][j] = v.edgeVisible ? v.pointIndex + 1 : -(v.pointIndex + 1);
    if (!m_colorLoops.empty())
    {
      OdDgMeshLoop& loop = at(m_colorLoops, i);
      loop.resize(n);
      // A negative colour index stands for the element's colour. With a table of {7, 3} and
      // element colour 3, e is 1 and the loop value is 2.
      if (v.colorIndex < 0)
      {
        if (e == kNotFound)
        {
          m_colorTable.push_back(elementColor);
          e = static_cast<OdUInt32>(m_colorTable.size() - 1);
        }
        loop[j] = static_cast<OdInt32>(e + 1);
      }
      else
      {
        // With a table of {7, 3}, colour 9 is not found, goes to position 2 and gives the loop
        // value 3; colour 7 is found and gives 1.
        OdUInt32 k = findColorIndex(v.colorIndex);
        if (k == kNotFound)
        {
          m_colorTable.push_back(v.colorIndex);
          k = static_cast<OdUInt32>(m_colorTable.size() - 1);
        }
        loop[j] = static_cast<OdInt32>(k + 1);
      }
    }
    if (!m_doubleColorLoops.empty())
    {
      OdDgMeshLoop& loop = at(m_doubleColorLoops, i);
      loop.resize(n);
      const OdDgMeshRgb& c = v.color;
      // One component outside 0 to 1 is enough to make the whole colour count as not set, as in
      // (0.5, 0.5, 1.2).
      const bool none = c[0] < 0 || c[0] > 1 || c[1] < 0 || c[1] > 1 || c[2] < 0 || c[2] > 1;
      if (none)
      {
        if (d == kNotFound)
        {
          // This entry is itself outside 0 to 1, so a vertex that getFace returns with it still
          // counts as having no colour when passed back to setFace.
          m_doubleColors.push_back({{-1.0, -1.0, -1.0}});
          d = static_cast<OdUInt32>(m_doubleColors.size() - 1);
        }
        loop[j] = static_cast<OdInt32>(d + 1);
      }
      else
      {
        OdUInt32 k = findDoubleColor(c[0], c[1], c[2]);
        if (k == kNotFound)
        {
          m_doubleColors.push_back(c);
          k = static_cast<OdUInt32>(m_doubleColors.size() - 1);
        }
        loop[j] = static_cast<OdInt32>(k + 1);
      }
    }
    const std::size_t absIndex = static_cast<std::size_t>(std::abs(static_cast<OdInt64>(v.pointIndex)));
    // The normals array is indexed by point, so this test also skips the vertex when the mesh has
    // no normals at all. The loop then names the same position as the point loop, but always as a
    // positive value.
    if (absIndex < m_normals.size())
    {
      if (v.pointIndex < 0)
        throw OdError(eInvalidIndex);
      m_normals[absIndex] = v.normal;
      at(at(m_normalLoops, i), j) = v.pointIndex + 1;
    }
    if (absIndex < m_parameters.size())
    {
      if (v.pointIndex < 0)
        throw OdError(eInvalidIndex);
      m_parameters[absIndex] = v.parameter;
      at(at(m_parameterLoops, i), j) = v.pointIndex + 1;
    }
  }
}

// Fills in only the features that are switched on. Vertices already in the vector keep their old
// values in the other fields, so a caller that reuses a vector must not read those.
void EMeshHeader_FaceLoops::getFace(OdUInt32 i, std::vector<OdDgMeshVertexData>& vertices) const
{
  if (i >= m_pointLoops.size())
    throw OdError(eInvalidInput);
  const OdDgMeshLoop& loop = m_pointLoops[i];
  vertices.resize(loop.size());
  for (std::size_t j = 0; j < loop.size(); ++j)
  {
    OdDgMeshVertexData& out = vertices[j];
    const OdInt32 v = loop[j];
    // The sign is read here because positionOf drops it: -5 is point 4 with a hidden edge.
    out.edgeVisible = v >= 1;
    out.pointIndex = static_cast<OdInt32>(positionOf(v));
    if (m_useColorIndices)
      out.colorIndex = at(m_colorTable, positionOf(at(at(m_colorLoops, i), j)));
    if (m_useDoubleColors)
      out.color = at(m_doubleColors, positionOf(at(at(m_doubleColorLoops, i), j)));
    if (m_useNormals)
    {
      // A negative normal value means the stored normal reversed: -3 returns the negated normal at
      // position 2. setFace writes positive values only, but loops from the tables or setLoops may
      // carry the sign.
      const OdInt32 c = at(at(m_normalLoops, i), j);
      out.normal = at(m_normals, positionOf(c));
      if (c < 0)
        out.normal = -out.normal;
    }
    if (m_useParameters)
      out.parameter = at(m_parameters, positionOf(at(at(m_parameterLoops, i), j)));
  }
}

// Switching off leaves the loops and the table in place, so switching on again brings the earlier
// colours back. Only a mesh without colour loops gets new ones.
void EMeshHeader_FaceLoops::setUseColorIndices(bool on, OdInt32 elementColor)
{
  m_useColorIndices = on;
  touch();
  if (on && m_colorLoops.empty())
  {
    m_useDoubleColors = false;
    // A one-entry table and loops of 1 give every vertex the element's colour: faces of 3 and 4
    // vertices get {1, 1, 1} and {1, 1, 1, 1}.
    m_colorTable.assign(1, elementColor);
    for (const OdDgMeshLoop& face : m_pointLoops)
      m_colorLoops.emplace_back(face.size(), 1);
  }
}

void EMeshHeader_FaceLoops::setUseDoubleColors(bool on, const OdDgMeshRgb* elementRgb)
{
  // Without the element's RGB there is nothing to start a palette with, so the call changes
  // nothing, whichever way the flag was to go.
  if (!elementRgb)
    return;
  m_useDoubleColors = on;
  touch();
  if (on && m_doubleColorLoops.empty())
  {
    m_useColorIndices = false;
    m_doubleColors.assign(1, *elementRgb);
    for (const OdDgMeshLoop& face : m_pointLoops)
      m_doubleColorLoops.emplace_back(face.size(), 1);
  }
}

// The first time on, each point gets the normal (0, 0, 1) and the loops are derived from the point
// loops. Later calls find the loops present and change only the flag.
void EMeshHeader_FaceLoops::setUseNormals(bool on)
{
  m_useNormals = on;
  touch();
  if (on && m_normalLoops.empty())
  {
    m_normals.insert(m_normals.end(), m_points.size(), OdGeVector3d(0, 0, 1));
    for (const OdDgMeshLoop& face : m_pointLoops)
    {
      // Same positions as the point loop but without its signs, since a minus here would reverse
      // the normal instead of hiding an edge: {1, -2, 3} becomes {1, 2, 3}.
      OdDgMeshLoop loop;
      for (OdInt32 v : face)
        loop.push_back(static_cast<OdInt32>(positionOf(v) + 1));
      m_normalLoops.push_back(loop);
    }
  }
}

// Works like setUseNormals, with (0, 0) as each point's first parameter and the edge signs again
// dropped from the loops.
void EMeshHeader_FaceLoops::setUseParameters(bool on)
{
  m_useParameters = on;
  touch();
  if (on && m_parameterLoops.empty())
  {
    m_parameters.insert(m_parameters.end(), m_points.size(), OdGePoint2d(0, 0));
    for (const OdDgMeshLoop& face : m_pointLoops)
    {
      OdDgMeshLoop loop;
      for (OdInt32 v : face)
        loop.push_back(static_cast<OdInt32>(positionOf(v) + 1));
      m_parameterLoops.push_back(loop);
    }
  }
}

namespace
{
// Drops the palette entries no loop names; loop values follow their
// entries. Checked in full before anything changes.
template <class T> void compactPalette(std::vector<T>& palette, OdDgMeshLoops& loops)
{
  if (palette.empty() && loops.empty())
    return;
  std::vector<char> used(palette.size(), 0);
  for (const OdDgMeshLoop& loop : loops)
    for (OdInt32 v : loop)
    {
      // Colour loops carry no sign, so negative values are refused along with 0 and values past
      // the palette. Loops with values but an empty palette fail here as well.
      if (v < 1 || static_cast<std::size_t>(v) > palette.size())
        throw OdError(eInvalidIndex);
      used[static_cast<std::size_t>(v) - 1] = 1;
    }
  // For a palette {7, 3, 9} and a loop {1, 3, 3}, entry 1 is unused: newPosition becomes {0, -1,
  // 1}, the palette {7, 9} and the loop {1, 2, 2}.
  std::vector<OdInt32> newPosition(palette.size(), -1);
  std::vector<T> kept;
  for (std::size_t i = 0; i < palette.size(); ++i)
    if (used[i])
    {
      newPosition[i] = static_cast<OdInt32>(kept.size());
      kept.push_back(palette[i]);
    }
  // Every value was marked as used in the first pass, so the -1 of a dropped entry is never read
  // here.
  for (OdDgMeshLoop& loop : loops)
    for (OdInt32& v : loop)
      v = newPosition[static_cast<std::size_t>(v) - 1] + 1;
  palette.swap(kept);
}
} // namespace

void EMeshHeader_FaceLoops::compactColorTable() { compactPalette(m_colorTable, m_colorLoops); }

void EMeshHeader_FaceLoops::compactDoubleColors() { compactPalette(m_doubleColors, m_doubleColorLoops); }

// The loops store positions in the table rather than colours, so changing the entries recolours
// all faces without touching a loop. The map is called once for every entry, and two entries that
// end up equal are not merged.
bool EMeshHeader_FaceLoops::remapColorTable(const std::function<OdInt32(OdInt32)>& map)
{
  bool changed = false;
  for (OdInt32& entry : m_colorTable)
  {
    const OdInt32 mapped = map(entry);
    changed = changed || mapped != entry;
    entry = mapped;
  }
  if (changed)
    touch();
  return changed;
}

// ---------------------------------------------------------------------------
// Face loops: fixtures

OdDgMeshLoops* EMeshHeader_FaceLoops::loopsOf(OdDgMeshTable::Type type)
{
  // Only the five per-vertex index types have loops here. Other types, such as
  // kPerFaceColorIndices or kColorTable, end in eInvalidInput.
  switch (type)
  {
  case OdDgMeshTable::kPointIndices:
    return &m_pointLoops;
  case OdDgMeshTable::kColorIndices:
    return &m_colorLoops;
  case OdDgMeshTable::kDoubleColorIndices:
    return &m_doubleColorLoops;
  case OdDgMeshTable::kNormalIndices:
    return &m_normalLoops;
  case OdDgMeshTable::kParameterIndices:
    return &m_parameterLoops;
  default:
    throw OdError(eInvalidInput);
  }
}

// Stores the loops unchecked. Values that do not fit the palettes or the points surface later, as
// eInvalidIndex from getFace or from the compaction in writeTables.
void EMeshHeader_FaceLoops::setLoops(OdDgMeshTable::Type type, const OdDgMeshLoops& loops)
{
  *loopsOf(type) = loops;
  touch();
}

void EMeshHeader_FaceLoops::setColorTable(const std::vector<OdInt32>& table)
{
  m_colorTable = table;
  touch();
}

void EMeshHeader_FaceLoops::setDoubleColors(const std::vector<OdDgMeshRgb>& colors)
{
  m_doubleColors = colors;
  touch();
}

void EMeshHeader_FaceLoops::setNormals(const std::vector<OdGeVector3d>& normals)
{
  m_normals = normals;
  touch();
}

void EMeshHeader_FaceLoops::setParameters(const std::vector<OdGePoint2d>& parameters)
{
  m_parameters = parameters;
  touch();
}

// Sets the flags alone and builds no loops, unlike setUseNormals and its siblings. The caller has
// to supply matching loops and palettes, or getFace throws for any face with vertices.
void EMeshHeader_FaceLoops::setUseFlags(bool colorIndices, bool doubleColors, bool normals, bool parameters)
{
  m_useColorIndices = colorIndices;
  m_useDoubleColors = doubleColors;
  m_useNormals = normals;
  m_useParameters = parameters;
  touch();
}

// ---------------------------------------------------------------------------
// Face loops: tables

OdResult EMeshHeader_FaceLoops::readTables(const OdDgElement& mesh)
{
  using namespace OdDgMeshTables;
  // Freshly loaded arrays equal their tables, so writeTables has nothing to do until an edit marks
  // the record.
  m_modified = false;
  OdDgMeshPointRows rows;
  if (!readPointRows(mesh, rows))
    return eWrongDatabase;
  m_points.resize(rows.size(), OdGePoint3d(0, 0, 0));
  for (std::size_t i = 0; i < rows.size(); ++i)
  {
    // Each point has a row of its own, as writeTables stores them.
    if (rows[i].size() != 1)
      return eWrongDatabase;
    m_points[i] = rows[i][0];
  }
  m_cacheInvalid = true;
  // Has to precede the features: perFace and the fallback for parameters take their face and
  // vertex counts from m_pointLoops.
  if (!readIndexLoops(mesh, OdDgMeshTable::kPointIndices, m_pointLoops))
    return eWrongDatabase;

  // A per-face table repeats its value over every vertex of the face.
  auto perFace = [this](const std::vector<OdInt32>& q, OdDgMeshLoops& loops) {
    // For faces of 3 and 4 vertices, the values {2, 5} become {2, 2, 2} and {5, 5, 5, 5}. A face
    // without vertices needs no value; one with vertices but no value raises eInvalidIndex. The
    // result is swapped in only when complete, so a throw leaves the loops unchanged.
    OdDgMeshLoops built;
    for (std::size_t i = 0; i < m_pointLoops.size(); ++i)
    {
      const std::size_t n = m_pointLoops[i].size();
      built.emplace_back(n, n ? at(q, i) : 0);
    }
    loops.swap(built);
  };

  // The load returns eWrongDatabase only for the points and their loops above. A feature whose
  // tables do not fit is switched off instead, and the mesh still loads. Colour indices are taken
  // per vertex when present, otherwise per face.
  if (readIntegerTable(mesh, OdDgMeshTable::kColorTable, m_colorTable))
  {
    m_useColorIndices = true;
    if (!readIndexLoops(mesh, OdDgMeshTable::kColorIndices, m_colorLoops))
    {
      std::vector<OdInt32> q;
      if (!readPerFaceIndices(mesh, OdDgMeshTable::kPerFaceColorIndices, q))
        m_useColorIndices = false;
      else
      {
        if (q.size() > m_pointLoops.size())
          m_useColorIndices = false;
        perFace(q, m_colorLoops);
      }
    }
  }
  // RGB colours are read with per-vertex indices only; without them the feature is off even though
  // the palette was loaded.
  if (readDoubleColorsTable(mesh, OdDgMeshTable::kDoubleColors, m_doubleColors))
  {
    m_useDoubleColors = true;
    if (!readIndexLoops(mesh, OdDgMeshTable::kDoubleColorIndices, m_doubleColorLoops))
      m_useDoubleColors = false;
  }
  std::vector<std::vector<OdGeVector3d>> normalRows;
  if (readNormalsTable(mesh, normalRows))
  {
    m_useNormals = true;
    m_normals.resize(normalRows.size(), OdGeVector3d(0, 0, 1));
    // Remembers that every row held exactly one normal. After a bad row the index tables are not
    // read, since a successful read would leave loops for an incomplete normals array.
    bool whole = true;
    for (std::size_t i = 0; i < normalRows.size(); ++i)
    {
      if (normalRows[i].size() != 1)
      {
        m_useNormals = false;
        whole = false;
        break;
      }
      m_normals[i] = normalRows[i][0];
    }
    if (whole && !readIndexLoops(mesh, OdDgMeshTable::kNormalIndices, m_normalLoops))
    {
      std::vector<OdInt32> q;
      // Per-face normals are accepted with at most one value per face; more values than faces
      // switch normals off.
      if (readPerFaceIndices(mesh, OdDgMeshTable::kPerFaceNormalIndices, q) && q.size() <= m_pointLoops.size())
        perFace(q, m_normalLoops);
      else
        m_useNormals = false;
    }
  }
  if (readParametersTable(mesh, OdDgMeshTable::kParameters, m_parameters))
  {
    m_useParameters = true;
    if (!readIndexLoops(mesh, OdDgMeshTable::kParameterIndices, m_parameterLoops))
    {
      // Without an index table the parameters can only belong to the points one to one, which
      // requires equal counts: 4 parameters for 4 points are used, 3 are not.
      if (m_pointLoops.empty() || m_points.size() != m_parameters.size())
        m_useParameters = false;
      else
      {
        m_parameterLoops = m_pointLoops;
        // The copied point loops still carry edge visibility as a sign, which has no place in a
        // parameter index: {1, -2, 3} becomes {1, 2, 3}.
        for (OdDgMeshLoop& loop : m_parameterLoops)
          for (OdInt32& v : loop)
            v = static_cast<OdInt32>(positionOf(v) + 1);
      }
    }
  }
  return eOk;
}

OdResult EMeshHeader_FaceLoops::writeTables(OdDgElement& mesh)
{
  using namespace OdDgMeshTables;
  // An unmarked record already matches its tables, so closing an unedited mesh rewrites nothing.
  if (!m_modified)
    return eOk;
  m_modified = false;
  writeIndexLoops(mesh, m_pointLoops, OdDgMeshTable::kPointIndices);
  OdDgMeshPointRows rows;
  rows.reserve(m_points.size());
  for (const OdGePoint3d& p : m_points)
    rows.emplace_back(1, p);
  writePointRows(mesh, rows, 1);
  if (m_useColorIndices)
  {
    // Compaction renumbers the loops and shortens the table, so it must come before both are
    // stored; writing either one first would leave the pair out of step.
    compactColorTable();
    writeIndexLoops(mesh, m_colorLoops, OdDgMeshTable::kColorIndices);
    writeIntegerTable(mesh, m_colorTable, OdDgMeshTable::kColorTable, 11);
  }
  if (m_useDoubleColors)
  {
    compactDoubleColors();
    writeIndexLoops(mesh, m_doubleColorLoops, OdDgMeshTable::kDoubleColorIndices);
    writeDoubleColorsTable(mesh, m_doubleColors, OdDgMeshTable::kDoubleColors, 7);
  }
  if (m_useNormals)
  {
    writeIndexLoops(mesh, m_normalLoops, OdDgMeshTable::kNormalIndices);
    writeNormalsTable(mesh, m_normals, 1);
  }
  if (m_useParameters)
  {
    writeIndexLoops(mesh, m_parameterLoops, OdDgMeshTable::kParameterIndices);
    writeParametersTable(mesh, m_parameters, OdDgMeshTable::kParameters, 5);
  }
  return eOk;
}

void EMeshHeader_FaceLoops::scalePoints(double factor)
{
  for (OdGePoint3d& p : m_points)
    scale(p, factor);
  // The cached vertices get the same factor, so a valid cache stays valid and needs no rebuild.
  for (OdGePoint3d& p : m_cacheVertices)
    scale(p, factor);
}

void EMeshHeader_FaceLoops::transformPoints(const OdGeMatrix3d& xform)
{
  for (OdGePoint3d& p : m_points)
    p.transformBy(xform);
  // The cache is dropped rather than transformed along, because a rotation would also turn its
  // normals; the next use builds it again.
  m_cacheInvalid = true;
}

// ---------------------------------------------------------------------------
// Face loops: undo stream

namespace
{
// A count read from the stream may claim only the bytes that follow it.
std::size_t checkedCount(OdDgFiler& filer, std::size_t itemSize)
{
  const OdInt32 n = filer.readInt32();
  const OdUInt64 left = filer.length() > filer.tell() ? filer.length() - filer.tell() : 0;
  // Dividing the remaining bytes avoids the overflow that multiplying the count could cause. With
  // 100 bytes left and 24-byte items, 4 is accepted and 5 raises eEndOfFile, before any resize
  // asks for memory on the word of a damaged count.
  if (n < 0 || static_cast<OdUInt64>(n) > left / itemSize)
    throw OdError(eEndOfFile);
  return static_cast<std::size_t>(n);
}

// Writes the number of loops, then each loop as its length followed by its values; {{1, 2}, {3}}
// becomes 2, 2, 1, 2, 1, 3. readLoops expects just this order.
void writeLoops(OdDgFiler& filer, const OdDgMeshLoops& loops)
{
  filer.writeInt32(static_cast<OdInt32>(loops.size()));
  for (const OdDgMeshLoop& loop : loops)
  {
    filer.writeInt32(static_cast<OdInt32>(loop.size()));
    for (OdInt32 v : loop)
      filer.writeInt32(v);
  }
}

OdDgMeshLoops readLoops(OdDgFiler& filer)
{
  // A loop takes at least the 4 bytes of its own length, so 4 is the smallest item size that the
  // outer count can be checked against.
  OdDgMeshLoops loops(checkedCount(filer, 4));
  for (OdDgMeshLoop& loop : loops)
  {
    loop.resize(checkedCount(filer, 4));
    for (OdInt32& v : loop)
      v = filer.readInt32();
  }
  return loops;
}
} // namespace

// The order and width of the fields are the format, with no tags between them. A field added,
// moved or resized here needs the same change in readUndoFields, including the last flag, which
// takes 16 bits where the other flags take 8.
void EMeshHeader_FaceLoops::writeUndoFields(OdDgFiler& filer) const
{
  filer.writeInt32(getMeshStyle());
  for (const OdDgMeshLoops* loops :
       {&m_pointLoops, &m_colorLoops, &m_doubleColorLoops, &m_normalLoops, &m_parameterLoops})
    writeLoops(filer, *loops);
  filer.writeInt32(static_cast<OdInt32>(m_points.size()));
  for (const OdGePoint3d& p : m_points)
    filer.writePoint3d(p);
  filer.writeInt32(static_cast<OdInt32>(m_colorTable.size()));
  for (OdInt32 c : m_colorTable)
    filer.writeInt32(c);
  filer.writeInt32(static_cast<OdInt32>(m_doubleColors.size()));
  for (const OdDgMeshRgb& c : m_doubleColors)
    filer.writePoint3d(OdGePoint3d(c[0], c[1], c[2]));
  filer.writeInt32(static_cast<OdInt32>(m_normals.size()));
  for (const OdGeVector3d& n : m_normals)
    filer.writeVector3d(n);
  filer.writeInt32(static_cast<OdInt32>(m_parameters.size()));
  for (const OdGePoint2d& p : m_parameters)
    filer.writePoint2d(p);
  filer.writeInt32(static_cast<OdInt32>(m_cacheVertices.size()));
  for (const OdGePoint3d& p : m_cacheVertices)
    filer.writePoint3d(p);
  filer.writeInt32(static_cast<OdInt32>(m_cacheFaces.size()));
  for (OdInt32 v : m_cacheFaces)
    filer.writeInt32(v);
  filer.writeInt32(static_cast<OdInt32>(m_cacheNormals.size()));
  for (const OdGeVector3d& n : m_cacheNormals)
    filer.writeVector3d(n);
  filer.writeInt32(static_cast<OdInt32>(m_byteList.size()));
  for (OdInt8 b : m_byteList)
    filer.writeInt8(b);
  filer.writeInt32(static_cast<OdInt32>(m_entityColors.size()));
  for (OdUInt32 c : m_entityColors)
    filer.writeInt32(static_cast<OdInt32>(c));
  filer.writeInt8(m_cacheInvalid ? 1 : 0);
  filer.writeInt8(m_useColorIndices ? 1 : 0);
  filer.writeInt8(m_useDoubleColors ? 1 : 0);
  filer.writeInt8(m_useNormals ? 1 : 0);
  filer.writeInt16(m_useParameters ? 1 : 0);
}

void EMeshHeader_FaceLoops::readUndoFields(OdDgFiler& filer)
{
  // Read into a copy: a stream that ends early leaves the record as it was.
  EMeshHeader_FaceLoops r(*this);
  filer.readInt32();  // the style, fixed by the form
  for (OdDgMeshLoops* loops :
       {&r.m_pointLoops, &r.m_colorLoops, &r.m_doubleColorLoops, &r.m_normalLoops, &r.m_parameterLoops})
    *loops = readLoops(filer);
  // The item sizes match what the filer stores: 24 bytes for three doubles, 16 for two, 4 for an
  // integer.
  r.m_points.resize(checkedCount(filer, 24));
  for (OdGePoint3d& p : r.m_points)
    p = filer.readPoint3d();
  r.m_colorTable.resize(checkedCount(filer, 4));
  for (OdInt32& c : r.m_colorTable)
    c = filer.readInt32();
  r.m_doubleColors.resize(checkedCount(filer, 24));
  for (OdDgMeshRgb& c : r.m_doubleColors)
  {
    const OdGePoint3d p = filer.readPoint3d();
    c = {{p.x, p.y, p.z}};
  }
  r.m_normals.resize(checkedCount(filer, 24));
  for (OdGeVector3d& n : r.m_normals)
    n = filer.readVector3d();
  r.m_parameters.resize(checkedCount(filer, 16));
  for (OdGePoint2d& p : r.m_parameters)
    p = filer.readPoint2d();
  r.m_cacheVertices.resize(checkedCount(filer, 24));
  for (OdGePoint3d& p : r.m_cacheVertices)
    p = filer.readPoint3d();
  r.m_cacheFaces.resize(checkedCount(filer, 4));
  for (OdInt32& v : r.m_cacheFaces)
    v = filer.readInt32();
  r.m_cacheNormals.resize(checkedCount(filer, 24));
  for (OdGeVector3d& n : r.m_cacheNormals)
    n = filer.readVector3d();
  r.m_byteList.resize(checkedCount(filer, 1));
  for (OdInt8& b : r.m_byteList)
    b = filer.readInt8();
  r.m_entityColors.resize(checkedCount(filer, 4));
  // The cast undoes the one made on writing, so colours with the top bit set come back unchanged.
  for (OdUInt32& c : r.m_entityColors)
    c = static_cast<OdUInt32>(filer.readInt32());
  r.m_cacheInvalid = filer.readInt8() > 0;
  r.m_useColorIndices = filer.readInt8() > 0;
  r.m_useDoubleColors = filer.readInt8() > 0;
  r.m_useNormals = filer.readInt8() > 0;
  r.m_useParameters = filer.readInt16() > 0;
  // The stream keeps the cache and its flag; which face each cached face
  // stands for follows from the faces the build keeps. A cache that does
  // not fit its faces is built afresh.
  if (!r.m_cacheInvalid && !r.restoreCacheFaceSource())
    r.m_cacheInvalid = true;
  // The restored arrays may differ from the tables, so the record counts as edited and the next
  // writeTables stores it. The assignment comes last, after everything that can throw while
  // reading.
  r.m_modified = true;
  *this = r;
}
