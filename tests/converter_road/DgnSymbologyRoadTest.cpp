// The converter's road for the symbology of DGN elements as a written
// drawing keeps it: a DGN file converted to DXF and read back by Debian's
// python3-ezdxf, so that what another program sees is what is judged.
#include "RoadRig.h"

#include "cells/DgSharedCellElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"

namespace
{
using roadtest::Road;

// A DGN file of one 3D model: on the level "Walls" in DGN colour 3, a line
// string whose vertices lie in no plane, and a reference to the shared cell
// "Mark" drawn with a line-style width of 0.5.
void writeDrawing(const std::string& path)
{
  OdDgModuleScope library;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Walls"), 0).get());
  levels->add(level.get());
  OdSmartPtr<OdDgModel> model = OdDgModel::cast(db->getDefaultModelId().openObject().get());

  OdSmartPtr<OdDgLineString3d> string = OdDgLineString3d::createObject();
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(40, 0, 5), OdGePoint3d(40, 30, 0),
                               OdGePoint3d(0, 30, 12)})
    string->addVertex(p);
  model->addElement(string.get());
  string->setLevelEntryId(level->getEntryId());
  string->setColorIndex(3);

  OdDgSharedCellDefinitionPtr definition = OdDgSharedCellDefinition::createObject();
  db->addElement(definition.get(), 0);
  definition->setName(L"Mark");
  db->getSharedCellDefinitionTable(kDgOpenForWrite)->add(definition.get());
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(4, 2, 0));
  definition->add(line.get());
  OdDgSharedCellReferencePtr reference = OdDgSharedCellReference::createObject();
  model->addElement(reference.get());
  reference->setDefinitionName(L"Mark");
  reference->setOrigin(OdGePoint3d(60, 10, 0));
  OdGiDgLinetypeModifiers modifiers;
  modifiers.setWidthFlag(true);
  modifiers.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
  modifiers.setStartWidth(0.5);
  modifiers.setEndWidth(0.5);
  reference->setLineStyleModifiers(modifiers);
  db->writeFile(OdString(path.c_str()));
}

// What ezdxf reads from the drawing, one line per fact; empty when ezdxf
// is missing.
std::string readBack(const std::string& dxf)
{
  if (!roadtest::ezdxfAvailable())
    return std::string();
  const std::string script = dxf + ".py";
  std::ofstream(script) << "import ezdxf, sys\n"
                           "doc = ezdxf.readfile(sys.argv[1])\n"
                           "def props(e):\n"
                           "    return '%s|%d|%s|%s' % (e.dxf.layer, e.dxf.get('color', 256),\n"
                           "                            e.dxf.get('true_color', '-'), e.dxf.get('linetype', 'BYLAYER'))\n"
                           "for e in doc.modelspace():\n"
                           "    if e.dxftype() == 'POLYLINE':\n"
                           "        print('polyline ' + props(e))\n"
                           "        for v in e.vertices:\n"
                           "            print('vertex ' + props(v))\n"
                           "        print('end ' + props(e.seqend))\n"
                           "    elif e.dxftype() == 'INSERT' and e.has_xdata('ACAD_DGNLS'):\n"
                           "        print('insert ' + ' '.join('%d:%s' % (t.code, t.value) for t in e.get_xdata('ACAD_DGNLS')))\n";
  std::string out;
  FILE* p = ::popen(("/usr/bin/python3 '" + script + "' '" + dxf + "' 2>&1").c_str(), "r");
  if (!p)
    return "no python";
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p))
    out += buf;
  ::pclose(p);
  std::remove(script.c_str());
  return out;
}

std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix)
{
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.compare(0, prefix.size(), prefix) == 0)
      found.push_back(line.substr(prefix.size()));
  return found;
}

TEST_F(Road, ADgnElementsSymbologyReachesTheWrittenDrawingWhole)
{
  if (!roadtest::ezdxfAvailable())
    GTEST_SKIP() << "no python3-ezdxf to read the drawing back";
  writeDrawing(path("walls.dgn"));
  const Outcome o = convert(path("walls.dgn"), path("walls.dxf"), 1014);
  ASSERT_EQ(o.read, 0) << o.log;
  ASSERT_EQ(o.convert, 0) << o.log;
  const std::string facts = readBack(path("walls.dxf"));

  // The 3D polyline of the line string lies on the level's layer in the
  // element's colour, and so does each of its vertices and its end.
  const std::vector<std::string> polylines = linesStarting(facts, "polyline ");
  ASSERT_EQ(polylines.size(), 1u) << facts;
  const std::string& whole = polylines[0];
  EXPECT_EQ(whole.compare(0, 6, "Walls|"), 0) << facts;
  EXPECT_EQ(whole.find("Walls|256|"), std::string::npos) << "the polyline keeps no colour: " << facts;
  const std::vector<std::string> vertices = linesStarting(facts, "vertex ");
  EXPECT_EQ(vertices.size(), 4u) << facts;
  for (const std::string& vertex : vertices)
    EXPECT_EQ(vertex, whole) << facts;
  for (const std::string& end : linesStarting(facts, "end "))
    EXPECT_EQ(end, whole) << facts;

  // The block reference of the shared cell carries the reference's own
  // line-style width in its line-style extended data (after the name, which
  // ezdxf leaves out): the flags with the width bit 0x8, then the width.
  const std::vector<std::string> inserts = linesStarting(facts, "insert ");
  ASSERT_EQ(inserts.size(), 1u) << facts;
  std::istringstream groups(inserts[0]);
  std::string flags, width;
  groups >> flags >> width;
  ASSERT_EQ(flags.compare(0, 5, "1071:"), 0) << facts;
  EXPECT_NE(std::stol(flags.substr(5)) & 0x8, 0) << facts;
  ASSERT_EQ(width.compare(0, 5, "1040:"), 0) << facts;
  EXPECT_DOUBLE_EQ(std::stod(width.substr(5)), 0.5) << facts;
}
} // namespace
