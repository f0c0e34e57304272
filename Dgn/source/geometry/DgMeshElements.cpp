/*
 * Gives DGN mesh elements their editing, drawing, exploding and storing behaviour over an
 * in-memory array record, m_mesh, whose contents are kept in separate tables. The arrays are read
 * from the tables on opening or on first use through meshRecord(), changed in memory through
 * recordForWrite(), and put back by writeTables() when a modified element is closed or saved. A
 * "tables loaded" flag on the record ties this together: clearing it makes the next use reread the
 * tables, so edits not yet stored have to be written or kept first. The concrete classes forward
 * their accessors to the record form of their own style, and draw and explode from those
 * accessors, most of them handing exploded pieces to newShape(). Constructors have to run
 * initNewRecord() before initMesh(), which builds on the header it leaves.
 */
#include "elements/DgMaterialLookup.h"
#include "materials/DgMaterialMapper.h"
#include "materials/DgMaterialMapperData.h"
#include "elements/DgOwnRecordElements.h"
#include <cstring>
#include <limits>

#include "tables/DgColorTable.h"
#include "database/DgDatabase.h"
#include "storage/DgFiler.h"
#include "remapping/DgCloneRemap.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "geometry/DgMeshTables.h"
#include "elements/DgPoolLock.h"
#include "OdRxObjectImpl.h"
#include "elements/DgCmColor.h"
#include "levels/DgLevelClasses.h"
#include "record/DgRecordView.h"
#include "tables/DgNewElementFromRecord.h"
#include "tables/DgTables.h"
#include "OdByteReader.h"
#include "OdCmEntityColor.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "levels/DgElementDrawSymbology.h"
#include "levels/DgLevelClasses.h"
#include "symbology/DgDrawUtilities.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "OdByteWriter.h"

namespace
{
// Two 32-bit fields begin here. initMesh() leaves the first at zero in a new record, and the mesh
// style sits 4 bytes further on.
std::size_t meshFieldsStart(const OdDgElement& e)
{
  return e.header().headSize();
}

void putU32(OdDgByteArray& r, std::size_t at, OdUInt32 v)
{
  OdByteWriter(r.data(), r.size()).u32At(at, v);
}

// Restores the traits' fill type when the drawing ends, however it ends.
struct FillTypeScope
{
  // Held by reference, so the traits must outlive the scope.
  OdGiSubEntityTraits& traits;
  OdGiFillType saved;
  bool changed = false;
  // The fill type is saved before it is changed. With fill false the traits are not touched at
  // all, and the destructor then leaves alone whatever was set in the meantime.
  FillTypeScope(OdGiSubEntityTraits& t, bool fill) : traits(t), saved(t.fillType())
  {
    if (fill)
    {
      traits.setFillType(kOdGiFillAlways);
      changed = true;
    }
  }
  ~FillTypeScope()
  {
    if (changed)
      traits.setFillType(saved);
  }
};
} // namespace

// ---------------------------------------------------------------------------
// OdDgMesh

OdDgMesh::~OdDgMesh() = default;

// Takes ownership of the record and builds the smallest element around it: the head plus 8 bytes.
// It replaces m_record completely, so it belongs to construction and not to an element that
// already holds data.
void OdDgMesh::initMesh(EMeshHeader* record)
{
  m_mesh.reset(record);
  // A new mesh record: the head, the complex header (no descendants yet)
  // and the style.
  m_disp.flags = static_cast<OdUInt16>(m_disp.flags | OdDgRecord::kComplexFlag);
  const std::size_t size = m_disp.size() + 8;
  // The length counts 16-bit words after the first 4 bytes. With a head of 100 bytes, size is 108
  // and the count is (108 - 4) / 2 = 52. The attribute offset gets the same value, as nothing
  // follows the mesh fields.
  m_disp.wordsToFollow = m_disp.attributeOffset = static_cast<OdUInt32>((size - 4) / 2);
  m_header.flags = m_disp.flags;
  m_header.wordsToFollow = m_disp.wordsToFollow;
  m_header.attributeOffset = m_disp.attributeOffset;
  // The zero fill wipes the whole buffer, so the header bytes and the style have to be written
  // after it.
  m_record.assign(size, 0);
  syncHeaderBytes();
  putU32(m_record, m_disp.size() + 4, static_cast<OdUInt32>(record->getMeshStyle()));
}

// The style stored in the element's bytes wins over the one of the in-memory record, which serves
// only when the bytes are too short to hold it. With neither, the result is -1.
OdInt32 OdDgMesh::getMeshStyle() const
{
  const std::size_t at = meshFieldsStart(*this) + 4;
  if (m_record.size() >= at + 4)
  {
    OdByteReader reader(m_record.data(), m_record.size());
    reader.seek(at);
    return reader.readI32();
  }
  return m_mesh ? m_mesh->getMeshStyle() : -1;
}

void OdDgMesh::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgGraphicsElement::readRecord(key, record, size);
  // The arrays come from the tables, which are read on first use.
  if (m_mesh)
    m_mesh->setTablesLoaded(false);
}

// Adds the face-loop arrays to an undo stream, after the base class's fields. Other filers get
// nothing extra, because there the arrays travel in the tables.
void OdDgMesh::preWriteFields(OdDgFiler* filer) const
{
  OdDgGraphicsElement::preWriteFields(filer);
  if (!filer || filer->filerType() != OdDgFiler::kUndoFiler || !m_mesh)
    return;
  // meshRecord() is used instead of m_mesh so that arrays not read yet are loaded before they are
  // written to the stream.
  if (dynamic_cast<const EMeshHeader_FaceLoops*>(m_mesh.get()))
    static_cast<const EMeshHeader_FaceLoops&>(meshRecord()).writeUndoFields(*filer);
}

// Mirror of preWriteFields(): the base class first, then the arrays, under the same filer test.
// The two have to change together or the stream is read out of step.
void OdDgMesh::postReadFields(OdDgFiler* filer)
{
  OdDgGraphicsElement::postReadFields(filer);
  if (!filer || filer->filerType() != OdDgFiler::kUndoFiler)
    return;
  if (EMeshHeader_FaceLoops* loops = dynamic_cast<EMeshHeader_FaceLoops*>(m_mesh.get()))
  {
    // The record bytes just read marked the arrays unloaded; the stream
    // brings them back as they were, newer than the tables may be.
    loops->readUndoFields(*filer);
    loops->setTablesLoaded(true);
  }
}

