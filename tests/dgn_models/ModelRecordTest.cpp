#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <dirent.h>
#include <limits>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "models/DgModelRecord.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace
{
template <typename T>
T at(const OdDgModelBytes& b, std::size_t pos)
{
  T v;
  std::memcpy(&v, b.data() + pos, sizeof v);
  return v;
}

template <typename T>
void put(OdDgModelBytes& b, std::size_t pos, T v)
{
  std::memcpy(b.data() + pos, &v, sizeof v);
}

OdResult errorOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// A header as a new model writes it, named "Model".
OdDgModelBytes newModelStream()
{
  CDGModel m;
  m.setName(OdString("Model"));
  return m.toStream(0, 1234.0);
}

std::vector<std::string> v8Files()
{
  std::vector<std::string> files;
  for (const char* sub : {"/dgn/v8/mspython", "/dgn/v8/tika"})
  {
    const std::string dir = std::string(VT_TESTDATA) + sub;
    if (DIR* d = opendir(dir.c_str()))
    {
      while (dirent* e = readdir(d))
      {
        const std::string name = e->d_name;
        if (name.size() > 4 && (name.rfind(".dgn") == name.size() - 4))
          files.push_back(dir + "/" + name);
      }
      closedir(d);
    }
  }
  return files;
}
} // namespace

TEST(DgModelRecord, NewModelWrittenAtOnce)
{
  const OdDgModelBytes s = newModelStream();
  ASSERT_GT(s.size(), CDGModel::kFixedSize);
  EXPECT_EQ(1u, at<OdUInt32>(s, 0));                                   // count 0 stored as 1
  EXPECT_EQ(66u, at<OdUInt16>(s, 4100));
  EXPECT_EQ(248u, at<OdUInt32>(s, 4108));
  EXPECT_EQ(32u, at<OdUInt32>(s, 4112));
  EXPECT_EQ(CDGModel::kUnassignedHandle, at<OdUInt64>(s, 4116));
  // The words to follow reach exactly to the end of the linkage area.
  EXPECT_EQ(s.size(), 4100 + 2 * static_cast<std::size_t>(at<OdUInt32>(s, 4104)));
  EXPECT_EQ(1234.0, at<double>(s, 4124));
  EXPECT_EQ(1234.0, at<double>(s, 4236));
  // Standard units: master metre, sub millimetre, storage metre, base 1 metric.
  EXPECT_EQ(1u | (2u << 3), at<OdUInt32>(s, 4172) & 0x3F);
  EXPECT_EQ(1000.0, at<double>(s, 4196));
  EXPECT_EQ(10000.0, at<double>(s, 4324));

  CDGModel back;
  ASSERT_EQ(0, back.readFromStream(&s));
  EXPECT_EQ(OdString("Model"), back.getName());
  EXPECT_EQ(OdString("m"), back.masterUnit().label);
  EXPECT_EQ(OdString("mm"), back.subUnit().label);
  EXPECT_TRUE(back.storageUnit().label.isEmpty());                     // not stored
  EXPECT_TRUE(back.is3d());
  EXPECT_FALSE(back.unitsRepaired());
  EXPECT_FALSE(back.linkageAreaIgnored());
  // Written again with the same time it is the same stream.
  EXPECT_EQ(s, back.toStream(1, 1234.0));
}

TEST(DgModelRecord, NullDataAndWriterAreInvalidInput)
{
  CDGModel m;
  EXPECT_EQ(5, m.readFromStream(nullptr));
  EXPECT_EQ(5, m.writeToStream(nullptr, 1));
  CDGModel::Writer empty;
  EXPECT_EQ(5, m.writeToStream(&empty, 1));
}

TEST(DgModelRecord, ColourBytesAndTypeThree)
{
  OdDgModelBytes s = newModelStream();
  s[4548] = 0x11;
  s[4549] = 0x22;
  s[4550] = 0x33;
  CDGModel m;
  ASSERT_EQ(0, m.readFromStream(&s));
  EXPECT_EQ(0x332211u, m.getInfo().backgroundColor);
  const OdDgModelBytes out = m.toStream(1, 1234.0);
  EXPECT_EQ(0x11, out[4548]);
  EXPECT_EQ(0x33, out[4550]);

  m.setType(3);
  EXPECT_EQ(3, m.getType());
  EXPECT_EQ(0, m.getInfo().type);
  EXPECT_FALSE(m.is3d());
  m.setType(1);
  EXPECT_EQ(1, m.getType());
  EXPECT_EQ(0u, m.getInfo().flags & (1u << 10));
}

