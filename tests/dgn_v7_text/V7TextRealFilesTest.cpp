// The texts of the real V7 drawings against the outside reader's: the same
// strings as a multiset, bytes 0x80-0xFF as U+0080-U+00FF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../dgn_testkit/V7TestFiles.h"
#include "V7TextKit.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "text/DgTextElements.h"
#include "v7io/IsffLibrary.h"
#include "v7io/text/IsffText.h"

namespace
{
// The names in kFiles are appended to this string directly, so it has to end in a path separator.
const std::string kData = v7files::pathOf("");

// The outside reader's texts as code point lines; false when it cannot run.
bool gdalTexts(const std::string& file, std::vector<std::string>& out)
{
  std::string all;
  if (v7files::runOutsideScript("tests/dgn_v7_text/gdal_texts.py", file, all) != 0)
    return false;
  // Each printed line is taken whole as one text. The script's lines therefore have to match what
  // codePoints() builds, or the comparisons below fail for every text.
  std::istringstream lines(all);
  for (std::string line; std::getline(lines, line);)
    out.push_back(line);
  return true;
}

// Writes each character as unpadded lower-case hex, joined by spaces: "AB" gives "41 42", and 1
// followed by 0x81 gives "31 81". An empty text gives "-", so it still counts as an entry when the
// lists are compared.
std::string codePoints(const OdString& text)
{
  if (text.isEmpty())
    return "-";
  std::string out;
  char hex[16];
  for (int i = 0; i < text.getLength(); ++i)
  {
    std::snprintf(hex, sizeof hex, i ? " %x" : "%x", static_cast<unsigned>(text[i]));
    out += hex;
  }
  return out;
}

struct FileTexts
{
  // Relative to kData.
  const char* file;
  // Repeated strings count each time here, but once in `distinct`.
  std::size_t texts;
  std::size_t distinct;
};
// The texts measured in each drawing (all depths, deleted ones left out),
// and how many distinct strings they hold.
const FileTexts kFiles[] = {
  {"tika/0416t.dgn", 1707, 354},       {"tika/0464t.dgn", 10098, 475},      {"tika/1216t.dgn", 6170, 280},
  {"tika/2008t.dgn", 693, 214},        {"tika/2408t.dgn", 400, 168},        {"tika/2848t.dgn", 1060, 161},
  {"tika/cities.dgn", 3124, 1826},     {"tika/cities2001.dgn", 3103, 1827}, {"tika/frtking24k.dgn", 0, 0},
  {"tika/gpsoverlay.dgn", 449, 229},   {"tika/maintenanceareaoffices.dgn", 52, 33},
  {"tika/1344468370.dgn", 544, 196},   {"tika/1344468729.dgn", 1197, 391},  {"tika/1344469651.dgn", 330, 162},
  {"tika/1344469714.dgn", 481, 277},   {"tika/1344469865.dgn", 4, 4},       {"tika/1344470002.dgn", 6, 5},
  {"tika/1344470120.dgn", 4, 4},       {"mspython/palmaterialsmsj.dgn", 0, 0},
};

TEST(V7TextRealFiles, TextsEqualTheOutsideReadersAndTheMeasuredCounts)
{
  // The first drawing alone decides whether the test data is present. A later drawing that is
  // absent is not skipped.
  FILE* probe = std::fopen((kData + kFiles[0].file).c_str(), "rb");
  if (!probe)
    GTEST_SKIP() << "no V7 test data under " << kData;
  std::fclose(probe);
  // This trial run separates missing bindings, which skip the test, from a script that fails on a
  // later drawing, which fails it.
  std::vector<std::string> check;
  if (!gdalTexts(kData + kFiles[0].file, check))
    GTEST_SKIP() << "the GDAL python bindings are not there";

  // Summed over all drawings and compared once after the loop, so adding or removing a drawing can
  // change the expected total.
  std::size_t highBytes = 0;
  for (const FileTexts& f : kFiles)
  {
    SCOPED_TRACE(f.file);
    // `texts` below holds plain pointers to records of this tree, so the tree has to outlive them.
    std::unique_ptr<CIsffRecordsList> tree(odIsffLibrary().readFile(OdString((kData + f.file).c_str())));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->droppedElements(), 0u);
    std::vector<CRecHeader*> texts;
    // Texts inside nodes and cells count as well, because the search goes through every depth.
    v7text::collect(tree.get(), 17, texts);
    std::vector<std::string> ours;
    for (CRecHeader* r : texts)
      if (I_dgText* t = odIsffInterface<I_dgText>(r))
      {
        ours.push_back(codePoints(t->getText()));
        const OdString s = t->getText();
        // Counts texts, not characters: the loop stops at the first character in the range, so a
        // text with three of them adds one.
        for (int i = 0; i < s.getLength(); ++i)
          if (s[i] >= 0x80 && s[i] <= 0xFF)
          {
            ++highBytes;
            break;
          }
      }
    EXPECT_EQ(ours.size(), f.texts);
    // std::unique drops only neighbouring duplicates, hence the sort, and it leaves the tail
    // unspecified, hence the copy. {a, a, b} gives 2, while `ours` keeps all three for the
    // comparison below.
    std::vector<std::string> sortedOurs = ours;
    std::sort(sortedOurs.begin(), sortedOurs.end());
    EXPECT_EQ(static_cast<std::size_t>(std::unique(sortedOurs.begin(), sortedOurs.end()) - sortedOurs.begin()),
              f.distinct);
    std::vector<std::string> theirs;
    ASSERT_TRUE(gdalTexts(kData + f.file, theirs));
    // With both sides sorted, comparing the vectors ignores file order but still notices a string
    // that occurs too often or too rarely.
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    EXPECT_EQ(ours, theirs);
  }
  // The strings with bytes 0x80-0xFF, e.g. SCALE: 1\x81"=1'-0".
  EXPECT_EQ(highBytes, 14u);
}