// Prepares for a change to the tables from outside: what is in memory is stored, then marked
// unloaded so that the next use reads the arrays anew.
void OdDgMesh::beforeChildAdded()
{
  // While writeTables() runs, its guard has this flag set. Without the test, a child added during
  // the write would mark the arrays unloaded, or start a second write, in the middle of the first.
  if (!m_mesh || m_mesh->tableWriteRunning())
    return;
  // Loaded arrays go to the tables first: the reload the cleared flag asks
  // for would otherwise lose edits not yet stored. A face-loop record knows
  // whether it holds any; the other forms are stored whenever loaded.
  OdDgDatabase* db = database();
  const EMeshHeader_FaceLoops* loops = dynamic_cast<const EMeshHeader_FaceLoops*>(m_mesh.get());
  if ((!loops || loops->isModified()) && m_mesh->tablesLoaded() && isDBRO() && db && !db->isLoading())
  {
    // A failed write throws before the flag is cleared, so the edits stay in memory and still
    // count as loaded.
    const OdResult r = writeTables();
    if (r != eOk)
      throw OdError(r);
  }
  m_mesh->setTablesLoaded(false);
}

// The arrays are taken over only between records of the same style, as a clone that shares no
// ownership with the source. In the other cases this mesh keeps the array record it had.
void OdDgMesh::copyRecordFrom(const OdDgElement& other)
{
  OdDgGraphicsElement::copyRecordFrom(other);
  const OdDgMesh* mesh = dynamic_cast<const OdDgMesh*>(&other);
  if (mesh && mesh->m_mesh && m_mesh && mesh->m_mesh->getMeshStyle() == m_mesh->getMeshStyle())
    m_mesh.reset(mesh->m_mesh->clone());
}

void OdDgMesh::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgGraphicsElement::setLevelFromModel(attach, children, modelId);
  // Arrays holding changes not yet stored are kept: reloading would lose
  // them.
  if (attach && m_mesh && !m_mesh->tableWriteRunning() && !isModified())
    m_mesh->setTablesLoaded(false);
}

// Rereads the tables at once after the move. A modified mesh keeps its arrays, and one without a
// database has no tables to read.
void OdDgMesh::moveToModel(const OdDgElementId& modelId)
{
  OdDgGraphicsElement::moveToModel(modelId);
  if (!m_mesh || isModified() || !database())
    return;
  m_mesh->setTablesLoaded(true);
  // Tables that do not fit the form leave what the reader kept; the move
  // itself stands.
  try
  {
    (void)readTables();
  }
  catch (const OdError&)
  {
  }
}

// Gives access to the arrays, loading them when needed. It is const, yet returns a modifiable
// record, because reading accessors also have to trigger the load; code that changes the data
// should come through recordForWrite(). Without a database, or while it is loading, the arrays
// come back as they are and the flag stays clear.
EMeshHeader& OdDgMesh::meshRecord() const
{
  if (!m_mesh)
    throw OdError(eNotInitializedYet);
  if (!m_mesh->tablesLoaded())
  {
    OdDgDatabase* db = database();
    // While the file is read the tables may not all be there yet; the
    // arrays are filled on the first use after loading.
    if (db && !db->isLoading())
    {
      OdDgElementPoolLock lock(elementId(), db);
      // Tested again under the lock: another thread may have filled the arrays while this one
      // waited, and reading again would replace arrays that thread is already using.
      if (!m_mesh->tablesLoaded())
      {
        // Marked loaded only once the arrays are filled (another thread may
        // test the flag without the lock), and also when the tables do not
        // read: they are not read again on every use.
        struct Loaded
        {
          EMeshHeader& r;
          ~Loaded() { r.setTablesLoaded(true); }
        } loaded{*m_mesh};
        // The result code is dropped, so tables that do not read leave the caller with whatever
        // the arrays hold. A thrown error does reach the caller, but the guard has set the flag by
        // then and the next call returns the arrays without throwing.
        m_mesh->readTables(*this);
      }
    }
  }
  return *m_mesh;
}

// Entry for every change to the arrays made here on the element's behalf. The write check comes
// first, so an element not open for writing is refused before tables are read or flags are set.
EMeshHeader& OdDgMesh::recordForWrite(bool graphicsChanged)
{
  assertWriteEnabled(true, true);
  EMeshHeader& r = meshRecord();
  if (graphicsChanged)
    setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  return r;
}

// Loads the arrays as part of opening. Unlike meshRecord(), it returns the result of the read, so
// tables that do not fit make the open itself report the failure.
OdResult OdDgMesh::subOpen(OdDgOpenMode mode)
{
  const OdResult r = OdDgGraphicsElement::subOpen(mode);
  if (r != eOk || !m_mesh || m_mesh->tablesLoaded())
    return r;
  OdDgDatabase* db = database();
  if (!db || db->isLoading())
    return eOk;
  m_mesh->setTablesLoaded(true);
  return m_mesh->readTables(*this);
}

// Edits are stored before the base class closes the element, while it is still open. The base
// close follows even when the write returns an error, and the write's error is the one returned if
// both fail.
OdResult OdDgMesh::subClose()
{
  OdResult r = eOk;
  // Arrays that are not loaded are skipped: the tables hold the current data and would be
  // overwritten with whatever the record happens to contain.
  if (m_mesh && isModified() && m_mesh->tablesLoaded())
    r = writeTables();
  const OdResult c = OdDgGraphicsElement::subClose();
  return r != eOk ? r : c;
}

void OdDgMesh::prepareForSave()
{
  if (m_mesh && isModified() && m_mesh->tablesLoaded())
    writeTables();
}

// Reads the tables whether or not the arrays are loaded, so edits in memory that were not stored
// are replaced.
OdResult OdDgMesh::readTables()
{
  if (!m_mesh)
    return eNotInitializedYet;
  m_mesh->setTablesLoaded(true);
  return m_mesh->readTables(*this);
}

