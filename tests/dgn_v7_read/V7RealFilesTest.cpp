// The V7 design files of the test data: every element the reader meets is
// a header this test walks by itself from the words-to-follow counts, no
// element is dropped, and the tree holds the records of each type at every
// depth that the walk finds. Skipped without the test data.
#include <dirent.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "../dgn_testkit/V7TestFiles.h"
#include "V7ReadKit.h"
#include "v7io/settings/IsffSettings.h"

using namespace v7read;

namespace
{
const std::string kRoot = v7files::root();

struct Figures
{
  const char* file;
  int elements;     // headers walked to the end of the design
  int deleted;
  const char* masterLabel;
};

// Measured on the files (the element walk of a design file).
const Figures kFiles[] = {
  {"tika/0416t.dgn", 5488, 2647, "ft"},          {"tika/0464t.dgn", 29088, 14097, "ft"},
  {"tika/1216t.dgn", 10497, 0, "ft"},            {"tika/2008t.dgn", 2373, 0, "ft"},
  {"tika/2408t.dgn", 1231, 0, "ft"},             {"tika/2848t.dgn", 2799, 0, "ft"},
  {"tika/cities.dgn", 9225, 0, "ft"},            {"tika/cities2001.dgn", 7676, 0, "ft"},
  {"tika/frtking24k.dgn", 2169, 0, "ft"},        {"tika/gpsoverlay.dgn", 1851, 0, "ft"},
  {"tika/maintenanceareaoffices.dgn", 295, 0, "ft"}, {"tika/1344468370.dgn", 8405, 6, "'"},
  {"tika/1344468729.dgn", 18879, 19, "'"},       {"tika/1344469651.dgn", 3548, 19, "'"},
  {"tika/1344469714.dgn", 4261, 155, "'"},       {"tika/1344469865.dgn", 4290, 71, "'"},
  {"tika/1344470002.dgn", 8088, 46, "'"},        {"tika/1344470120.dgn", 5694, 45, "'"},
  {"mspython/palmaterialsmsj.dgn", 83, 16, "mu"},
};

// The kinds a walk and a tree are compared by: the type, and for
// application elements (66) the level as well.
int kindOf(int type, int level)
{
  return type == 66 ? 6600 + level : type;
}

struct Walk
{
  int elements = 0;
  int deleted = 0;
  std::map<int, int> kinds;     // non-deleted elements
};

// Header to header by the words to follow, as the format lays elements out.
Walk walk(const std::vector<std::uint8_t>& b)
{
  Walk w;
  std::size_t pos = 0;
  while (pos + 4 <= b.size())
  {
    const unsigned word0 = b[pos] | (b[pos + 1] << 8);
    if (((word0 >> 8) & 0x7F) == 127)
      break;
    const unsigned follow = b[pos + 2] | (b[pos + 3] << 8);
    ++w.elements;
    if (word0 & 0x8000)
      ++w.deleted;
    else
      ++w.kinds[kindOf((word0 >> 8) & 0x7F, word0 & 0x3F)];
    pos += 4 + 2 * std::size_t(follow);
  }
  return w;
}

void treeKinds(I_dgRecordsList* list, std::map<int, int>& kinds)
{
  for (OdUInt32 i = 0; i < list->getCount(); ++i)
  {
    CRecHeader* record = list->getAt(i);
    ++kinds[kindOf(record->getType(), record->getLevel())];
    if (I_dgRecordsList* inner = record->getRecordsList())
      treeKinds(inner, kinds);
  }
}

// Kinds the reader keeps fewer of than the file holds, by rule: the design
// header counts once, type-5 elements only as colour tables of screen 0 or
// attachments, level name elements merge into one record per list, and
// B-spline headers take their pole, knot and weight elements in.
const std::set<int> kFolded = {5, 9, 6606, 21, 25, 26, 28};

bool dataPresent()
{
  DIR* d = opendir(kRoot.c_str());
  if (!d)
    return false;
  closedir(d);
  return true;
}
} // namespace

