// Read, write, read again: entity counts, handles, layers and the
// properties the drawing code reads survive, in ASCII and binary, and what
// is written passes ezdxf's audit.

#include "DxfTestSupport.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "OdAnsiString.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"

using namespace dxftest;

namespace
{
std::string utf8(const OdString& s)
{
  return OdAnsiString(s, CP_UTF_8).str();
}

std::string num(double v)
{
  // Ten significant digits hide the last-bit noise of writing a number as text and reading it
  // back: 0.1 + 0.2 prints as 0.3. Anything under 1e-12 in size prints as 0, which also keeps a
  // negative zero from showing as -0 and counting as a difference.
  char buf[40];
  std::snprintf(buf, sizeof(buf), "%.10g", std::fabs(v) < 1e-12 ? 0.0 : v);
  return buf;
}

std::string pt(const OdGePoint3d& p)
{
  return "(" + num(p.x) + "," + num(p.y) + "," + num(p.z) + ")";
}

// R12 files have no block records: blocks are named, not numbered.
std::string blockName(const OdDbObjectId& id)
{
  OdDbBlockTableRecordPtr pBlock = OdDbBlockTableRecord::cast(id.openObject().get());
  return pBlock.isNull() ? std::string("<none>") : utf8(pBlock->getName());
}

// Line breaks inside texts would split a snapshot line.
std::string oneLine(std::string s)
{
  for (char& c : s)
    if (c == '\n' || c == '\r')
      c = '|';
  return s;
}

// What the drawing code reads of an entity, as text.
std::string signature(const OdDbEntity* e)
{
  // The handle is part of the text, so an entity that comes back renumbered counts as changed.
  // Colour goes in as its index only.
  std::string s = utf8(e->dxfName()) + " " + utf8(e->getDbHandle().ascii()) + " layer=" + utf8(e->layer()) +
                  " lt=" + utf8(e->linetype()) + " color=" + std::to_string(e->colorIndex()) +
                  " lw=" + std::to_string(e->lineWeight()) + " vis=" + std::to_string(e->visibility());
  // The first class that matches decides what is added. An entity of none of these classes is
  // compared by the common part above alone, so a new kind needs its own branch before its
  // geometry is checked.
  if (const OdDbLine* p = OdDbLine::cast(e).get())
    s += pt(p->startPoint()) + pt(p->endPoint());
  else if (const OdDbCircle* p = OdDbCircle::cast(e).get())
    s += pt(p->center()) + num(p->radius());
  else if (const OdDbArc* p = OdDbArc::cast(e).get())
    s += pt(p->center()) + num(p->radius()) + num(p->startAngle()) + num(p->endAngle());
  else if (const OdDbEllipse* p = OdDbEllipse::cast(e).get())
    s += pt(p->center()) + num(p->radiusRatio()) + num(p->startAngle()) + num(p->endAngle());
  else if (const OdDbPolyline* p = OdDbPolyline::cast(e).get())
  {
    // The bulge belongs to the segment that starts at the vertex (1 is a half circle), so points
    // alone would not show an arc that came back straight.
    for (unsigned i = 0; i < p->numVerts(); ++i)
    {
      OdGePoint3d v;
      p->getPointAt(i, v);
      s += pt(v) + num(p->getBulgeAt(i));
    }
    s += p->isClosed() ? " closed" : " open";
  }
  else if (const OdDbText* p = OdDbText::cast(e).get())
    s += pt(p->position()) + num(p->height()) + " \"" + oneLine(utf8(p->textString())) + "\" style=" +
         std::to_string(OdUInt64(p->textStyle().handle()));
  else if (const OdDbMText* p = OdDbMText::cast(e).get())
    s += pt(p->location()) + num(p->textHeight()) + " \"" + oneLine(utf8(p->contents())) + "\"";
  else if (const OdDbBlockReference* p = OdDbBlockReference::cast(e).get())
    s += pt(p->position()) + num(p->rotation()) + " block=" + blockName(p->blockTableRecord()) +
         " attribs=" + std::to_string(p->attributeIds().length());
  else if (const OdDbHatch* p = OdDbHatch::cast(e).get())
    s += " " + utf8(p->patternName()) + " loops=" + std::to_string(p->numLoops());
  else if (const OdDbSpline* p = OdDbSpline::cast(e).get())
    s += " cp=" + std::to_string(p->numControlPoints()) + " fit=" + std::to_string(p->numFitPoints());
  else if (const OdDbPolylineBase* p = OdDbPolylineBase::cast(e).get())
    s += " vertices=" + std::to_string(p->vertexIds().length());
  return s;
}

// Signatures of every entity of every block, in order; layers with their
// state.
std::string snapshot(OdDbDatabase* pDb)
{
  std::string out;
  // Layers stay in table order, so a changed order is reported, unlike for the blocks below.
  OdDbSymbolTablePtr pLayers = pDb->getLayerTableId().safeOpenObject();
  for (OdDbSymbolTableIteratorPtr it = pLayers->newIterator(); !it->done(); it->step())
  {
    OdDbLayerTableRecordPtr pLayer = it->getRecord();
    out += "LAYER " + utf8(pLayer->getName()) + " " + std::to_string(pLayer->color().colorIndex()) +
           (pLayer->isOff() ? " off" : "") + (pLayer->isFrozen() ? " frozen" : "") + "\n";
  }
  // Blocks by name: their order in the table carries no meaning (R12
  // files list the spaces first, later files where they were made).
  std::map<std::string, std::string> blocks;
  OdDbSymbolTablePtr pBlocks = pDb->getBlockTableId().safeOpenObject();
  for (OdDbSymbolTableIteratorPtr it = pBlocks->newIterator(); !it->done(); it->step())
  {
    OdDbBlockTableRecordPtr pBlock = it->getRecord();
    // The lookup makes the entry even for a block with no entities, so an empty block still gets
    // its BLOCK line and its loss shows.
    std::string& text = blocks[utf8(pBlock->getName())];
    for (OdDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
      text += signature(e->entity().get()) + "\n";
  }
  for (const auto& block : blocks)
    out += "BLOCK " + block.first + "\n" + block.second;
  return out;
}

// The first line where two snapshots differ, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b)
{
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  int line = 0;
  while (true)
  {
    const bool ga = bool(std::getline(sa, la)), gb = bool(std::getline(sb, lb));
    ++line;
    if (!ga && !gb)
      return std::string();
    if (!ga || !gb || la != lb)
      return "line " + std::to_string(line) + ":\n  before: " + (ga ? la : "<end>") + "\n  after:  " + (gb ? lb : "<end>");
  }
}

OdDbDatabasePtr reread(OdDbDatabase* pDb, bool binary)
{
  const std::string bytes = odDbWriteDxf(pDb, binary, pDb->originalFileVersion());
  return odDbReadDxf(bytes.data(), bytes.size());
}

// Reads the file as recovery does; false when no reader can read it (files
// like that are the other test's concern).
bool recover(OdDbHostAppServices& services, const std::string& file, OdDbDatabasePtr& pDb)
{
  try
  {
    // The audit info is dropped on return: what recovery repaired is not checked here, and the
    // recovered drawing becomes the starting point of the comparisons. Only OdError means
    // unreadable; other exceptions pass through to the test.
    OdDbAuditInfo audit;
    pDb = services.recoverFile(OdString(file, CP_UTF_8), &audit);
  }
  catch (const OdError&)
  {
    return false;
  }
  return true;
}
} // namespace

TEST(DxfRoundTrip, TestdataKeepsCountsHandlesLayersAndProperties)
{
  const std::vector<std::string> files = testdataDxfFiles();
  if (files.empty())
    GTEST_SKIP() << "no test data at " << VT_TESTDATA;
  OdDbHostAppServices services;
  int checked = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    OdDbDatabasePtr pDb;
    if (!recover(services, file, pDb))
      continue;
    // Taken once, before any writing. The binary pass writes the same database the ASCII pass has
    // written, so a write that altered it would show up against this text.
    const std::string before = snapshot(pDb.get());
    for (bool binary : {false, true})
    {
      SCOPED_TRACE(binary ? "binary" : "ascii");
      OdDbDatabasePtr pAgain;
      // An error fails this format only; the loop goes on with the other format and the remaining
      // files.
      try
      {
        pAgain = reread(pDb.get(), binary);
      }
      catch (const OdError& e)
      {
        ADD_FAILURE() << utf8(e.description());
        continue;
      }
      // Drawings older than R12 are written as R12.
      EXPECT_EQ(pAgain->originalFileVersion(), std::max(pDb->originalFileVersion(), OdDb::vAC12));
      const std::string after = snapshot(pAgain.get());
      const std::string difference = firstDifference(before, after);
      EXPECT_TRUE(difference.empty()) << difference;
    }
    ++checked;
  }
  // Unreadable files are passed over quietly, so without this floor a reader that refused nearly
  // everything would still pass.
  EXPECT_GT(checked, 100);
}