OdResult OdDgMesh::writeTables()
{
  if (!m_mesh)
    return eNotInitializedYet;
  // The guard clears the flag even when the write throws. A flag left set would keep
  // beforeChildAdded() and setLevelFromModel() from ever asking for a reload.
  struct Running
  {
    EMeshHeader& r;
    explicit Running(EMeshHeader& h) : r(h) { r.setTableWriteRunning(true); }
    ~Running() { r.setTableWriteRunning(false); }
  } running(*m_mesh);
  return m_mesh->writeTables(*this);
}

// Takes the box over the points the record collects, loading the arrays if needed.
OdResult OdDgMesh::subGetGeomExtents(OdGeExtents3d& extents) const
{
  std::vector<OdGePoint3d> points;
  meshRecord().collectPoints(points);
  OdGeExtents3d box;
  bool valid = false;
  OdGePoint3d lo, hi;
  for (const OdGePoint3d& p : points)
  {
    // The first point starts both corners, so no artificial start value can end up in the box.
    if (!valid)
    {
      lo = hi = p;
      valid = true;
      continue;
    }
    lo.x = std::min(lo.x, p.x);
    lo.y = std::min(lo.y, p.y);
    lo.z = std::min(lo.z, p.z);
    hi.x = std::max(hi.x, p.x);
    hi.y = std::max(hi.y, p.y);
    hi.z = std::max(hi.z, p.z);
  }
  // A mesh without points returns eOk with a default-constructed box, so callers have to test the
  // box itself, as the face-loop drawing does with isValidExtents().
  if (valid)
    box.set(lo, hi);
  extents = box;
  return eOk;
}

OdResult OdDgMesh::transformRecord(const OdGeMatrix3d& xform)
{
  // The arrays have to be loaded before the points table is moved. For a shift of 10, a point at x
  // = 5 becomes 15 in both places; if the table moved first and the arrays were read from it
  // afterwards, the shift would be applied twice and give 25.
  EMeshHeader& r = meshRecord();
  r.transformPoints(xform);
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  // The points table moves with the arrays; other tables (normals among
  // them) stay.
  OdDgMeshTables::transformPointsTable(*this, xform);
  return eOk;
}

// Scales the arrays, and the points table as well when toChildren is set. When the table is left
// alone, a record of style 1 is marked unloaded, so its next use takes the points from the tables
// and drops the ones just scaled; the other styles keep the scaled arrays.
void OdDgMesh::applyUnitScale(bool toChildren, double factor)
{
  EMeshHeader& r = meshRecord();
  r.scalePoints(factor);
  if (toChildren)
    OdDgMeshTables::scalePointsTable(*this, factor);
  else if (r.getMeshStyle() == 1)
    r.setTablesLoaded(false);
}

OdResult OdDgMesh::applyModelUnitScale(double factor)
{
  // The points in memory and in the points table scale together: the
  // arrays stay what the tables hold, so a reload finds them scaled once.
  return scaleOwnFields(factor, [this, factor]() {
    // Called for its effects, not its result: it checks write access, loads the arrays and marks
    // the graphics as changed.
    recordForWrite();
    applyUnitScale(true, factor);
    return eOk;
  });
}

OdDgElementPtr OdDgMesh::convertTo2d() const { return convertTo(false); }

OdDgElementPtr OdDgMesh::convertTo3d() const { return convertTo(true); }

// Makes a copy outside the database that holds the arrays itself. subGetTransformedCopy() and
// convertTo() both start from it, so the original is left unchanged by what they do next.
OdDgElementPtr OdDgMesh::detachedCopy() const
{
  // The object is created from the runtime class, so its constructor has already made an array
  // record of the matching style, which copyRecordFrom() needs before it clones the arrays.
  OdDgElementPtr made = OdDgElement::cast(isA()->create().get());
  OdDgMesh* mesh = dynamic_cast<OdDgMesh*>(made.get());
  if (!mesh)
    throw OdError(eWrongObjectType);
  // The arrays are loaded first, so that the copy takes them over.
  meshRecord();
  mesh->copyRecordFrom(*this);
  // The copy keeps no tables of this mesh: it writes its own once it is in
  // a database.
  mesh->m_children.clear();
  mesh->setElementId(OdDgElementId());
  mesh->storeOwnerId(OdDgElementId());
  // Keeps the copy, once in a database, from filling its arrays from tables it does not have yet.
  mesh->m_mesh->setTablesLoaded(true);
  if (EMeshHeader_FaceLoops* loops = dynamic_cast<EMeshHeader_FaceLoops*>(mesh->m_mesh.get()))
    loops->setPointsCount(loops->getPointsCount());  // marks the copy's tables for storing
  // Both settings matter for storing: closing and saving write the tables only when the element is
  // modified and its arrays are loaded.
  mesh->setOpenMode(kDgForWrite);
  mesh->setModified(true);
  return made;
}

// The caller's pointer is set only on success; after a failed transform it keeps its old value.
OdResult OdDgMesh::subGetTransformedCopy(const OdGeMatrix3d& xform, OdDgElementPtr& copy) const
{
  OdDgElementPtr made = detachedCopy();
  const OdResult r = made->transformBy(xform);
  if (r == eOk)
    copy = made;
  return r;
}

// A mesh that already has the wanted dimension is returned itself, not as a copy, so changing the
// result then changes this mesh.
OdDgElementPtr OdDgMesh::convertTo(bool threeD) const
{
  if (m_disp.getPropertyBit(11) == threeD)
    return OdDgElementPtr(const_cast<OdDgMesh*>(this));
  OdDgElementPtr made = detachedCopy();
  OdDgMesh* mesh = static_cast<OdDgMesh*>(made.get());
  // The dimension is kept in the display header's property bit 11, in m_threeD and in the record
  // bytes; all three are brought into line here.
  mesh->m_disp.setPropertyBit(11, threeD);
  mesh->m_threeD = threeD;
  mesh->syncHeaderBytes();
  if (!threeD)
  {
    // The matrix starts as the identity and loses its z scale, so a point (3, 4, 5) becomes (3, 4,
    // 0). Transforming the arrays is enough, because the detached copy has no tables.
    OdGeMatrix3d flatten;
    flatten(2, 2) = 0.0;
    mesh->m_mesh->transformPoints(flatten);
  }
  return made;
}

