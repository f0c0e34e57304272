// The V7 drawings of the test data read into record trees: no element of
// these kinds dropped, their records as many as a walk of the element
// headers finds, and their points those of an outside reader.
#include "../dgn_testkit/V7TestFiles.h"
#include "V7LinearFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "OdAnsiString.h"
#include "v7io/linear/IsffLinear.h"

using namespace v7lin;

namespace
{
std::uint16_t wordAt(const std::vector<std::uint8_t>& b, std::size_t at)
{
  return at + 1 < b.size() ? static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)) : 0;
}

// The kinds of these records.
bool isOurKind(int type)
{
  switch (type)
  {
  case 3: case 4: case 6: case 11: case 12: case 14: case 15: case 16: case 18: case 19: case 22: case 23:
  case 24: case 27:
    return true;
  default:
    return false;
  }
}

// What a walk of the element headers finds: the non-deleted elements of
// each type at every depth, and those not inside a complex chain, complex
// shape, surface or solid (whose component counts, word 19, count every
// non-deleted element after them at any depth).
struct HeaderWalk
{
  std::map<int, int> everywhere;
  std::map<int, int> outsideComplex;
};

HeaderWalk walkHeaders(const std::vector<std::uint8_t>& b)
{
  HeaderWalk walk;
  std::vector<int> open;
  std::size_t pos = 0;
  while (pos + 4 <= b.size())
  {
    const std::uint16_t w0 = wordAt(b, pos), w1 = wordAt(b, pos + 2);
    const int type = (w0 >> 8) & 0x7F;
    if (w0 == 0xFFFF || type == 127)
      break;
    if (!(w0 & 0x8000))
    {
      // Every open count takes the element, however deep it lies.
      const bool inside = !open.empty();
      for (int& left : open)
        --left;
      while (!open.empty() && open.back() <= 0)
        open.pop_back();
      ++walk.everywhere[type];
      if (!inside)
        ++walk.outsideComplex[type];
      const std::uint16_t components = wordAt(b, pos + 38);
      if ((type == 12 || type == 14 || type == 18 || type == 19) && components > 0)
        open.push_back(components);
    }
    pos += 4 + 2 * std::size_t(w1);
  }
  return walk;
}

struct FirstPoint
{
  int type = 0;
  int count = 0;
  double x = 0, y = 0, z = 0;
  bool operator<(const FirstPoint& o) const
  {
    if (type != o.type)
      return type < o.type;
    if (count != o.count)
      return count < o.count;
    if (x != o.x)
      return x < o.x;
    if (y != o.y)
      return y < o.y;
    return z < o.z;
  }
};

// The records of every depth; `outside` collects the first points of the
// lines, line strings and shapes that are no components of a complex
// chain, complex shape, surface or solid.
void collect(CIsffRecordsList& list, bool insideComplex, std::map<int, int>& counts, std::vector<CIsffShape*>& outside)
{
  for (OdUInt32 i = 0; i < list.getCount(); ++i)
  {
    CRecHeader* record = list.getAt(i);
    if (!record)
      continue;
    const int type = record->getType();
    if (isOurKind(type))
      ++counts[type];
    if (!insideComplex && (type == 3 || type == 4 || type == 6))
      if (CIsffShape* shape = dynamic_cast<CIsffShape*>(record))
        outside.push_back(shape);
    if (CIsffRecordsList* components = odIsffComponents(record))
      collect(*components, insideComplex || type == 12 || type == 14 || type == 18 || type == 19, counts, outside);
  }
}

class V7LinearRealFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    files = v7files::all();
    if (files.empty())
      GTEST_SKIP() << "no V7 drawings under " << VT_TESTDATA;
  }
  std::vector<std::string> files;
};

