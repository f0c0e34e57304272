// The generic conversion of elements of the V8 test drawings: each becomes
// entities on the layer its level became, with the element's colour,
// linetype and weight. Skipped without the test data.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "DgnImport.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdRxObjectImpl.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"

using namespace TD_DGN_IMPORT;

namespace
{
// The result has to be spelled exactly as v8TestFiles spells it, since exists compares whole
// strings.
std::string pathOf(const char* name)
{
  return std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + name;
}

bool exists(const std::string& path)
{
  for (const std::string& file : dgntest::v8TestFiles())
    if (file == path)
      return true;
  return false;
}

// The file and type pick the element, kind only labels a failure, and standIns chooses the way the
// element is converted.
struct RealCase
{
  const char* file;
  OdInt32 type;
  const char* kind;
  // Lines and curves are drawn through stand-ins of the geometry
  // builders: what is looked at here is the element's symbology on the
  // entities, which the vectorizer's common last step gives every kind.
  bool standIns;
};

const RealCase kRealCases[] = {
  {"ref4.dgn", 4, "line string", true},
  {"ref4.dgn", 16, "arc", true},
  {"Reference.dgn", 17, "text", false},
};

// Every polyline, arc and tessellated piece becomes a line between its
// ends, added as the conversions add theirs.
class GeometryStandIns : public OdTGDrawObjectForExplode
{
public:
  // Only the two ends of the points are kept. That is enough here, because the test reads layer,
  // colour, linetype and weight and never the shape.
  void polyline(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    addLine(n, pts, true);
  }
  void polylineOut(OdInt32 n, const OdGePoint3d* pts) override { addLine(n, pts, false); }
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d&, double sweep, OdGiArcType, const OdGeVector3d*) override
  {
    // The start vector is ignored and the arc always begins at angle 0. The absolute value keeps
    // the end angle from going negative for a clockwise sweep.
    OdDbArcPtr arc = OdDbArc::createObject();
    arc->setCenter(center);
    arc->setRadius(radius);
    arc->setNormal(normal);
    arc->setStartAngle(0.0);
    arc->setEndAngle(std::fabs(sweep));
    addEntity(arc.get(), false);
  }
  using OdTGDrawObjectForExplode::circularArcProc;

private:
  void addLine(OdInt32 n, const OdGePoint3d* pts, bool model)
  {
    // A line needs two ends, so shorter input adds no entity.
    if (n < 2)
      return;
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(pts[0]);
    line->setEndPoint(pts[n - 1]);
    addEntity(line.get(), model);
  }
};

// The drawing colour the element's colour index stands for, read from the
// file's palette and the import's colour map as the test sees them.
OdCmEntityColor expectedColor(const OdDgDatabase* db, OdUInt32 index)
{
  // Red sits in the lowest byte: 0x204080 is red 0x80, green 0x40 and blue 0x20.
  const OdUInt32 rgb = OdDgColorTable::lookupRGB(db, index);
  DgnColorMapEntry entry;
  // An index up to 255 with an exact entry in the map is expected as a drawing colour index. An
  // inexact or missing entry falls through to the true colour from the palette.
  if (index <= 255 && lookupColorIndex(index, entry) && !entry.inexact)
  {
    OdCmEntityColor c;
    c.setColorIndex(entry.aci);
    return c;
  }
  return OdCmEntityColor(OdUInt8(rgb & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8((rgb >> 16) & 0xFF));
}
} // namespace