// Builds a 3D shape element from raw record bytes and gives it this mesh's colour, level, line
// style, weight and class. The vertices are stored exactly as passed, so callers close the ring
// themselves by repeating the first vertex.
OdDgElementPtr OdDgMesh::newShape(const std::vector<OdGePoint3d>& vertices) const
{
  // The class descriptor is null until the class is registered, and the kind test below depends on
  // it.
  if (!OdDgShape3d::desc())
    throw OdError(eNotInitializedYet);
  constexpr std::size_t kHead = OdDgRecord::kHeaderSize + OdDgRecord::kDisplayBlockSize;
  // After the head come 8 bytes, of which the first four hold the vertex count, then 24 bytes per
  // vertex for three doubles. A closed triangle has 4 vertices and takes 8 + 96 = 104 bytes past
  // the head.
  const std::size_t size = kHead + 8 + vertices.size() * 24;
  // The record length is kept as a 32-bit count of 16-bit words, so a larger one could not be
  // stored.
  if ((size - 4) / 2 > 0xFFFFFFFFull)
    throw OdError(eInvalidInput);
  OdDgByteArray r(size, 0);
  OdDgRecordEditor head(r);
  head.setType(6);
  head.setFlags(OdDgRecord::kGraphicFlag);
  head.setSizes(size);
  head.setProperties(OdDgRecord::k3dProperty);
  // All six range values get the lowest 64-bit integer as a mark for "not set"; no real range is
  // computed here.
  const OdInt64 unset = std::numeric_limits<OdInt64>::min();
  const OdInt64 range[6] = {unset, unset, unset, unset, unset, unset};
  head.setRange(range);
  putU32(r, kHead, static_cast<OdUInt32>(vertices.size()));
  std::size_t at = kHead + 8;
  OdByteWriter w(r.data(), r.size());
  for (const OdGePoint3d& p : vertices)
  {
    w.doubleAt(at, p.x);
    w.doubleAt(at + 8, p.y);
    w.doubleAt(at + 16, p.z);
    at += 24;
  }
  OdDgElementPtr shape = odDgCreateNewElementFromRecord(r);
  OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(shape.get());
  // Guards the cast result and the class together: g is used without further tests below.
  if (!g || !shape->isKindOf(OdDgShape3d::desc()))
    throw OdError(eNotThatKindOfClass);
  g->setColorIndex(getColorIndex(), false);
  g->setLevelEntryId(getLevelEntryId());
  g->setLineStyleEntryId(getLineStyleEntryId(), false);
  g->setLineWeight(getLineWeight(), false);
  g->setElementClass(getElementClass(), false);
  return shape;
}

// ---------------------------------------------------------------------------
// Face loops

OdDgMeshFaceLoops::OdDgMeshFaceLoops()
{
  // initMesh() has to come second: it adds its flag to the display header that initNewRecord()
  // sets up and takes the record size from it.
  initNewRecord(105, 1, true);
  initMesh(new EMeshHeader_FaceLoops());
}

namespace
{
// A drawing context of the mesh's database alone, to resolve its colour.
class ElementColorContext : public OdGiContextForDgDatabase
{
};
} // namespace

// Resolves the element's colour to red, green and blue between 0 and 1. Without a database it
// returns false and leaves rgb unset, and callers then pass a null pointer instead of a colour.
bool OdDgMeshFaceLoops::elementRgb(OdDgMeshRgb& rgb) const
{
  OdDgDatabase* db = database();
  if (!db)
    return false;
  // The element's colour as it draws: by level through its level, a
  // colour index through the DGN palette.
  OdSmartPtr<ElementColorContext> context(new OdRxObjectImpl<ElementColorContext>(), kOdRxAttach);
  context->setDatabase(db, false);
  OdDgElementPtr levelHeld;
  const OdDgElementId levelId = getLevelId();
  if (!levelId.isNull())
  {
    // A level that does not open leaves the pointer null and the colour is resolved without it. An
    // object of another class is an error.
    levelHeld = levelId.openObject(kDgOpenForRead);
    if (!levelHeld.isNull() && !dynamic_cast<const OdDgLevelTableRecord*>(levelHeld.get()))
      throw OdError(eNotThatKindOfClass);
  }
  // A starting value for the resolver: the colour method goes into the top byte, and the three
  // colour bytes below it are zero, which is black.
  OdCmEntityColor resolved(OdCmEntityColor::kByColor);
  resolved.setColor(OdUInt32(OdCmEntityColor::kByColor) << 24);
  context->resolveColor(getColorIndex(), resolved, levelHeld.get(), nullptr, true, db);
  OdDgCmColor color;
  color.setColor(resolved.color());
  // The resolver can answer with an index marked as ACI. Marking it as a DGN index makes the red,
  // green and blue below come from the DGN palette, where the same number can be a different
  // colour.
  if (color.colorMethod() == OdDgCmColor::kByACI)
    color.setColorMethod(OdDgCmColor::kByDgnIndex);
  // Bytes become fractions: 255 gives 1.0 and 51 gives 0.2.
  rgb = {{color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0}};
  return true;
}

OdUInt32 OdDgMeshFaceLoops::getFacesCount() const { return record<EMeshHeader_FaceLoops>().getFacesCount(); }
void OdDgMeshFaceLoops::setFacesCount(OdUInt32 count) { recordW<EMeshHeader_FaceLoops>().setFacesCount(count); }
void OdDgMeshFaceLoops::deleteFace(OdUInt32 index) { recordW<EMeshHeader_FaceLoops>().deleteFace(index); }
void OdDgMeshFaceLoops::clearFaces() { recordW<EMeshHeader_FaceLoops>().clearFaces(); }

// The record cannot look up the element's colour itself, so the index and, if it resolves, the RGB
// value are handed in along with the vertices. setFace() does the same.
OdUInt32 OdDgMeshFaceLoops::addFace(const std::vector<VertexData>& vertices)
{
  EMeshHeader_FaceLoops& r = recordW<EMeshHeader_FaceLoops>();
  OdDgMeshRgb rgb;
  const bool resolved = elementRgb(rgb);
  return r.addFace(vertices, static_cast<OdInt32>(getColorIndex()), resolved ? &rgb : nullptr);
}

