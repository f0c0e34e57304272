// DGN tags of real drawings through the whole program: each drawing is
// converted to DXF and read back by an outside reader (ezdxf). What the DXF
// must hold is read here from the drawing's own records: every shown tag of
// the active model (not invisible, not hidden, on a displayed level, with a
// value) whose element did not become a block reference is a text of its
// value; tags on levels that are not displayed bring no text and no
// attribute. The SVG picture shows the tags' values too.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "OdAnsiString.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "geometry/DgLinearElements.h"
#include "tables/DgTables.h"
#include "tags/DgTagDefinitions.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "storage/DgElementIterator.h"
#include "tags/DgTagElements.h"
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace
{
using filestest::runTool;
using filestest::shellQuoted;

const std::string kProgram = VT_BINARY_DIR "/vt2020";
const int kCellType = 2;

// What the records say of the active model's tags.
struct TagFigures
{
  int tags = 0;
  int shown = 0;            // visible, not hidden, level displayed, a value
  int onHiddenLevels = 0;
  int onBlockElements = 0;  // shown, on a cell or shared cell reference
  std::map<std::string, int> texts; // values of the shown tags on other elements
};

std::string utf8(const OdString& s)
{
  return OdAnsiString(s, CP_UTF_8).str();
}

bool levelShown(const OdDgGraphicsElement* e)
{
  const OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(e->getLevelId().openObject().get());
  return level.isNull() || (level->getIsDisplayed() && !level->getFlagBit14());
}

TagFigures readFigures(const std::string& path)
{
  TagFigures f;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn = services->createDatabase();
  dgn->readFile(OdString(path.c_str()));
  OdDgModelPtr model = OdDgModel::cast(dgn->getActiveModelId().openObject().get());
  if (model.isNull())
    return f;
  for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
  {
    OdDgTagElementPtr tag = OdDgTagElement::cast(it->item().openObject().get());
    if (tag.isNull())
      continue;
    ++f.tags;
    if (!levelShown(tag.get()))
    {
      ++f.onHiddenLevels;
      continue;
    }
    // The value as the drawing shows it: numbers in decimal, doubles with
    // six decimals; binary values show nothing.
    std::string value;
    char buf[64];
    switch (tag->getValueType())
    {
    case 1:
      value = utf8(tag->getStringValue());
      break;
    case 2:
      value = std::to_string(int(tag->getShortValue()));
      break;
    case 3:
      value = std::to_string(long(tag->getLongValue()));
      break;
    case 4:
      std::snprintf(buf, sizeof buf, "%f", tag->getDoubleValue());
      value = buf;
      break;
    default:
      break;
    }
    if (tag->getInvisibleFlag() || tag->isHidden() != 0 || value.empty())
      continue;
    ++f.shown;
    const OdDgElementPtr host = tag->getAssociationId().openObject();
    if (!host.isNull() &&
        (host->getElementType() == kCellType || dynamic_cast<const OdDgSharedCellReference*>(host.get())))
      ++f.onBlockElements;
    else
      ++f.texts[value];
  }
  return f;
}

struct Written
{
  std::map<std::string, int> texts;
  int attributes = 0;
  int definitions = 0;
  int auditErrors = -1;
};

bool readWritten(const std::string& dxf, Written& out, std::string& why)
{
  std::string text;
  if (runTool("/usr/bin/python3 " + shellQuoted(VT_SOURCE_DIR "/tests/dgn_import_files/dgn_dxf_attributes.py") + " " +
                  shellQuoted(dxf) + " 2>&1",
              text) != 0)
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
    if (key == "TEXT")
      ++out.texts[rest];
    else if (key == "ATTRIB")
      ++out.attributes;
    else if (key == "ATTDEF")
      ++out.definitions;
    else if (key == "AUDIT")
      out.auditErrors = std::stoi(rest);
  }
  return true;
}

class TagsFiles : public filestest::RealDrawingRun
{
protected:
  void SetUp() override { setUpRun("mspython/", "vt_dgn_tags_"); }
};

TEST_P(TagsFiles, ShownTagsAreTextsOrAttributesAndHiddenOnesNothing)
{
  const TagFigures f = readFigures(input);
  ASSERT_GT(f.tags, 0) << "the drawing holds tags";
  const fs::path dxf = out / "tags.dxf";
  std::string log;
  ASSERT_EQ(convert(dxf, "DXF", log), 0) << log;
  Written w;
  std::string why;
  ASSERT_TRUE(readWritten(dxf.string(), w, why)) << why;
  EXPECT_EQ(w.auditErrors, 0);
  for (const auto& value : f.texts)
  {
    const auto found = w.texts.find(value.first);
    EXPECT_TRUE(found != w.texts.end() && found->second >= value.second)
        << "the tag value \"" << value.first << "\" is no text of the DXF";
  }
  // Only tags of shown cells make attributes; none without such tags.
  EXPECT_LE(w.attributes, f.onBlockElements);
  if (f.onBlockElements == 0)
    EXPECT_EQ(w.definitions, 0);
}

TEST_P(TagsFiles, TheSvgPictureShowsTheTagValues)
{
  const TagFigures f = readFigures(input);
  if (f.texts.empty())
    GTEST_SKIP() << "no shown tag text in " << GetParam();
  const fs::path svg = out / "tags.svg";
  std::string log;
  ASSERT_EQ(convert(svg, "SVG", log), 0) << log;
  std::ifstream in(svg);
  const std::string picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each value is the whole content of a text element.
  for (const auto& value : f.texts)
    EXPECT_NE(picture.find(">" + value.first + "</text>"), std::string::npos) << value.first;
}