TEST_F(V7LinearRealFiles, RecordsOfEveryDepthMatchTheHeaderWalk)
{
  for (const std::string& path : files)
  {
    const std::vector<std::uint8_t> bytes = v7files::bytesOf(path);
    CIsffInStream in(bytes.data(), bytes.size());
    CIsffRecordsList list;
    I_dgLibraryImpl::readRecords(in, -1, &list, -1, nullptr, true);
    for (const OdString& warning : in.warnings())
      ADD_FAILURE() << path << ": " << OdAnsiString(warning).c_str();
    std::map<int, int> counts;
    std::vector<CIsffShape*> outside;
    collect(list, false, counts, outside);
    const HeaderWalk walk = walkHeaders(bytes);
    for (const auto& entry : walk.everywhere)
      if (isOurKind(entry.first))
        EXPECT_EQ(counts[entry.first], entry.second) << path << " type " << entry.first;
    for (const auto& entry : counts)
      EXPECT_EQ(walk.everywhere.count(entry.first), 1u) << path << " type " << entry.first;
  }
}

// Coordinates as the outside reader gives them: master units less the
// global origin (the header's counts at bytes 1112 and 1116, its origin at
// 1240 in units of resolution).
TEST_F(V7LinearRealFiles, FirstPointsEqualTheOutsideReaders)
{
  int compared = 0;
  for (const std::string& path : files)
  {
    std::string text;
    const int status = v7files::runOutsideScript("tests/dgn_v7_linear/gdal_first_points.py", path, text);
    if (status == 3)
      GTEST_SKIP() << "the GDAL bindings for python3 are not installed";
    ASSERT_EQ(status, 0) << path;
    std::vector<FirstPoint> outsider;
    std::istringstream lines(text);
    FirstPoint fp;
    while (lines >> fp.type >> fp.count >> fp.x >> fp.y >> fp.z)
      outsider.push_back(fp);

    const std::vector<std::uint8_t> bytes = v7files::bytesOf(path);
    ASSERT_GT(bytes.size(), 1264u);
    const std::int32_t subPerMaster = static_cast<std::int32_t>((std::uint32_t(wordAt(bytes, 1112)) << 16) | wordAt(bytes, 1114));
    const std::int32_t uorPerSub = static_cast<std::int32_t>((std::uint32_t(wordAt(bytes, 1116)) << 16) | wordAt(bytes, 1118));
    const double uorPerMaster = double(subPerMaster) * double(uorPerSub);
    ASSERT_GT(uorPerMaster, 0.0) << path;
    const double origin[3] = {CIsffInStream::decodeDFloat(bytes.data() + 1240),
                              CIsffInStream::decodeDFloat(bytes.data() + 1248),
                              CIsffInStream::decodeDFloat(bytes.data() + 1256)};

    CIsffInStream in(bytes.data(), bytes.size());
    CIsffRecordsList list;
    I_dgLibraryImpl::readRecords(in, -1, &list, -1, nullptr, true);
    std::map<int, int> counts;
    std::vector<CIsffShape*> outside;
    collect(list, false, counts, outside);
    std::vector<FirstPoint> ours;
    for (CIsffShape* shape : outside)
    {
      if (shape->getNumPoints() == 0)
        continue;
      const OdGePoint3d q = shape->getPoint(0);
      FirstPoint f;
      f.type = shape->getType();
      f.count = shape->getNumPoints();
      f.x = (q.x - origin[0]) / uorPerMaster;
      f.y = (q.y - origin[1]) / uorPerMaster;
      f.z = (q.z - origin[2]) / uorPerMaster;
      ours.push_back(f);
    }
    ASSERT_EQ(ours.size(), outsider.size()) << path;
    std::sort(ours.begin(), ours.end());
    std::sort(outsider.begin(), outsider.end());
    int mismatches = 0;
    for (std::size_t i = 0; i < ours.size() && mismatches < 5; ++i)
    {
      const FirstPoint& a = ours[i];
      const FirstPoint& b = outsider[i];
      auto near = [](double u, double v) { return std::fabs(u - v) <= 1e-9 * std::max(1.0, std::fabs(v)); };
      const bool same = a.type == b.type && a.count == b.count && near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z);
      if (!same)
        ++mismatches;
      EXPECT_TRUE(same) << path << " #" << i << ": type " << a.type << "/" << b.type << " count " << a.count << "/"
                        << b.count << " (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                        << ", " << b.z << ")";
    }
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(files.size()));
}
} // namespace