void OdDgMeshFaceLoops::getFace(OdUInt32 index, std::vector<VertexData>& vertices) const
{
  record<EMeshHeader_FaceLoops>().getFace(index, vertices);
}

void OdDgMeshFaceLoops::setFace(OdUInt32 index, const std::vector<VertexData>& vertices)
{
  EMeshHeader_FaceLoops& r = recordW<EMeshHeader_FaceLoops>();
  OdDgMeshRgb rgb;
  const bool resolved = elementRgb(rgb);
  r.setFace(index, vertices, static_cast<OdInt32>(getColorIndex()), resolved ? &rgb : nullptr);
}

bool OdDgMeshFaceLoops::getUseColorIndices() const { return record<EMeshHeader_FaceLoops>().getUseColorIndices(); }
bool OdDgMeshFaceLoops::getUseDoubleColors() const { return record<EMeshHeader_FaceLoops>().getUseDoubleColors(); }
bool OdDgMeshFaceLoops::getUseNormals() const { return record<EMeshHeader_FaceLoops>().getUseNormals(); }
bool OdDgMeshFaceLoops::getUseParameters() const { return record<EMeshHeader_FaceLoops>().getUseParameters(); }

void OdDgMeshFaceLoops::setUseColorIndices(bool on)
{
  recordW<EMeshHeader_FaceLoops>(false).setUseColorIndices(on, static_cast<OdInt32>(getColorIndex()));
}

void OdDgMeshFaceLoops::setUseDoubleColors(bool on)
{
  EMeshHeader_FaceLoops& r = recordW<EMeshHeader_FaceLoops>(false);
  OdDgMeshRgb rgb;
  const bool resolved = elementRgb(rgb);
  r.setUseDoubleColors(on, resolved ? &rgb : nullptr);
}

void OdDgMeshFaceLoops::setUseNormals(bool on) { recordW<EMeshHeader_FaceLoops>(false).setUseNormals(on); }
void OdDgMeshFaceLoops::setUseParameters(bool on) { recordW<EMeshHeader_FaceLoops>(false).setUseParameters(on); }
OdUInt32 OdDgMeshFaceLoops::getPointsCount() const { return record<EMeshHeader_FaceLoops>().getPointsCount(); }
void OdDgMeshFaceLoops::setPointsCount(OdUInt32 count) { recordW<EMeshHeader_FaceLoops>().setPointsCount(count); }
void OdDgMeshFaceLoops::deletePoint(OdUInt32 index) { recordW<EMeshHeader_FaceLoops>().deletePoint(index); }
void OdDgMeshFaceLoops::clearPoints() { recordW<EMeshHeader_FaceLoops>().clearPoints(); }
OdUInt32 OdDgMeshFaceLoops::addPoint(const OdGePoint3d& point) { return recordW<EMeshHeader_FaceLoops>().addPoint(point); }
OdGePoint3d OdDgMeshFaceLoops::getPoint(OdUInt32 index) const { return record<EMeshHeader_FaceLoops>().getPoint(index); }
void OdDgMeshFaceLoops::setPoint(OdUInt32 index, const OdGePoint3d& point)
{
  recordW<EMeshHeader_FaceLoops>().setPoint(index, point);
}

// Builds the drawing cache when the record reports it out of date. The three cached getters call
// it first, so they can be used in any order and after any edit that invalidates the cache.
void OdDgMeshFaceLoops::ensureCache() const
{
  EMeshHeader_FaceLoops& r = record<EMeshHeader_FaceLoops>();
  if (!r.isCacheInvalid())
    return;
  OdDgElementPoolLock lock(elementId(), database());
  r.buildDrawingCache(EMeshHeader_FaceLoops::kCreaseAngle);
}

// The caller gets its own copy, which a later rebuild of the cache does not touch.
void OdDgMeshFaceLoops::getCachedVertices(std::vector<OdGePoint3d>& out) const
{
  ensureCache();
  out = record<EMeshHeader_FaceLoops>().cachedVertices();
}

void OdDgMeshFaceLoops::getCachedFaceList(std::vector<OdInt32>& out) const
{
  ensureCache();
  out = record<EMeshHeader_FaceLoops>().cachedFaceList();
}

void OdDgMeshFaceLoops::getCachedVertexNormals(std::vector<OdGeVector3d>& out) const
{
  ensureCache();
  out = record<EMeshHeader_FaceLoops>().cachedVertexNormals();
}