TEST(DgModelRecord, ReadOnlyRecordStillTakesNames)
{
  // The model table reader names records whatever their flags; the model's
  // own setters are the ones that refuse.
  CDGModel m;
  m.setReadOnly(true);
  m.setName(OdString("x"));
  m.setDescription(OdString("y"));
  EXPECT_EQ(OdString("x"), m.getName());
  EXPECT_EQ(OdString("y"), m.getDescription());
  EXPECT_TRUE(m.isReadOnly());
}

TEST(DgModelRecord, TableNameSurvivesAHeaderWithoutOne)
{
  CDGModel bare;
  const OdDgModelBytes s = bare.toStream(1, 1.0);   // labels only, no name
  CDGModel m;
  m.setName(OdString("From table"));
  m.setDescription(OdString("Described"));
  ASSERT_EQ(0, m.readFromStream(&s));
  EXPECT_EQ(OdString("From table"), m.getName());
  EXPECT_EQ(OdString("Described"), m.getDescription());
  // A header with a name of its own wins.
  const OdDgModelBytes named = newModelStream();
  ASSERT_EQ(0, m.readFromStream(&named));
  EXPECT_EQ(OdString("Model"), m.getName());
}

TEST(DgModelRecord, HostileHeadersLoadAsErrorsOrDefaults)
{
  const OdDgModelBytes good = newModelStream();
  // Shorter than the fixed part: an error, the record unchanged.
  {
    CDGModel m;
    m.setName(OdString("kept"));
    OdDgModelBytes s(good.begin(), good.begin() + 4595);
    EXPECT_EQ(eEndOfFile, errorOf([&] { m.readFromStream(&s); }));
    EXPECT_EQ(OdString("kept"), m.getName());
    EXPECT_EQ(1u, m.getInfo().flags);
  }
  // Linkage areas the header places outside the data are not read.
  struct Case
  {
    const char* what;
    OdUInt32 wordsToFollow;
    OdUInt32 attributeOffset;
  } cases[] = {
      {"words past the end", 0xFFFFFFFFu, 248},
      {"offset past the end", 0xFFFFFFFFu, 0xFFFFFFF0u},
      {"offset inside the fixed part", 300, 10},
      {"fewer words than the offset", 100, 248},
  };
  for (const Case& c : cases)
  {
    OdDgModelBytes s = good;
    put<OdUInt32>(s, 4104, c.wordsToFollow);
    put<OdUInt32>(s, 4108, c.attributeOffset);
    CDGModel m;
    ASSERT_EQ(0, m.readFromStream(&s)) << c.what;
    EXPECT_TRUE(m.linkageAreaIgnored()) << c.what;
    EXPECT_TRUE(m.linkages().empty()) << c.what;
  }
  // A larger offset: the bytes between the fixed part and the area are skipped.
  {
    OdDgModelBytes s = good;
    const std::size_t area = s.size() - CDGModel::kFixedSize;
    s.insert(s.begin() + CDGModel::kFixedSize, 8, 0xEE);
    put<OdUInt32>(s, 4108, 252);
    put<OdUInt32>(s, 4104, static_cast<OdUInt32>(252 + area / 2));
    CDGModel m;
    ASSERT_EQ(0, m.readFromStream(&s));
    EXPECT_FALSE(m.linkageAreaIgnored());
    EXPECT_EQ(OdString("Model"), m.getName());
    EXPECT_EQ(good, m.toStream(1, 1234.0));
  }
  // Units that cannot convert are replaced by the standard ones.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct
  {
    std::size_t offset;
    double value;
  } units[] = {{4180, 0.0}, {4188, nan}, {4196, -1.0}, {4204, inf}, {4324, 0.0}, {4332, nan}, {4340, 0.0},
                 {4332, 1e300}, {4340, 1e-300}, {4324, 1e200}};
  for (const auto& u : units)
  {
    OdDgModelBytes s = good;
    put<double>(s, u.offset, u.value);
    CDGModel m;
    ASSERT_EQ(0, m.readFromStream(&s)) << u.offset;
    EXPECT_TRUE(m.unitsRepaired()) << u.offset;
    for (int from = 0; from < 5; ++from)
      for (int to = 0; to < 5; ++to)
      {
        const double f = m.getUnitConversionFactor(from, to);
        EXPECT_TRUE(std::isfinite(f) && f > 0.0) << u.offset << " " << from << "->" << to;
      }
  }
}

