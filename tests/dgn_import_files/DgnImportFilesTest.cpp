// Real DGN drawings through the whole program: each is converted to DXF and
// read back by an outside reader (ezdxf), and what the DXF holds is compared
// with what the drawing's own records say, read here through the DGN
// library: the active model's top-level graphic elements that are not
// invisible and lie on displayed, unfrozen levels, their kinds, level names,
// cell names, text strings and line points. The same drawings convert to
// SVG, PDF and PNG, and every V8 drawing of the test data converts to DXF
// without a crash (the rights-protected ones are refused).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "references/DgReferenceAttachment.h"
#include "text/DgTextElements.h"
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace
{
using filestest::runTool;
using filestest::shellQuoted;

const std::string kProgram = VT_BINARY_DIR "/vt2020";

// DGN element types as the records store them.
enum : int
{
  kCell = 2,
  kLine = 3,
  kLineString = 4,
  kShape = 6,
  kTextNode = 7,
  kCurve = 11,
  kComplexString = 12,
  kComplexShape = 14,
  kEllipse = 15,
  kArc = 16,
  kText = 17,
  kSurface = 18,
  kSolid = 19,
  kBSplineCurve = 27,
  kDimension = 33,
  kSharedCell = 35,
  kMultiline = 36,
  kTag = 37,
};

// What the drawing's records say the import has to carry.
struct Expected
{
  std::map<int, int> byType;
  std::multiset<std::string> texts;
  std::set<std::string> levels;
  std::set<std::string> cells;
  std::vector<OdGePoint3d> linePoints; // start and end of each line, in order
  int zeroSizeConics = 0;              // arcs and ellipses of no size: not imported
  // Reference attachments whose model is found: a block reference each,
  // to a block named after that model.
  int references = 0;
  std::set<std::string> referencedModels;
  int count(int type) const
  {
    const auto it = byType.find(type);
    return it == byType.end() ? 0 : it->second;
  }
};

std::string narrow(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}

// A level is shown when its display bit is set and its freeze bit clear.
bool levelShown(OdDgElement& e, std::string& name)
{
  const OdDgElementId id = e.getLevelId();
  if (id.isNull())
    return true;
  OdDgElementPtr obj = id.openObject();
  OdDgLevelTableRecord* level = obj.isNull() ? nullptr : OdDgLevelTableRecord::cast(obj.get()).get();
  if (!level)
    return true;
  name = narrow(level->getName());
  const OdUInt16 flags = level->getFlagWord();
  return (flags & 0x0020) != 0 && (flags & 0x4000) == 0;
}

bool readExpected(const std::string& path, Expected& out, std::string& why)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  try
  {
    db->readFile(OdString(path.c_str()));
  }
  catch (const OdError& e)
  {
    why = narrow(e.description());
    return false;
  }
  OdSmartPtr<OdDgModel> modelObj = OdDgModel::cast(db->getActiveModelId().openObject().get());
  if (modelObj.isNull())
  {
    why = "no active model";
    return false;
  }
  for (OdDgElementIteratorPtr it = modelObj->createControlElementsIterator(); !it->done(); it->step())
  {
    OdSmartPtr<OdDgReferenceAttachmentHeader> reference =
        OdDgReferenceAttachmentHeader::cast(it->item().openObject().get());
    OdSmartPtr<OdDgModel> shown = reference.isNull() ? OdSmartPtr<OdDgModel>() : reference->getReferencedModel();
    if (shown.isNull())
      continue;
    ++out.references;
    out.referencedModels.insert(narrow(shown->getName()));
  }
  for (OdDgElementIteratorPtr it = modelObj->createGraphicElementsIterator(); !it->done(); it->step())
  {
    OdSmartPtr<OdDgGraphicsElement> e = OdDgGraphicsElement::cast(it->item().openObject().get());
    if (e.isNull())
      continue;
    // A cell is accepted whatever its own flags (its members are filtered
    // one by one): its name may name a block even when the cell is hidden.
    if (e->getElementType() == kCell)
    {
      if (OdDgCellHeader2d* c = OdDgCellHeader2d::cast(e.get()).get())
        out.cells.insert(narrow(c->getName()));
      else if (OdDgCellHeader3d* c3 = OdDgCellHeader3d::cast(e.get()).get())
        out.cells.insert(narrow(c3->getName()));
    }
    if (e->getInvisibleFlag())
      continue;
    std::string level;
    if (!levelShown(*e, level))
      continue;
    const int type = e->getElementType();
    if (type == kSharedCell)
    {
      OdDgSharedCellReference* ref = OdDgSharedCellReference::cast(e.get()).get();
      if (!ref || !ref->isDisplayable())
        continue;
      out.cells.insert(narrow(ref->getDefinitionName()));
    }
    ++out.byType[type];
    if (!level.empty())
      out.levels.insert(level);
    if (type == kText)
    {
      if (OdDgText2d* t = OdDgText2d::cast(e.get()).get())
        out.texts.insert(narrow(t->getText()));
      else if (OdDgText3d* t3 = OdDgText3d::cast(e.get()).get())
        out.texts.insert(narrow(t3->getText()));
    }
    if (type == kArc || type == kEllipse)
    {
      double primary = 1.0, secondary = 1.0;
      if (OdDgArc2d* a = OdDgArc2d::cast(e.get()).get())
        primary = a->getPrimaryAxis(), secondary = a->getSecondaryAxis();
      else if (OdDgArc3d* a3 = OdDgArc3d::cast(e.get()).get())
        primary = a3->getPrimaryAxis(), secondary = a3->getSecondaryAxis();
      else if (OdDgEllipse2d* l = OdDgEllipse2d::cast(e.get()).get())
        primary = l->getPrimaryAxis(), secondary = l->getSecondaryAxis();
      else if (OdDgEllipse3d* l3 = OdDgEllipse3d::cast(e.get()).get())
        primary = l3->getPrimaryAxis(), secondary = l3->getSecondaryAxis();
      if (std::fabs(primary) <= 1e-10 && std::fabs(secondary) <= 1e-10)
        ++out.zeroSizeConics;
    }
    if (type == kLine)
    {
      if (OdDgLine3d* l = OdDgLine3d::cast(e.get()).get())
      {
        out.linePoints.push_back(l->getStartPoint());
        out.linePoints.push_back(l->getEndPoint());
      }
      else if (OdDgLine2d* l2 = OdDgLine2d::cast(e.get()).get())
      {
        out.linePoints.push_back(OdGePoint3d(l2->getStartPoint().x, l2->getStartPoint().y, 0.0));
        out.linePoints.push_back(OdGePoint3d(l2->getEndPoint().x, l2->getEndPoint().y, 0.0));
      }
    }
  }
  return true;
}