// Returns null for an element without a level and also when the level does not open;
// subWorldDraw() treats both as "nothing to resolve by level".
OdDgElementPtr OdDgMeshFaceLoops::drawingLevel(const OdGiAuxDataForDgDatabase* aux) const
{
  // The level the layer overrides put the element on, followed where it
  // was redirected; anything but a level is refused.
  OdDgElementId id = translateIdForDrawing(getLevelId(), aux);
  odDgResolveRedirectedId(id);
  if (id.isNull())
    return OdDgElementPtr();
  OdDgElementPtr level = id.openObject();
  if (level.get() && !level->isKindOf(OdDgLevelTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  return level;
}

bool OdDgMeshFaceLoops::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  // A print style's overrides hold for everything the mesh draws.
  const OdDgContextSymbologyFix printing(&wd->subEntityTraits(), true, wd->context());
  // The edge, face and vertex data objects passed to the shell keep pointers and do not copy, so
  // these vectors have to stay alive and unchanged in size until the shell has been drawn.
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faces;
  std::vector<OdGeVector3d> normals;
  std::vector<OdUInt8> visibility;
  std::vector<OdCmEntityColor> colors;
  OdGiEdgeData edges;
  OdGiFaceData faceData;
  // The level the element draws on (as the drawing maps it) resolves its
  // faces' by-level colours.
  OdDgElementPtr levelHeld;
  // Has its own try block, apart from the one below, so that a bad level costs only the by-level
  // colours and not the whole drawing.
  try
  {
    const OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&wd->subEntityTraits());
    levelHeld = drawingLevel(aux.get());
  }
  catch (const OdError&)
  {
    // A level that does not open resolves nothing by level.
  }
  const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(levelHeld.get());
  try
  {
    getCachedVertices(vertices);
    getCachedFaceList(faces);
    getCachedVertexNormals(normals);
    record<EMeshHeader_FaceLoops>().getEdgeAndFaceData(edges, faceData, visibility, colors, wd, level, this);
  }
  catch (const OdError&)
  {
    // Tables that do not describe a mesh draw nothing; the element stays
    // as stored.
    return true;
  }
  // The list holds a vertex count followed by that many indices. The smallest face, a triangle,
  // needs 4 entries, so 3 or fewer cannot describe any.
  if (faces.size() <= 3)
    return true;
  OdCmEntityColor printColor;
  if (OdGiContextForDgDatabaseToPlotStyleSupport::cachedPlotStyleColor(*this, wd->context(), printColor))
  {
    // The print style colours the whole mesh: its faces keep no colour of
    // their own.
    colors.clear();
  }
  OdGiVertexData vertexData;
  if (!normals.empty())
    vertexData.setNormals(normals.data());
  // A material that asks for a mapper lays its texture over the mesh's
  // box along the world axes.
  OdGiSubEntityTraits& meshTraits = wd->subEntityTraits();
  // Lives to the end of the function, so the mapper lent below is still in force when the shell is
  // drawn.
  OdDgMapperScope mapperScope(meshTraits);
  OdGeExtents3d box;
  OdGePoint3d centre;
  // The texture is centred on the middle of the box: corners (0, 0, 0) and (4, 2, 0) give (2, 1,
  // 0). Without a valid box the centre stays at the origin.
  if (getGeomExtents(box) == eOk && box.isValidExtents())
    centre = box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5;
  // The lent mapper places the texture: the shell's vertices carry their
  // normals only.
  odDgLendMaterialMapper(*this, *wd, odDgModelToWorldScale(wd->geometry(), true),
                         OdDgMaterialMapperPlacement{centre, centre, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                                                     OdGeVector3d::kZAxis},
                         mapperScope);
  wd->subEntityTraits().setLineType(nullptr);
  // Each optional block is passed only when its own vector has entries. That is how clearing the
  // colours for a print style takes effect: faceData is still filled but is replaced by null.
  wd->geometry().shell(static_cast<OdInt32>(vertices.size()), vertices.data(), static_cast<OdInt32>(faces.size()),
                       faces.data(), visibility.empty() ? nullptr : &edges, colors.empty() ? nullptr : &faceData,
                       normals.empty() ? nullptr : &vertexData);
  return true;
}

// Every explode hands each shape over as it is made: a face that fails
// (a vertex past the points) leaves the shapes before it with the caller.
OdResult OdDgMeshFaceLoops::subExplode(OdDgObjectArray& pieces) const
{
  // Each face with at least three vertices becomes one closed shape; smaller ones are passed over
  // without an error.
  const OdUInt32 faces = getFacesCount();
  std::vector<VertexData> face;
  for (OdUInt32 i = 0; i < faces; ++i)
  {
    getFace(i, face);
    if (face.size() <= 2)
      continue;
    std::vector<OdGePoint3d> vertices;
    // A negative index turns into a very large one in the cast, -1 into 4294967295, and so ends up
    // as a point past the end.
    for (const VertexData& v : face)
      vertices.push_back(getPoint(static_cast<OdUInt32>(v.pointIndex)));
    // The ring is closed only if its ends are more than 1e-10 apart. A face of 3 distinct points
    // gives 4 vertices, while one that already repeats its first point is left as it is.
    if (vertices.front().distanceTo(vertices.back()) > 1e-10)
      vertices.push_back(vertices.front());
    pieces.push_back(newShape(vertices));
  }
  return eOk;
}

// ---------------------------------------------------------------------------
// Point cloud

OdDgMeshPointCloud::OdDgMeshPointCloud()
{
  initNewRecord(105, 2, true);
  initMesh(new EMeshHeader_PointCloud());
}

OdUInt32 OdDgMeshPointCloud::getPointsCount() const { return record<EMeshHeader_PointCloud>().getPointsCount(); }
void OdDgMeshPointCloud::setPointsCount(OdUInt32 count) { recordW<EMeshHeader_PointCloud>().setPointsCount(count); }
void OdDgMeshPointCloud::deletePoint(OdUInt32 index) { recordW<EMeshHeader_PointCloud>().deletePoint(index); }
void OdDgMeshPointCloud::clearPoints() { recordW<EMeshHeader_PointCloud>().clearPoints(); }
OdUInt32 OdDgMeshPointCloud::addPoint(const OdGePoint3d& point) { return recordW<EMeshHeader_PointCloud>().addPoint(point); }
OdGePoint3d OdDgMeshPointCloud::getPoint(OdUInt32 index) const { return record<EMeshHeader_PointCloud>().getPoint(index); }
void OdDgMeshPointCloud::setPoint(OdUInt32 index, const OdGePoint3d& point)
{
  recordW<EMeshHeader_PointCloud>().setPoint(index, point);
}

// The per-view box is left default-constructed whatever the points are, in line with
// subWorldDraw(), which draws nothing. subGetGeomExtents() still reports the box of the points.
OdResult OdDgMeshPointCloud::subGetGeomExtentsForView(const OdDgElementId&, OdGeExtents3d& extents) const
{
  extents = OdGeExtents3d();
  return eOk;
}

bool OdDgMeshPointCloud::subWorldDraw(OdGiWorldDraw*) const { return true; }

// ---------------------------------------------------------------------------
// Triangle and quad lists

namespace
{
// Draws one triangle or quad as a polygon with its first corner repeated at the end, so 3 corners
// give 4 points and 4 give 5.
template <class Item> void drawItem(OdGiWorldDraw* wd, const Item& item)
{
  std::vector<OdGePoint3d> pts(item.begin(), item.end());
  pts.push_back(item[0]);
  wd->geometry().polygon(static_cast<OdInt32>(pts.size()), pts.data());
}

// Polygons are filled for shading and rendering; in other drawing modes the fill type of the
// traits stays as the caller set it.
bool fillsForRegen(OdGiWorldDraw* wd)
{
  const OdGiRegenType t = wd->regenType();
  return t == kOdGiHideOrShadeCommand || t == kOdGiRenderCommand;
}
} // namespace

OdDgMeshTriangleList::OdDgMeshTriangleList()
{
  initNewRecord(105, 3, true);
  initMesh(new EMeshHeader_TriangleList());
}