INSTANTIATE_TEST_SUITE_P(Drawings, TagsFiles,
                         ::testing::Values("tags.dgn", "problem_dims.dgn", "dim_with_dflt_txt_and_zero_style_size.dgn"));

// A drawing of one cell "DOOR" holding a line, tagged "name" = "Room 12"
// (shown) and "code" = "secret" (hidden), and one free tag "name" =
// "Hall": the cell's block reference carries both attributes, the block the
// definitions, the free tag is a text.
void writeTaggedCell(const std::string& path)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
  set->setName(L"room");
  db->getTagDefinitionSetTable(kDgOpenForWrite)->add(set.get());
  const OdUInt16 name = set->addDefinition(1, L"name")->getEntryId();
  const OdUInt16 code = set->addDefinition(1, L"code")->getEntryId();
  OdSmartPtr<OdDgModel> model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  model->addElement(cell.get());
  cell->setName(L"DOOR");
  cell->setOrigin(OdGePoint3d(100, 50, 0));
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(100, 50, 0));
  line->setEndPoint(OdGePoint3d(140, 90, 0));
  cell->add(line.get());
  auto tag = [&](OdUInt16 entry, const wchar_t* value, const OdDgElement* host, const OdGePoint3d& at) {
    OdDgTagElementPtr t = OdDgTagElement::createObject();
    t->set3dFlag(true);
    model->addElement(t.get());
    t->setTagDefinition(set->elementId(), entry);
    t->setStringValue(value);
    t->setOrigin(at);
    t->setHeight(5.0);
    t->setWidth(5.0);
    if (host)
      t->setAssociation(host->elementId());
    return t;
  };
  tag(name, L"Room 12", cell.get(), OdGePoint3d(100, 40, 0));
  tag(code, L"secret", cell.get(), OdGePoint3d(100, 30, 0))->setHidden(1);
  tag(name, L"Hall", nullptr, OdGePoint3d(0, 0, 0));
  db->writeFile(OdString(path.c_str()));
}

class TaggedCellDrawing : public ::testing::Test
{
protected:
  void SetUp() override
  {
    out = fs::temp_directory_path() / ("vt_dgn_tagged_" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    input = (out / "door.dgn").string();
    writeTaggedCell(input);
    ASSERT_TRUE(fs::is_regular_file(input));
  }
  void TearDown() override
  {
    std::error_code ec;
    fs::remove_all(out, ec);
  }
  int convert(const fs::path& output, const char* format, std::string& log)
  {
    return runTool(shellQuoted(kProgram) + " " + shellQuoted(input) + " " + shellQuoted(output.string()) + " -F=" +
                       format + " -QUIET 2>&1",
                   log);
  }
  fs::path out;
  std::string input;
};

TEST_F(TaggedCellDrawing, TheDxfCopyHoldsAttributesDefinitionsAndTheFreeTagsText)
{
  const fs::path dxf = out / "door.dxf";
  std::string log;
  ASSERT_EQ(convert(dxf, "DXF", log), 0) << log;
  std::string text;
  ASSERT_EQ(runTool("/usr/bin/python3 " + shellQuoted(VT_SOURCE_DIR "/tests/dgn_import_files/dgn_dxf_attributes.py") +
                        " " + shellQuoted(dxf.string()) + " 2>&1",
                    text),
            0)
      << text;
  EXPECT_NE(text.find("ATTRIB name=Room 12\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ATTRIB code=secret\n"), std::string::npos) << text;
  EXPECT_NE(text.find(":name\n"), std::string::npos) << text;
  EXPECT_NE(text.find(":code\n"), std::string::npos) << text;
  EXPECT_NE(text.find("TEXT Hall\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("TEXT Room 12"), std::string::npos) << text;
  EXPECT_NE(text.find("AUDIT 0"), std::string::npos) << text;
}

TEST_F(TaggedCellDrawing, TheSvgPictureShowsTheShownAttributeOnly)
{
  const fs::path svg = out / "door.svg";
  std::string log;
  ASSERT_EQ(convert(svg, "SVG", log), 0) << log;
  std::ifstream in(svg);
  const std::string picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(picture.find(">Room 12</text>"), std::string::npos);
  EXPECT_NE(picture.find(">Hall</text>"), std::string::npos);
  // Hidden: neither the value nor the definition's tag name shows.
  EXPECT_EQ(picture.find(">secret</text>"), std::string::npos);
  EXPECT_EQ(picture.find(">code</text>"), std::string::npos);
}

// The figures of the three drawings as their records give them: what the
// import has to carry (and what it must leave out) is not nothing.
TEST(TagsFilesFigures, TheDrawingsHoldShownAndHiddenTags)
{
  const std::string dir = std::string(VT_TESTDATA) + "/dgn/v8/mspython/";
  if (!fs::is_regular_file(dir + "tags.dgn") || !fs::is_regular_file(dir + "problem_dims.dgn"))
    GTEST_SKIP() << "no test drawings";
  const TagFigures tags = readFigures(dir + "tags.dgn");
  EXPECT_EQ(tags.tags, 4);
  EXPECT_GE(tags.texts.size(), 1u);
  const TagFigures dims = readFigures(dir + "problem_dims.dgn");
  EXPECT_EQ(dims.tags, 280);
  EXPECT_EQ(dims.onHiddenLevels, 280);
  EXPECT_EQ(dims.shown, 0);
}
} // namespace
