// A shared cell definition or reference record from untrusted bytes: its
// fields, its boundary clip, its lookup in a database whose definitions
// contain themselves, drawing, extents, explode and transform.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../dgn_common/DgRecordingDraw.h"
#include "DgDatabase.h"
#include "DgElementIterator.h"
#include "DgElement.h"
#include "DgHostAppServices.h"
#include "DgModule.h"
#include "DgSharedCellBoundaryClip.h"
#include "DgTables.h"
#include "OdError.h"
#include "DgLinearElements.h"
#include "DgSharedCellElements.h"

namespace
{
// A database with definition "F" holding a line and a reference to "F".
OdDgDatabasePtr cyclicDatabase(OdDgHostAppServices* services)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
  db->addElement(def.get(), 0);
  def->setName("F");
  db->getSharedCellDefinitionTable()->addDefinition(def.get());
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setEndPoint(OdGePoint3d(1, 1, 0));
  def->add(line.get());
  OdDgSharedCellReferencePtr ref = OdDgSharedCellReference::createObject();
  def->add(ref.get());
  ref->setDefinitionName("F");
  return db;
}

void exercise(OdDgElement& e)
{
  dgntest::RecordingDraw draw;
  e.worldDraw(&draw);
  OdGeExtents3d ext;
  e.getGeomExtents(ext);
  OdDgObjectArray pieces;
  e.explode(pieces);
  if (OdDgSharedCellReference* ref = dynamic_cast<OdDgSharedCellReference*>(&e))
  {
    ref->getClassMap();
    ref->findDefinition();
    OdGiClipBoundary b;
    OdGiExtendedClipBoundary x;
    if (ref->getClipBoundary(b, &x, true))
    {
      OdInt64 total = 0;
      for (OdInt32 c : x.m_loopCounts)
        total += c < 0 ? -static_cast<OdInt64>(c) : c;
      if (total > static_cast<OdInt64>(x.m_loopPoints.size()))
        __builtin_trap();
      ref->setClipBoundary(b);
    }
    odDgSharedCellReferenceClipBoundary(ref, b);
    // The other dimension's cell explodes the reference again and converts
    // what comes out; the clone copies the record.
    ref->convertTo2d();
    ref->convertTo3d();
    ref->clone();
    OdGeExtents3d inView;
    ref->getGeomExtentsForView(OdDgElementId(), inView);
  }
  if (OdDgSharedCellDefinition* def = dynamic_cast<OdDgSharedCellDefinition*>(&e))
  {
    def->getName();
    def->isAnnotative();
    def->getOrigin();
    OdDgElementIteratorPtr it = def->createIterator();
    OdDgSharedCellDefinition::rescaleBRepCells(it.get(), 2.0);
    def->changeDisplayOrder(def->childIds(), OdDgElementId(), 3);
  }
  e.transformBy(OdGeMatrix3d::rotation(0.5, OdGeVector3d::kZAxis));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static OdDgModuleScope module;
  static OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  if (size < 2)
    return 0;
  const bool definition = (data[0] & 1) != 0;
  const bool inDatabase = (data[0] & 2) != 0;
  OdDgByteArray record(data + 1, data + size);
  if (record.size() >= 6)
  {
    // The type the input is about; the rest stays as given.
    record[4] = definition ? 34 : 35;
    record[5] = 0;
  }
  try
  {
    OdDgElementPtr e = odDgCreateElementFromRecord(record);
    if (e.isNull())
      return 0;
    OdDgDatabasePtr db;
    if (inDatabase)
    {
      db = cyclicDatabase(services.get());
      db->addElement(e.get(), 0, db->modelAt(0)->elementId());
      if (OdDgSharedCellReference* ref = dynamic_cast<OdDgSharedCellReference*>(e.get()))
        ref->setDefinitionName("F");
    }
    exercise(*e);
    OdDgByteArray out;
    e->writeRecord(out);
  }
  catch (const OdError&)
  {
  }
  services->clearWarnings();
  return 0;
}
