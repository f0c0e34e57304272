/*
 * Answers the output devices' questions about a drawing by opening its tables and model space and
 * copying the values into plain structures, so no database object leaves these methods. Each query
 * first checks that there is a drawing. The queries that open records also catch database errors:
 * the single lookups then answer false, and the lists return what they had gathered so far.
 */
#include "DeviceDatabaseAdapter.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"

namespace
{
DevicePoint3 point(const OdGePoint3d& p)
{
  DevicePoint3 d;
  d.x = p.x;
  d.y = p.y;
  d.z = p.z;
  return d;
}
} // namespace

bool DeviceDatabaseAdapter::FindLayer(const OdString& name, DeviceLayerState& state) const
{
  if (m_db.isNull())
    return false;
  try
  {
    // openObject gives a null pointer for an id it cannot open, where safeOpenObject would throw,
    // so each cast result is tested before use.
    OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(m_db->getLayerTableId().openObject().get());
    // Asked before getAt, so an unknown name is an ordinary false. The state is written only once
    // the record is open; on false the caller's values stay as they were.
    if (layers.isNull() || !layers->has(name))
      return false;
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(layers->getAt(name).openObject().get());
    if (layer.isNull())
      return false;
    state.off = layer->isOff();
    state.frozen = layer->isFrozen();
    state.plottable = layer->isPlottable();
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}

bool DeviceDatabaseAdapter::ContinuousLineTypeName(OdString& name) const
{
  if (m_db.isNull())
    return false;
  try
  {
    OdDbSymbolTableRecordPtr record =
        OdDbSymbolTableRecord::cast(m_db->getLinetypeContinuousId().openObject().get());
    if (record.isNull())
      return false;
    name = record->getName();
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}

DevicePoint3 DeviceDatabaseAdapter::UcsOrigin() const
{
  // Without a drawing the answer is a default-constructed point, so a caller cannot tell this case
  // from a real origin of the same value.
  return m_db.isNull() ? DevicePoint3() : point(m_db->getUCSORG());
}

std::vector<DeviceTextStyle> DeviceDatabaseAdapter::TextStyles() const
{
  std::vector<DeviceTextStyle> out;
  if (m_db.isNull())
    return out;
  try
  {
    OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(m_db->getTextStyleTableId().openObject().get());
    if (styles.isNull())
      return out;
    for (OdDbSymbolTableIteratorPtr it = styles->newIterator(true, false); !it->done(); it->step(true, false))
    {
      // The second argument lets erased records open too; they stay in the list and carry the
      // erased flag, so the caller decides whether to use them.
      OdDbTextStyleTableRecordPtr style =
          OdDbTextStyleTableRecord::cast(it->getRecordId().openObject(OdDb::kForRead, true).get());
      if (style.isNull())
        continue;
      DeviceTextStyle d;
      d.name = style->getName();
      d.fontFile = style->fileName();
      d.erased = style->isErased();
      out.push_back(d);
    }
  }
  catch (const OdError&)
  {
  }
  return out;
}

std::vector<DeviceEntity> DeviceDatabaseAdapter::ModelSpaceEntities() const
{
  std::vector<DeviceEntity> out;
  if (m_db.isNull())
    return out;
  try
  {
    OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(m_db->getModelSpaceId().openObject().get());
    if (model.isNull())
      return out;
    for (OdDbObjectIteratorPtr it = model->newIterator(true, false); !it->done(); it->step(false, false))
    {
      OdDbEntityPtr entity;
      // An entity that fails to open costs only itself. Without this inner handler the outer one
      // would end the list at that point.
      try
      {
        entity = it->entity(OdDb::kForRead, true);
      }
      catch (const OdError&)
      {
        continue;
      }
      if (entity.isNull())
        continue;
      DeviceEntity d;
      d.erased = entity->isErased();
      OdGeExtents3d box;
      // An entity without usable extents is still listed, just without minimum and maximum.
      if (entity->getGeomExtents(box) == eOk && box.isValidExtents())
      {
        d.hasExtents = true;
        d.minimum = point(box.minPoint());
        d.maximum = point(box.maxPoint());
      }
      // The classes are compared exactly, so an entity of a derived class matches none of the
      // branches and is listed with the kind it was constructed with.
      const OdRxClass* cls = entity->isA();
      if (cls == OdDbMText::desc())
      {
        d.kind = DeviceEntityKind::MText;
        d.contents = OdDbMText::cast(entity)->contents();
        if (d.hasExtents)
        {
          // The four corners run round the box from the minimum: for (1, 2) to (5, 4) they are (1,
          // 2), (5, 2), (5, 4), (1, 4). The box is parallel to the axes even when the text is
          // turned, and the two added corners take their z from the minimum.
          const DevicePoint3 a = d.minimum, b = d.maximum;
          DevicePoint3 c2 = a, c4 = a;
          c2.x = b.x;
          c4.y = b.y;
          d.boundingPoints = {a, c2, b, c4};
        }
      }
      else if (cls == OdDbCircle::desc())
      {
        d.kind = DeviceEntityKind::Circle;
        OdDbCirclePtr c = OdDbCircle::cast(entity);
        d.centre = point(c->center());
        d.radius = c->radius();
      }
      else if (cls == OdDbBlockReference::desc())
        d.kind = DeviceEntityKind::BlockReference;
      else if (cls == OdDbPolyline::desc())
      {
        d.kind = DeviceEntityKind::Polyline;
        OdDbPolylinePtr p = OdDbPolyline::cast(entity);
        // Only the vertex points are copied; a bulge between two vertices is not, so an arc
        // segment shows just its ends.
        for (unsigned i = 0; i < p->numVerts(); ++i)
        {
          OdGePoint3d v;
          p->getPointAt(i, v);
          d.vertices.push_back(point(v));
        }
        d.closed = p->isClosed();
      }
      else if (cls == OdDb2dPolyline::desc() || cls == OdDb3dPolyline::desc())
      {
        d.kind = cls == OdDb2dPolyline::desc() ? DeviceEntityKind::Polyline2d : DeviceEntityKind::Polyline3d;
        OdDbPolylineBasePtr p = OdDbPolylineBase::cast(entity);
        const OdDbObjectIdArray ids = p->vertexIds();
        for (unsigned i = 0; i < ids.length(); ++i)
        {
          // A vertex that does not open is left out, which makes its two neighbours adjacent in
          // the list.
          OdDbVertexPtr v = OdDbVertex::cast(ids[i].openObject().get());
          if (!v.isNull())
            d.vertices.push_back(point(v->position()));
        }
        d.closed = p->isClosed();
      }
      out.push_back(std::move(d));
    }
  }
  catch (const OdError&)
  {
  }
  return out;
}