TEST(ExplodeRealFiles, ElementsBecomeEntitiesWithTheirSymbology)
{
  // With no test data the test is skipped, but once some is found, a missing file of the table is
  // a failure.
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  // Declared before the services and databases, so that it is destroyed after them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  for (const RealCase& c : kRealCases)
  {
    SCOPED_TRACE(std::string(c.file) + ": " + c.kind);
    const std::string path = pathOf(c.file);
    ASSERT_TRUE(exists(path));
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));

    DgnImporter importer;
    // The context is opened before the colour map is set and the layers are registered, and each
    // case has its own.
    DgnImportContextScope context(&importer, false);
    setColorIndexMapFromDatabase(db.get());
    OdDbDatabasePtr drawing = OdDbDatabase::createObject();
    // Layers for the levels, as the level import makes them; the line
    // codes as the line-style import makes them.
    OdDgElementIdMap<OdDbObjectId> layers;
    OdDgElementPtr found;
    // One walk does two jobs: it makes a layer for each level and keeps the first element that
    // fits the case. It goes on after the element is found, because levels may still follow.
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      if (const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(e.get()))
      {
        OdDbSymbolTablePtr table = drawing->getLayerTableId().safeOpenObject(OdDb::kForWrite);
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        // The handle keeps the layer names apart when two levels have the same entry number.
        layer->setName(OdString().format(L"level %u %u", level->getEntryId(), unsigned(level->elementId().getHandle())));
        OdDgnImportPathData record;
        record.objectIds.push_back(table->add(layer.get()));
        // The link from level to layer is recorded twice: registered for the import, and in layers
        // for the comparison at the end.
        registerCreatedObjects(level->elementId(), record);
        layers[level->elementId()] = record.objectIds[0];
        return;
      }
      if (found.isNull() && e->getElementType() == c.type && dynamic_cast<OdDgGraphicsElement*>(e.get()))
      {
        OdDgElementPtr owner = e->ownerId().openObject();
        // Only an element owned directly by a model is taken, so the parts of a complex element
        // are passed over.
        if (dynamic_cast<OdDgModel*>(owner.get()))
          found = e;
      }
    });
    ASSERT_FALSE(found.isNull());
    // Style numbers 1 to 7 are looked up below under the names DGN1 to DGN7, so these have to
    // exist before the conversion.
    for (OdUInt32 code = 1; code <= 7; ++code)
    {
      OdDbSymbolTablePtr table = drawing->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
      OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
      linetype->setName(OdString().format(L"DGN%u", code));
      table->add(linetype.get());
    }

    const OdDgGraphicsElement* element = static_cast<const OdDgGraphicsElement*>(found.get());
    OdDbBlockTableRecordPtr owner = drawing->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    if (c.standIns)
    {
      OdStaticRxObject<GeometryStandIns> explode;
      OdRxObjectPtrArray out;
      ASSERT_EQ(explode.explodeElement(static_cast<OdDgGraphicsElement*>(found.get()), db.get(), drawing.get(), out),
                eOk);
      for (const OdRxObjectPtr& entity : out)
        owner->appendOdDbEntity(static_cast<OdDbEntity*>(entity.get()));
    }
    else
      baseElementImporter()->convertElement(found.get(), owner.get());

    int entities = 0;
    for (OdDbObjectIteratorPtr it = owner->newIterator(); !it->done(); it->step())
    {
      ++entities;
      OdDbEntityPtr entity = it->objectId().safeOpenObject();
      // The layer has to be known before it is looked up, or the comparison would be made against
      // an entry that no level gave.
      ASSERT_TRUE(layers.count(element->getLevelId()));
      EXPECT_EQ(entity->layerId(), layers[element->getLevelId()]);
      // The cast turns a negative index into a very large number, which the test for 255 then
      // leaves out.
      const OdUInt32 color = OdUInt32(element->getColorIndex());
      if (color <= 255)
        EXPECT_EQ(entity->entityColor().color(), expectedColor(db.get(), color).color());
      // Style 0 has to give the continuous linetype and 1 to 7 the records made above; higher
      // numbers are not compared.
      const OdUInt32 style = OdUInt32(element->getLineStyleEntryId());
      if (style == 0)
        EXPECT_EQ(entity->linetypeId(), drawing->getLinetypeContinuousId());
      else if (style <= 7)
      {
        OdDbSymbolTablePtr table = drawing->getLinetypeTableId().safeOpenObject();
        EXPECT_EQ(entity->linetypeId(), table->getAt(OdString().format(L"DGN%u", style)));
      }
      // A negative weight has no expected value here and is not compared.
      if (element->getLineWeight() >= 0)
        EXPECT_EQ(int(entity->lineWeight()), convertLineWeight(element->getLineWeight()));
    }
    // The loop above would pass on an empty block, so the count makes sure something was
    // converted.
    EXPECT_GT(entities, 0);
  }
}