// Every text element of a database at any depth: the models' elements
// with their components, then the shared cell definitions'.
void collectTexts(const OdDgElementId& id, std::vector<std::string>& out)
{
  // Null and erased ids end the walk here, so deleted elements add no text.
  if (id.isNull() || id.isErased())
    return;
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    return;
  if (const OdDgTextElement* t = dynamic_cast<const OdDgTextElement*>(e.get()))
    out.push_back(codePoints(t->getText()));
  for (const OdDgElementId& child : e->childIds())
    collectTexts(child, out);
}

TEST(V7TextRealFiles, ConvertedTextsEqualTheOutsideReaders)
{
  FILE* probe = std::fopen((kData + kFiles[0].file).c_str(), "rb");
  if (!probe)
    GTEST_SKIP() << "no V7 test data under " << kData;
  std::fclose(probe);
  std::vector<std::string> check;
  if (!gdalTexts(kData + kFiles[0].file, check))
    GTEST_SKIP() << "the GDAL python bindings are not there";
  // Declared before the services and the databases, so it is destroyed after them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Drawings with bytes 0x80-0xFF and one with a text node (the reader's
  // test above covers every drawing).
  for (const char* file : {"tika/1344469651.dgn", "tika/1344469714.dgn", "tika/maintenanceareaoffices.dgn"})
  {
    SCOPED_TRACE(file);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString((kData + file).c_str()));
    std::vector<std::string> ours;
    for (const OdDgElementId& id : db->getModelTable()->members())
      if (OdDgModelPtr model = OdDgModel::cast(id.openObject()))
        for (const OdDgElementId& e : model->graphicElementIds())
          collectTexts(e, ours);
    // The models' walk starts from graphic elements only, so the definitions are walked from their
    // own table, each once however often it is placed.
    for (const OdDgElementId& id : db->getSharedCellDefinitionTable()->members())
      collectTexts(id, ours);
    std::vector<std::string> theirs;
    ASSERT_TRUE(gdalTexts(kData + file, theirs));
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    EXPECT_EQ(ours, theirs);
  }
}
} // namespace