TEST(DxfRoundTrip, EzdxfAuditAcceptsWhatIsWritten)
{
  const std::vector<std::string> files = testdataDxfFiles();
  if (files.empty())
    GTEST_SKIP() << "no test data at " << VT_TESTDATA;
  ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)";
  OdDbHostAppServices services;
  // ezdxf's verdict on the originals first: a file ezdxf rejects as it is
  // (broken on purpose) is not held against what is written from it.
  std::string originals = std::string(kPython) + " '" + sourceDir() + "/audit_dxf.py'";
  for (const std::string& file : files)
    originals += " '" + file + "'";
  std::set<std::string> acceptedOriginals;
  {
    // Only lines that start with OK count, and the rest of such a line must be the path exactly as
    // given on the command line, since it is looked up by that path below. Error output mixed in
    // by 2>&1 is ignored here.
    std::istringstream lines(run(originals + " 2>&1"));
    std::string line;
    while (std::getline(lines, line))
      if (line.compare(0, 3, "OK ") == 0)
        acceptedOriginals.insert(line.substr(3));
  }
  std::string command = std::string(kPython) + " '" + sourceDir() + "/audit_dxf.py'";
  std::map<std::string, std::string> sourceOf;
  int n = 0;
  for (const std::string& file : files)
  {
    OdDbDatabasePtr pDb;
    if (!recover(services, file, pDb))
      continue;
    if (!acceptedOriginals.count(file))
      continue;
    // Numbered by n, which goes up only for drawings that are written, so at the end it is the
    // number of verdicts to expect.
    const std::string out = tempDir() + "/audit_" + std::to_string(n++) + ".dxf";
    pDb->writeFile(OdString(out, CP_UTF_8), OdDb::kDxf, pDb->originalFileVersion());
    command += " '" + out + "'";
    sourceOf[out] = file;
  }
  EXPECT_GT(n, 100);
  const std::string result = run(command + " 2>&1");
  std::istringstream lines(result);
  std::string line;
  int ok = 0;
  while (std::getline(lines, line))
  {
    if (line.compare(0, 3, "OK ") == 0)
      ++ok;
    else
    {
      // The path runs from position 5 to the first colon: a colon at 17 gives 12 characters.
      // sourceOf then leads from the written file back to the test data file it came from.
      const std::size_t colon = line.find(':');
      const std::string out = line.substr(5, colon == std::string::npos ? std::string::npos : colon - 5);
      ADD_FAILURE() << line << " (written from " << sourceOf[out] << ")";
    }
  }
  // Also catches files without a verdict, as when the script stops halfway: ok then stays below n
  // even if no other line came out.
  EXPECT_EQ(ok, n);
}

