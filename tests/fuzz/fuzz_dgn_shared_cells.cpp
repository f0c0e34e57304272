// A shared cell definition or reference record from untrusted bytes: its
// fields, its boundary clip, its lookup in a database whose definitions
// contain themselves or name the next many times over, drawing, extents,
// explode and transform.
//
// Seeds: the shared cell definitions and references of the sample
// drawings, each on the roads of its kind, which the program writes itself
// when started with VT_FUZZ_EXTRACT_SEEDS naming a folder and the drawings
// as arguments.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "FuzzSeedFolder.h"
#include "database/DgDatabase.h"
#include "storage/DgElementIterator.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "cells/DgSharedCellBoundaryClip.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "geometry/DgLinearElements.h"
#include "cells/DgSharedCellElements.h"
#include "cells/DgSharedCellWalk.h"

namespace
{
OdDgSharedCellDefinitionPtr addDefinition(OdDgDatabase& db, const OdString& name)
{
  OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
  db.addElement(def.get(), 0);
  def->setName(name);
  db.getSharedCellDefinitionTable()->add(def.get());
  return def;
}

void addReference(OdDgSharedCellDefinition& owner, const OdString& name)
{
  OdDgSharedCellReferencePtr ref = OdDgSharedCellReference::createObject();
  owner.add(ref.get());
  ref->setDefinitionName(name);
}

// A database with definition "F" holding a line and a reference to "F";
// with `fanOut`, also two references to "G0", each "Gi" two to the next,
// so that F holds 2^40 lines and only the expansion budget ends its walks.
OdDgDatabasePtr cyclicDatabase(OdDgHostAppServices* services, bool fanOut)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgSharedCellDefinitionPtr def = addDefinition(*db, "F");
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setEndPoint(OdGePoint3d(1, 1, 0));
  def->add(line.get());
  addReference(*def, "F");
  if (!fanOut)
    return db;
  const int levels = 40;
  OdDgSharedCellDefinition* owner = def.get();
  OdDgSharedCellDefinitionPtr keep;
  // Made from the top down: each definition is empty while the one above
  // it takes its references.
  for (int level = 0; level <= levels; ++level)
  {
    const OdString name = OdString("G") + OdString(std::to_string(level).c_str());
    addReference(*owner, name);
    addReference(*owner, name);
    keep = addDefinition(*db, name);
    owner = keep.get();
  }
  OdSmartPtr<OdDgLine3d> leaf = OdDgLine3d::createObject();
  leaf->setEndPoint(OdGePoint3d(0, 1, 0));
  owner->add(leaf.get());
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

OdDgHostAppServices* hostServices()
{
  static OdDgModuleScope module;
  static OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  return services.get();
}

// Records of this kind past this many in one drawing add nothing new: the
// drawings repeat a few definitions many times over.
constexpr int kRecordsPerKind = 12;

// The walks' budget here: far below what the fanned-out database holds.
constexpr std::size_t kFuzzExpansion = 400;

void extractSeeds(const char* folder, int argc, char** argv)
{
  int made = 0;
  auto put = [&](std::uint8_t road, const OdDgByteArray& record) {
    std::string bytes(1, char(road));
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
    writeFuzzSeed(folder, "seed" + std::to_string(made++), bytes);
  };
  for (int i = 1; i < argc; ++i)
  {
    OdDgDatabasePtr db = hostServices()->createDatabase();
    try
    {
      db->readFile(OdString(argv[i]));
    }
    catch (const OdError&)
    {
      std::fprintf(stderr, "%s could not be read\n", argv[i]);
      continue;
    }
    int definitions = 0, references = 0;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e;
      try
      {
        e = OdDgElementId(&stub).openObject();
      }
      catch (const OdError&)
      {
        return;
      }
      const bool definition = dynamic_cast<OdDgSharedCellDefinition*>(e.get()) != nullptr;
      if (!definition && !dynamic_cast<OdDgSharedCellReference*>(e.get()))
        return;
      int& count = definition ? definitions : references;
      if (count++ >= kRecordsPerKind)
        return;
      OdDgByteArray record;
      e->writeRecord(record);
      // Alone, and in the database whose definitions contain themselves.
      put(definition ? 1 : 0, record);
      put(definition ? 3 : 2, record);
    });
    hostServices()->clearWarnings();
  }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  extractFuzzSeedsWhenAsked(*argc, *argv, extractSeeds);
  // Walks that run out of their budget cost the whole budget in every one
  // of the calls below: a small one keeps those inputs as short as the
  // others and still ends each walk of the fanned-out database early.
  OdDgSharedCellWalk::setMaxExpansion(kFuzzExpansion);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  OdDgHostAppServices* services = hostServices();
  if (size < 2)
    return 0;
  const bool definition = (data[0] & 1) != 0;
  const bool inDatabase = (data[0] & 2) != 0;
  // One input in eight asks for walks that run out of their budget.
  const bool fanOut = (data[0] & 0x1C) == 0x1C;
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
      db = cyclicDatabase(services, fanOut);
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