TEST(V7RealFiles, TheReaderMeetsEveryElementTheWalkFinds)
{
  if (!dataPresent())
    GTEST_SKIP() << "no V7 test data in " << kRoot;
  std::map<std::string, int> labels;
  for (const Figures& f : kFiles)
  {
    SCOPED_TRACE(f.file);
    const std::string path = kRoot + "/" + f.file;
    const std::vector<std::uint8_t> bytes = v7files::bytesOf(path);
    ASSERT_FALSE(bytes.empty());
    const Walk w = walk(bytes);
    EXPECT_EQ(w.elements, f.elements);
    EXPECT_EQ(w.deleted, f.deleted);

    std::unique_ptr<CIsffRecordsList> tree(odIsffLibrary().readFile(OdString(path.c_str())));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->droppedElements(), 0u);
    for (const OdString& warning : tree->readWarnings())
      ADD_FAILURE() << OdAnsiString(warning).c_str();
    std::map<int, int> kinds;
    treeKinds(tree.get(), kinds);
    for (const auto& k : w.kinds)
    {
      if (kFolded.count(k.first))
        EXPECT_LE(kinds[k.first], k.second) << "kind " << k.first;
      else
        EXPECT_EQ(kinds[k.first], k.second) << "kind " << k.first;
    }
    for (const auto& k : kinds)
      EXPECT_TRUE(w.kinds.count(k.first)) << "kind " << k.first << " not in the file";
    EXPECT_EQ(kinds[9], 1);

    // The working units as stored: labels at bytes 1120 and 1122.
    I_dgSettings* settings = odIsffInterface<I_dgSettings>(tree->getDesignHeader());
    ASSERT_NE(settings, nullptr);
    IsffWorkingUnits units;
    settings->getWorkingUnits(units);
    std::string master, sub;
    for (int i = 0; i < 2 && bytes[1120 + i]; ++i)
      master.push_back(static_cast<char>(bytes[1120 + i]));
    for (int i = 0; i < 2 && bytes[1122 + i]; ++i)
      sub.push_back(static_cast<char>(bytes[1122 + i]));
    // Sub unit labels as stored; the master label without the blank some
    // files store after it ("' ").
    std::string trimmed = master;
    while (!trimmed.empty() && trimmed.back() == ' ')
      trimmed.pop_back();
    EXPECT_EQ(std::string(OdAnsiString(units.masterUnitName).c_str()), trimmed);
    EXPECT_EQ(std::string(OdAnsiString(units.subUnitName).c_str()), sub);
    EXPECT_EQ(trimmed, f.masterLabel);
    ++labels[trimmed];
    if (std::string(f.file) == "tika/1344468370.dgn")
      EXPECT_EQ(settings->getGlobalOrigin(), OdGePoint3d(-2147483648.0, -2147483648.0, 0.0));
  }
  EXPECT_EQ(labels["ft"], 11);
  EXPECT_EQ(labels["'"], 7);
  EXPECT_EQ(labels["mu"], 1);
}

TEST(V7RealFiles, ThreeDFilesAreToldByTheirHeader)
{
  if (!dataPresent())
    GTEST_SKIP() << "no V7 test data in " << kRoot;
  const std::set<std::string> threeD = {"tika/1344469865.dgn", "tika/1344470002.dgn", "tika/1344470120.dgn",
                                        "mspython/palmaterialsmsj.dgn"};
  for (const Figures& f : kFiles)
  {
    const std::vector<std::uint8_t> bytes = v7files::bytesOf(kRoot + "/" + f.file);
    auto in = readerOf(bytes);
    CIsffRecordsList list;
    I_dgLibraryImpl::readRecords(*in, -1, &list, 1, nullptr, true);
    EXPECT_EQ(in->is3d(), threeD.count(f.file) == 1) << f.file;
    EXPECT_EQ(list.getCount(), 1u) << f.file;
  }
}