TEST(DxfRoundTrip, OldDrawingsWrittenAsNewerVersionsKeepTheirEntities)
{
  const std::vector<std::string> files = testdataDxfFiles();
  if (files.empty())
    GTEST_SKIP() << "no test data at " << VT_TESTDATA;
  ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)";
  OdDbHostAppServices services;
  std::string command = std::string(kPython) + " '" + sourceDir() + "/audit_dxf.py'";
  int n = 0;
  for (const std::string& file : files)
  {
    OdDbDatabasePtr pDb;
    if (!recover(services, file, pDb))
      continue;
    if (pDb->originalFileVersion() > OdDb::vAC12)
      continue;
    SCOPED_TRACE(file);
    // The same text must come back from the newer versions, so whatever those formats add must not
    // turn up as an extra layer, block or entity.
    const std::string before = snapshot(pDb.get());
    for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC32})
    {
      // There is no catch here: an OdError from writing or reading ends the whole test as failed.
      const std::string bytes = odDbWriteDxf(pDb.get(), false, version);
      OdDbDatabasePtr pAgain = odDbReadDxf(bytes.data(), bytes.size());
      EXPECT_EQ(pAgain->originalFileVersion(), version);
      const std::string difference = firstDifference(before, snapshot(pAgain.get()));
      EXPECT_TRUE(difference.empty()) << difference;
    }
    // n goes up only further down, for drawings that reach ezdxf. One left out below has its file
    // overwritten by the next drawing, and ok can be compared with n at the end.
    const std::string out = tempDir() + "/upgraded_" + std::to_string(n) + ".dxf";
    pDb->writeFile(OdString(out, CP_UTF_8), OdDb::kDxf, OdDb::vAC15);
    // ezdxf refuses layer names written as \U+ escapes in files from R2000
    // on (it cannot upgrade such a drawing itself): those are left to the
    // comparison above.
    if (readBytes(out).find("\\U+") != std::string::npos)
      continue;
    ++n;
    command += " '" + out + "'";
  }
  EXPECT_GT(n, 10);
  std::istringstream lines(run(command + " 2>&1"));
  std::string line;
  int ok = 0;
  while (std::getline(lines, line))
  {
    if (line.compare(0, 3, "OK ") == 0)
      ++ok;
    else
      ADD_FAILURE() << line;
  }
  EXPECT_EQ(ok, n);
}