TEST(DgModelRecord, UnitConversionFactors)
{
  CDGModel m;
  m.setMasterUnit(UnitDefinition{1, 1, 10000.0, 3048.0, OdString("ft")});
  m.setStorageUnit(UnitDefinition{1, 2, 1.0, 1.0, OdString()}, 10000.0);
  EXPECT_NEAR(0.000328084, m.getUnitConversionFactor(0, 3), 1e-9);
  m.setWorkingUnitKind(OdDgModelUnits::kMaster);
  EXPECT_NEAR(10.0, m.convertUORsToWorkingUnits(30480.0), 1e-9);
  EXPECT_NEAR(30480.0, m.convertWorkingUnitsToUORs(10.0), 1e-6);
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(1.0, m.getUnitConversionFactor(k, k));
  EXPECT_EQ(1.0, m.getUnitConversionFactor(7, 0));
  EXPECT_EQ(1.0, m.getUnitConversionFactor(0, -1));
  // Sub units are millimetres: 1000 per metre, 10 per storage metre's UOR... per 10000 UORs.
  EXPECT_NEAR(0.1, m.getUnitConversionFactor(0, 4), 1e-12);
  EXPECT_NEAR(1.0 / 0.3048, m.getUnitConversionFactor(2, 3), 1e-12);
  // Refused units leave the record as it was.
  EXPECT_EQ(eInvalidInput, errorOf([&] { m.setSubUnit(UnitDefinition{1, 2, 0.0, 1.0, OdString()}); }));
  EXPECT_EQ(eInvalidInput, errorOf([&] { m.setStorageUnit(m.storageUnit(), -5.0); }));
  EXPECT_EQ(1000.0, m.subUnit().numerator);
  EXPECT_EQ(10000.0, m.uorPerStorage());
  // Base and system keep 1 and 2 only.
  m.setSubUnit(UnitDefinition{7, 5, 100.0, 1.0, OdString("cm")});
  EXPECT_EQ(0u, m.subUnit().base);
  EXPECT_EQ(0u, m.subUnit().system);
}

// Every model header of the sample files: the fields equal the bytes of the
// stream, and writing it back gives the stream again except for the two
// times, which take the time of writing.
TEST(DgModelRecord, SampleFilesReadAndRoundTrip)
{
  const std::vector<std::string> files = v8Files();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test files under " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int headers = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(file.c_str()));
    }
    catch (const OdError&)
    {
      continue;  // files the loader refuses are the loader's tests' business
    }
    for (const OdDgModelPtr& model : db->models())
    {
      const OdDgModelBytes& s = model->headerData();
      if (s.size() < CDGModel::kFixedSize)
        continue;
      ++headers;
      CDGModel m;
      ASSERT_EQ(0, m.readFromStream(&s));
      EXPECT_FALSE(m.linkageAreaIgnored());
      EXPECT_FALSE(m.unitsRepaired());
      EXPECT_EQ(model->getName(), m.getName());
      const OdUInt32 flags = at<OdUInt32>(s, 4168);
      EXPECT_EQ((flags & 1u) != 0, m.is3d());
      EXPECT_EQ((flags & 0x400u) ? 3 : at<OdUInt16>(s, 4134), m.getType());
      EXPECT_EQ(at<OdUInt64>(s, 4116), m.ownHandle());
      EXPECT_EQ(at<double>(s, 4180), m.masterUnit().numerator);
      EXPECT_EQ(at<double>(s, 4188), m.masterUnit().denominator);
      EXPECT_EQ(at<double>(s, 4196), m.subUnit().numerator);
      EXPECT_EQ(at<double>(s, 4204), m.subUnit().denominator);
      EXPECT_EQ(at<double>(s, 4324), m.uorPerStorage());
      EXPECT_EQ(at<OdUInt32>(s, 4172) & 7u, m.masterUnit().base);
      EXPECT_EQ((at<OdUInt32>(s, 4172) >> 3) & 7u, m.masterUnit().system);
      EXPECT_EQ(at<double>(s, 4532), m.getInfo().lineStyleScale);
      EXPECT_EQ(at<double>(s, 4532), m.loadedLineStyleScale());

      const std::size_t end = 4100 + 2 * static_cast<std::size_t>(at<OdUInt32>(s, 4104));
      ASSERT_LE(end, s.size());
      const OdDgModelBytes out = m.toStream(at<OdUInt32>(s, 0), at<double>(s, 4236));
      OdDgModelBytes expected(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(end));
      put<double>(expected, 4124, at<double>(s, 4236));  // the header time takes the time of writing
      if (at<OdUInt32>(s, 0) == 0)
        put<OdUInt32>(expected, 0, 1);
      EXPECT_EQ(expected.size(), out.size());
      std::size_t differ = 0;
      while (differ < expected.size() && differ < out.size() && expected[differ] == out[differ])
        ++differ;
      EXPECT_EQ(expected.size(), differ) << "first difference at byte " << differ;
    }
  }
  EXPECT_GT(headers, 0);
}