struct Written
{
  std::map<std::string, int> entities;
  std::set<std::string> layers;
  std::multiset<std::string> texts;
  std::vector<std::string> inserts;
  std::vector<OdGePoint3d> linePoints;
  int auditErrors = -1;
  int count(std::initializer_list<const char*> kinds) const
  {
    int n = 0;
    for (const char* k : kinds)
    {
      const auto it = entities.find(k);
      n += it == entities.end() ? 0 : it->second;
    }
    return n;
  }
};

bool readWritten(const std::string& dxf, Written& out, std::string& why)
{
  std::string text;
  const int status = runTool("/usr/bin/python3 " + shellQuoted(VT_SOURCE_DIR "/tests/dgn_import_files/dgn_dxf_summary.py") +
                                 " " + shellQuoted(dxf) + " 2>&1",
                             text);
  if (status != 0)
  {
    why = text;
    return false;
  }
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
  {
    const std::size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (key == "ENTITY")
    {
      const std::size_t at = rest.rfind(' ');
      out.entities[rest.substr(0, at)] = std::stoi(rest.substr(at + 1));
    }
    else if (key == "LAYER")
      out.layers.insert(rest);
    else if (key == "TEXT" || key == "MTEXT")
      out.texts.insert(rest);
    else if (key == "INSERT")
      out.inserts.push_back(rest);
    else if (key == "LINE")
    {
      std::istringstream v(rest);
      double c[6] = {};
      for (double& x : c)
        v >> x;
      out.linePoints.emplace_back(c[0], c[1], c[2]);
      out.linePoints.emplace_back(c[3], c[4], c[5]);
    }
    else if (key == "AUDIT")
      out.auditErrors = std::stoi(rest);
  }
  return true;
}

std::string joined(const std::set<std::string>& names)
{
  std::string out;
  for (const std::string& n : names)
    out += (out.empty() ? "\"" : ", \"") + n + "\"";
  return out;
}