OdUInt32 OdDgMeshTriangleList::getTrianglesCount() const { return record<EMeshHeader_TriangleList>().getTrianglesCount(); }
void OdDgMeshTriangleList::setTrianglesCount(OdUInt32 count) { recordW<EMeshHeader_TriangleList>().setTrianglesCount(count); }
void OdDgMeshTriangleList::deleteTriangle(OdUInt32 index) { recordW<EMeshHeader_TriangleList>().deleteTriangle(index); }
void OdDgMeshTriangleList::clearTriangles() { recordW<EMeshHeader_TriangleList>().clearTriangles(); }
OdUInt32 OdDgMeshTriangleList::addTriangle(const Triangle& t) { return recordW<EMeshHeader_TriangleList>().addTriangle(t); }
void OdDgMeshTriangleList::getTriangle(OdUInt32 index, Triangle& t) const
{
  t = record<EMeshHeader_TriangleList>().getTriangle(index);
}
void OdDgMeshTriangleList::setTriangle(OdUInt32 index, const Triangle& t)
{
  recordW<EMeshHeader_TriangleList>().setTriangle(index, t);
}

bool OdDgMeshTriangleList::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  // Stands before the print style's overrides, so the fill type it saves is the one in force
  // before them, and it is put back last.
  FillTypeScope fill(wd->subEntityTraits(), fillsForRegen(wd));
  // A print style's overrides hold for everything the mesh draws.
  const OdDgContextSymbologyFix printing(&wd->subEntityTraits(), true, wd->context());
  const OdUInt32 n = getTrianglesCount();
  Triangle t;
  for (OdUInt32 i = 0; i < n; ++i)
  {
    getTriangle(i, t);
    drawItem(wd, t);
  }
  return true;
}

// One closed shape per triangle, with the first corner repeated because newShape() does not close
// the ring.
OdResult OdDgMeshTriangleList::subExplode(OdDgObjectArray& pieces) const
{
  const OdUInt32 n = getTrianglesCount();
  Triangle t;
  for (OdUInt32 i = 0; i < n; ++i)
  {
    getTriangle(i, t);
    pieces.push_back(newShape({t[0], t[1], t[2], t[0]}));
  }
  return eOk;
}

OdDgMeshQuadList::OdDgMeshQuadList()
{
  initNewRecord(105, 4, true);
  initMesh(new EMeshHeader_QuadList());
}

OdUInt32 OdDgMeshQuadList::getQuadsCount() const { return record<EMeshHeader_QuadList>().getQuadsCount(); }
void OdDgMeshQuadList::setQuadsCount(OdUInt32 count) { recordW<EMeshHeader_QuadList>().setQuadsCount(count); }
void OdDgMeshQuadList::deleteQuad(OdUInt32 index) { recordW<EMeshHeader_QuadList>().deleteQuad(index); }
void OdDgMeshQuadList::clearQuads() { recordW<EMeshHeader_QuadList>().clearQuads(); }
OdUInt32 OdDgMeshQuadList::addQuad(const Quad& q) { return recordW<EMeshHeader_QuadList>().addQuad(q); }
void OdDgMeshQuadList::getQuad(OdUInt32 index, Quad& q) const { q = record<EMeshHeader_QuadList>().getQuad(index); }
void OdDgMeshQuadList::setQuad(OdUInt32 index, const Quad& q) { recordW<EMeshHeader_QuadList>().setQuad(index, q); }

bool OdDgMeshQuadList::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  // As for triangles, the scope has to precede the print style's overrides to save the caller's
  // own fill type.
  FillTypeScope fill(wd->subEntityTraits(), fillsForRegen(wd));
  // A print style's overrides hold for everything the mesh draws.
  const OdDgContextSymbologyFix printing(&wd->subEntityTraits(), true, wd->context());
  const OdUInt32 n = getQuadsCount();
  Quad q;
  for (OdUInt32 i = 0; i < n; ++i)
  {
    getQuad(i, q);
    drawItem(wd, q);
  }
  return true;
}

OdResult OdDgMeshQuadList::subExplode(OdDgObjectArray& pieces) const
{
  const OdUInt32 n = getQuadsCount();
  Quad q;
  for (OdUInt32 i = 0; i < n; ++i)
  {
    getQuad(i, q);
    pieces.push_back(newShape({q[0], q[1], q[2], q[3], q[0]}));
  }
  return eOk;
}

// ---------------------------------------------------------------------------
// Grids

OdUInt32 OdDgMeshGrid::getRowsCount() const { return record<EMeshHeader_Grid>().getRowsCount(); }
void OdDgMeshGrid::setRowsCount(OdUInt32 count) { recordW<EMeshHeader_Grid>().setRowsCount(count); }
OdUInt32 OdDgMeshGrid::addRow() { return recordW<EMeshHeader_Grid>().addRow(); }
void OdDgMeshGrid::deleteRow(OdUInt32 index) { recordW<EMeshHeader_Grid>().deleteRow(index); }
OdUInt32 OdDgMeshGrid::getColumnsCount() const { return record<EMeshHeader_Grid>().getColumnsCount(); }
void OdDgMeshGrid::setColumnsCount(OdUInt32 count) { recordW<EMeshHeader_Grid>().setColumnsCount(count); }
OdUInt32 OdDgMeshGrid::addColumn() { return recordW<EMeshHeader_Grid>().addColumn(); }
void OdDgMeshGrid::deleteColumn(OdUInt32 column) { recordW<EMeshHeader_Grid>().deleteColumn(column); }
void OdDgMeshGrid::setGridSize(OdUInt32 rows, OdUInt32 columns)
{
  // Whether a new size counts as a graphics change depends on the kind of grid: the quad grid's
  // constructor turns this flag off.
  recordW<EMeshHeader_Grid>(m_sizeMarksGraphics).setGridSize(rows, columns);
}
void OdDgMeshGrid::clear() { recordW<EMeshHeader_Grid>().clear(); }
OdGePoint3d OdDgMeshGrid::getPoint(OdUInt32 row, OdUInt32 column) const
{
  return record<EMeshHeader_Grid>().getPoint(row, column);
}
void OdDgMeshGrid::setPoint(OdUInt32 row, OdUInt32 column, const OdGePoint3d& point)
{
  recordW<EMeshHeader_Grid>().setPoint(row, column, point);
}

// Lists the points column by column, so point (r, c) lands at index c * rows + r. With 3 rows, row
// 1 of column 2 is at 2 * 3 + 1 = 7. explodeCells() and both grid drawings rely on this order.
std::vector<OdGePoint3d> OdDgMeshGrid::columnMajorVertices() const
{
  const OdUInt32 rows = getRowsCount(), columns = getColumnsCount();
  std::vector<OdGePoint3d> v;
  // The product is formed in std::size_t, as two large 32-bit counts could wrap around.
  v.reserve(static_cast<std::size_t>(rows) * columns);
  for (OdUInt32 c = 0; c < columns; ++c)
    for (OdUInt32 r = 0; r < rows; ++r)
      v.push_back(getPoint(r, c));
  return v;
}

// Makes one quad or two triangles per cell. An empty grid is refused, but a single row or column
// has points and no cells, so it returns eOk without adding pieces.
OdResult OdDgMeshGrid::explodeCells(OdDgObjectArray& pieces, bool triangles) const
{
  const OdUInt32 rows = getRowsCount(), columns = getColumnsCount();
  if (!rows || !columns)
    return eCannotExplodeEntity;
  const std::vector<OdGePoint3d> v = columnMajorVertices();
  // Written as c + 1 < columns so that the last column starts no cell, since each cell also needs
  // the column after it. Rows work the same way.
  for (OdUInt32 c = 0; c + 1 < columns; ++c)
    for (OdUInt32 r = 0; r + 1 < rows; ++r)
    {
      // a is the cell's first corner and b the same row in the next column. With 3 rows, c = 0 and
      // r = 1 give a = 1 and b = 4, so the cell runs through points 1, 4, 5 and 2.
      const std::size_t a = static_cast<std::size_t>(c) * rows + r, b = a + rows;
      if (triangles)
      {
        // Both triangles share the diagonal from a to b + 1 and run in the same direction, as do
        // those of the drawn shell.
        pieces.push_back(newShape({v[a], v[b], v[b + 1], v[a]}));
        pieces.push_back(newShape({v[a], v[b + 1], v[a + 1], v[a]}));
      }
      else
        pieces.push_back(newShape({v[a], v[b], v[b + 1], v[a + 1], v[a]}));
    }
  return eOk;
}

OdDgMeshTriangleGrid::OdDgMeshTriangleGrid()
{
  initNewRecord(105, 5, true);
  // One record class serves both grid kinds, so the style is passed in, 5 here and 6 for the quad
  // grid.
  initMesh(new EMeshHeader_Grid(5));
}

bool OdDgMeshTriangleGrid::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  // A print style's overrides hold for everything the mesh draws.
  const OdDgContextSymbologyFix printing(&wd->subEntityTraits(), true, wd->context());
  const OdUInt32 rows = getRowsCount(), columns = getColumnsCount();
  if (!rows || !columns)
    return true;
  std::vector<OdGePoint3d> v;
  // Points that cannot be read make the grid draw nothing, and the drawing as a whole goes on.
  try
  {
    v = columnMajorVertices();
  }
  catch (const OdError&)
  {
    return true;
  }
  std::vector<OdInt32> faces;
  // Each cell adds 8 entries, two faces with a leading count of 3. A grid of 2 rows and 2 columns
  // gives 3, 0, 2, 3, 3, 0, 3, 1.
  for (OdUInt32 c = 0; c + 1 < columns; ++c)
    for (OdUInt32 r = 0; r + 1 < rows; ++r)
    {
      const OdInt32 a = static_cast<OdInt32>(c * rows + r), b = a + static_cast<OdInt32>(rows);
      faces.insert(faces.end(), {3, a, b, b + 1, 3, a, b + 1, a + 1});
    }
  // A grid with a single row or column has no faces; the shell then gets a zero length and a null
  // list.
  wd->geometry().shell(static_cast<OdInt32>(v.size()), v.data(), static_cast<OdInt32>(faces.size()),
                       faces.empty() ? nullptr : faces.data());
  return true;
}

OdResult OdDgMeshTriangleGrid::subExplode(OdDgObjectArray& pieces) const { return explodeCells(pieces, true); }

OdDgMeshQuadGrid::OdDgMeshQuadGrid()
{
  initNewRecord(105, 6, true);
  initMesh(new EMeshHeader_Grid(6));
  m_sizeMarksGraphics = false;
}

// Hands the grid over as a mesh instead of a face list, so no indices are built; the order of the
// vertices alone defines the cells.
bool OdDgMeshQuadGrid::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  // A print style's overrides hold for everything the mesh draws.
  const OdDgContextSymbologyFix printing(&wd->subEntityTraits(), true, wd->context());
  const OdUInt32 rows = getRowsCount(), columns = getColumnsCount();
  if (!rows || !columns)
    return true;
  std::vector<OdGePoint3d> v;
  try
  {
    v = columnMajorVertices();
  }
  catch (const OdError&)
  {
    return true;
  }
  // Each column of the grid is one row of the drawn mesh.
  wd->geometry().mesh(static_cast<OdInt32>(columns), static_cast<OdInt32>(rows), v.data());
  return true;
}

OdResult OdDgMeshQuadGrid::subExplode(OdDgObjectArray& pieces) const { return explodeCells(pieces, false); }

// Carries the colour table's indices over when the element is cloned into another database.
// Without an origin database, or when the faces do not use colour indices, it returns false before
// asking for write access.
bool OdDgMeshFaceLoops::translateReferences(OdDgIdMapping& mapping)
{
  // The arrays are loaded from the tables when they are not yet.
  if (!mapping.originDatabase() || !getUseColorIndices())
    return false;
  EMeshHeader_FaceLoops& r = recordW<EMeshHeader_FaceLoops>(false);
  // The sign test has to come before the cast: an entry of -1 would otherwise be looked up as
  // colour 4294967295.
  return r.remapColorTable([&](OdInt32 entry) {
    // Negative entries name no colour of a table.
    return entry < 0 ? entry : static_cast<OdInt32>(OdDgDatabase::remapColorIndex(static_cast<OdUInt32>(entry), &mapping));
  });
}