// A block made from a cell is named after it, with "_<n>" for the second and
// later cells of one name, or "AnonymusCell" for a cell without one.
// Characters a block name cannot hold become '_'.
std::string repairedName(std::string name)
{
  for (char& c : name)
    if (std::string("<>/\\\":;?*|,=`").find(c) != std::string::npos)
      c = '_';
  return name;
}

bool blockNamedAfterACell(const std::string& block, const std::set<std::string>& rawCells)
{
  std::set<std::string> cells;
  for (const std::string& c : rawCells)
    cells.insert(repairedName(c));
  if (block == "AnonymusCell" || cells.count(block))
    return true;
  const std::size_t mark = block.rfind('_');
  if (mark == std::string::npos || mark + 1 >= block.size())
    return false;
  if (!std::all_of(block.begin() + long(mark) + 1, block.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return cells.count(block.substr(0, mark)) != 0 || block.substr(0, mark) == "AnonymusCell";
}

// The points of the lines in the DXF are those of the drawing under one
// scale and one offset (working units, global origin).
::testing::AssertionResult sameUnderScaleAndOffset(const std::vector<OdGePoint3d>& dgn,
                                                   const std::vector<OdGePoint3d>& dxf)
{
  if (dgn.size() != dxf.size())
    return ::testing::AssertionFailure() << dgn.size() << " line points, " << dxf.size() << " in the DXF";
  if (dgn.empty())
    return ::testing::AssertionSuccess();
  // The pair farthest from the first point fixes the scale.
  std::size_t far = 0;
  for (std::size_t i = 1; i < dgn.size(); ++i)
    if (dgn[i].distanceTo(dgn[0]) > dgn[far].distanceTo(dgn[0]))
      far = i;
  const double dgnSpan = dgn[far].distanceTo(dgn[0]);
  const double scale = dgnSpan > 0 ? dxf[far].distanceTo(dxf[0]) / dgnSpan : 1.0;
  if (!(scale > 0) || !std::isfinite(scale))
    return ::testing::AssertionFailure() << "no scale: " << scale;
  const OdGeVector3d offset = dxf[0] - OdGePoint3d(dgn[0].x * scale, dgn[0].y * scale, dgn[0].z * scale);
  const double tol = 1e-6 * std::max(1.0, dxf[far].distanceTo(dxf[0]));
  for (std::size_t i = 0; i < dgn.size(); ++i)
  {
    const OdGePoint3d want = OdGePoint3d(dgn[i].x * scale, dgn[i].y * scale, dgn[i].z * scale) + offset;
    if (want.distanceTo(dxf[i]) > tol)
      return ::testing::AssertionFailure() << "line point " << i << " is (" << dxf[i].x << ", " << dxf[i].y << ", "
                                           << dxf[i].z << "), the drawing's maps to (" << want.x << ", " << want.y
                                           << ", " << want.z << ")";
  }
  return ::testing::AssertionSuccess();
}

struct Row
{
  const char* file;
  std::map<int, int> figures; // measured top-level elements of the active model
  std::vector<const char*> texts;  // strings the texts hold (some of them)
  std::vector<const char*> levels; // level names among the layers
  std::vector<const char*> cells;  // cell names among the blocks
};

const std::vector<Row>& rows()
{
  static const std::vector<Row> table = {
      {"mspython/Reference.dgn",
       {{kLine, 18}, {kComplexShape, 19}, {kEllipse, 1}, {kText, 17}},
       {"5", "10", "45", "85"},
       {},
       {}},
      {"mspython/REFERENCE.dgn", {{kCell, 8}, {kEllipse, 72}, {kLine, 0}}, {}, {"ELLIPSE"}, {"GRAPHIC"}},
      {"mspython/ref4.dgn",
       {{kLine, 33}, {kLineString, 8}, {kShape, 2}, {kEllipse, 12}, {kArc, 35}, {kCell, 2}, {kBSplineCurve, 1}},
       {},
       {"Frame"},
       {}},
      {"mspython/ExchangeDataBetweenExcelAndItemType.dgn",
       {{kLine, 63}, {kShape, 2}, {kTextNode, 15}, {kText, 16}},
       {"Title", "Project"},
       {},
       {}},
      {"mspython/PlaceCell.dgn", {{kSharedCell, 5}, {kBSplineCurve, 1}}, {}, {}, {"Rectangles"}},
      {"mspython/CellsCountSample.dgn", {{kCell, 4}}, {}, {}, {"ARRO", "NORTH", "ARROW", "DECID"}},
      {"mspython/Complex Element Sample dataset.dgn",
       {{kComplexString, 4}, {kComplexShape, 3}, {kText, 3}, {kSolid, 61}},
       {},
       {},
       {}},
      {"mspython/leader.dgn", {{kShape, 1}, {kDimension, 1}}, {}, {}, {}},
      {"mspython/GlassColor.dgn", {{kCell, 4}, {kSolid, 1824}}, {}, {}, {}},
      {"mspython/problem_dims.dgn",
       {{kCell, 201}, {kTextNode, 108}, {kComplexString, 3}, {kEllipse, 8}, {kDimension, 115}, {kTag, 0}},
       {},
       {},
       {}},
  };
  return table;
}

std::string testdataFile(const std::string& rel)
{
  return std::string(VT_TESTDATA) + "/dgn/v8/" + rel;
}

// Kinds the import explodes into plain entities: their entities mix with
// those of the plain kinds, so that a count of the plain kinds is a floor.
bool explodesKinds(const Expected& e)
{
  for (int type : {kDimension, kTag, kSolid, kSurface})
    if (e.count(type) > 0)
      return true;
  return false;
}

class DgnImportFiles : public ::testing::TestWithParam<std::size_t>
{
protected:
  void SetUp() override
  {
    if (!fs::is_regular_file(testdataFile(rows()[GetParam()].file)))
      GTEST_SKIP() << "no test drawing " << rows()[GetParam()].file;
    out = fs::temp_directory_path() / ("vt_dgn_import_" + std::to_string(::getpid()) + "_" +
                                       std::to_string(GetParam()));
    fs::remove_all(out);
    fs::create_directories(out);
  }
  void TearDown() override
  {
    std::error_code ec;
    if (!out.empty())
      fs::remove_all(out, ec);
  }
  int convert(const std::string& input, const fs::path& output, const char* format, std::string& log)
  {
    return runTool(shellQuoted(kProgram) + " " + shellQuoted(input) + " " + shellQuoted(output.string()) + " -F=" + format +
                       " -QUIET 2>&1",
                   log);
  }
  fs::path out;
};

TEST_P(DgnImportFiles, DxfHoldsWhatTheDrawingSays)
{
  const Row& row = rows()[GetParam()];
  const std::string input = testdataFile(row.file);
  Expected expected;
  std::string why;
  ASSERT_TRUE(readExpected(input, expected, why)) << why;
  // The drawing reads as measured: the comparisons below stand on it.
  for (const auto& f : row.figures)
    EXPECT_EQ(expected.count(f.first), f.second) << "elements of type " << f.first << " in the drawing";
  for (const char* t : row.texts)
    EXPECT_TRUE(expected.texts.count(t)) << t;

  const fs::path dxf = out / "plan.dxf";
  std::string log;
  ASSERT_EQ(convert(input, dxf, "DXF", log), 0) << log;
  Written written;
  ASSERT_TRUE(readWritten(dxf.string(), written, why)) << why;
  EXPECT_EQ(written.auditErrors, 0);

  const bool exact = !explodesKinds(expected);
  const auto compare = [&](int want, int got, const char* what) {
    if (exact)
      EXPECT_EQ(got, want) << what;
    else
      EXPECT_GE(got, want) << what;
  };
  compare(expected.count(kLine), written.count({"LINE"}), "LINE per line");
  compare(expected.count(kCell) + expected.count(kSharedCell) + expected.references, written.count({"INSERT"}),
          "INSERT per cell and per reference");
  compare(expected.count(kText), written.count({"TEXT"}), "TEXT per text");
  compare(expected.count(kTextNode), written.count({"MTEXT"}), "MTEXT per text node");
  compare(expected.count(kEllipse) + expected.count(kArc) - expected.zeroSizeConics,
          written.count({"CIRCLE", "ARC", "ELLIPSE"}),
          "ARC, CIRCLE or ELLIPSE per ellipse and arc");
  compare(expected.count(kCurve) + expected.count(kBSplineCurve), written.count({"SPLINE"}), "SPLINE per curve");
  compare(expected.count(kLineString) + expected.count(kShape) + expected.count(kComplexString) +
              expected.count(kComplexShape),
          written.count({"LWPOLYLINE", "POLYLINE", "3DFACE", "REGION"}), "polyline or face per chain and shape");

  for (const std::string& t : expected.texts)
    EXPECT_TRUE(written.texts.count(t)) << "text \"" << t << "\" missing";
  for (const std::string& level : expected.levels)
    EXPECT_TRUE(written.layers.count(level == "Default" ? "0" : level)) << "layer of level " << level;
  for (const char* level : row.levels)
    EXPECT_TRUE(written.layers.count(level)) << "layer " << level;
  for (const std::string& block : written.inserts)
    EXPECT_TRUE(blockNamedAfterACell(block, expected.cells) || blockNamedAfterACell(block, expected.referencedModels))
        << "block " << block;
  for (const char* cell : row.cells)
    EXPECT_TRUE(expected.cells.count(cell)) << cell << " among " << joined(expected.cells);
  if (exact)
    EXPECT_TRUE(sameUnderScaleAndOffset(expected.linePoints, written.linePoints));
}

TEST_P(DgnImportFiles, ConvertsToSvgPdfAndPng)
{
  const std::string input = testdataFile(rows()[GetParam()].file);
  for (const char* format : {"SVG", "PDF", "PNG"})
  {
    SCOPED_TRACE(format);
    std::string ext = format;
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    const fs::path output = out / ("plan." + ext);
    std::string log;
    EXPECT_EQ(convert(input, output, format, log), 0) << log;
    EXPECT_TRUE(fs::is_regular_file(output) && fs::file_size(output) > 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Testdata, DgnImportFiles, ::testing::Range<std::size_t>(0, 10),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name = fs::path(rows()[info.param].file).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name + "_" + std::to_string(info.param);
                         });

// Every V8 drawing converts to DXF: status 0 and a DXF that the strict
// reader takes; the rights-protected ones are refused with status 2 and
// leave nothing behind. Cell libraries and design libraries (".cel",
// ".dgnlib") take the DGN road by the treat-as option.
// Four shards, so that ctest runs them side by side.
constexpr std::size_t kSweepShards = 4;

class DgnImportSweep : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(DgnImportSweep, EveryDrawingConvertsOrIsRefused)
{
  std::vector<std::string> files;
  for (const char* sub : {"/dgn/v8/tika", "/dgn/v8/mspython"})
  {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(std::string(VT_TESTDATA) + sub, ec))
      if (entry.is_regular_file())
        files.push_back(entry.path().string());
  }
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  std::sort(files.begin(), files.end());
  std::vector<std::string> shard;
  for (std::size_t i = GetParam(); i < files.size(); i += kSweepShards)
    shard.push_back(files[i]);
  files.swap(shard);
  const fs::path dir = fs::temp_directory_path() /
                       ("vt_dgn_sweep_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  int converted = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    const bool isProtected = file.size() > 6 && file.compare(file.size() - 6, 6, ".i.dgn") == 0;
    const fs::path dxf = dir / "plan.dxf";
    std::string log;
    const int status =
        runTool(shellQuoted(kProgram) + " " + shellQuoted(file) + " " + shellQuoted(dxf.string()) + " -F=DXF -TREATAS=DGN -QUIET 2>&1",
                log);
    if (isProtected)
    {
      EXPECT_EQ(status, 2) << log;
      EXPECT_FALSE(fs::exists(dxf));
    }
    else
    {
      EXPECT_EQ(status, 0) << log;
      Written written;
      std::string why;
      EXPECT_TRUE(status != 0 || readWritten(dxf.string(), written, why)) << why;
      ++converted;
    }
    std::error_code ec;
    fs::remove(dxf, ec);
  }
  fs::remove_all(dir);
  EXPECT_GT(converted, 0);
}

// The test data holds four rights-protected drawings; every one of them is
// refused in whichever shard it falls.
TEST(DgnImportSweepTotals, TheFourProtectedDrawingsAreThere)
{
  std::size_t protectedCount = 0;
  for (const char* sub : {"/dgn/v8/tika", "/dgn/v8/mspython"})
  {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(std::string(VT_TESTDATA) + sub, ec))
    {
      const std::string f = entry.path().string();
      protectedCount += f.size() > 6 && f.compare(f.size() - 6, 6, ".i.dgn") == 0;
    }
  }
  if (protectedCount == 0)
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  EXPECT_EQ(protectedCount, 4u);
}

INSTANTIATE_TEST_SUITE_P(Shards, DgnImportSweep, ::testing::Range<std::size_t>(0, kSweepShards));
} // namespace
