#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "elements/DgElement.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgRecordOnlyElements.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"

using namespace dgel;

namespace
{
// The record read by the element base alone: a class of no code of its own
// keeps every answer of the base (proxies draw and measure their geometry
// cache instead).
OdDgElementPtr loadRecord(const std::vector<OdUInt8>& r)
{
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdDgElementPtr e = OdDgElement::cast(OdDgWhiteMaterial::desc()->create().get());
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  return e;
}

class DgElementRecord : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(DgElementRecord, OpenModesAndClose)
{
  OdDgElementPtr e = OdDgElement::cast(OdDgProxyElement::desc()->create().get());
  EXPECT_EQ(e->recordFlags(), 0x021C);
  EXPECT_EQ(e->openMode(), kDgForWrite);
  EXPECT_TRUE(e->isNewElement());
  EXPECT_TRUE(e->isModified());
  struct Case
  {
    OdDgOpenMode mode;
    OdUInt16 bits;
  } cases[] = {{kDgForRead, 0x08}, {kDgForWrite, 0x18}, {kDgForNotify, 0x38}};
  for (const Case& c : cases)
  {
    e->setOpenMode(c.mode);
    EXPECT_EQ(e->recordFlags() & 0x38, c.bits);
    // Write is tested first: an element open to be told answers write.
    EXPECT_EQ(e->getOpenMode(), c.mode == kDgForNotify ? kDgForWrite : c.mode);
  }
  e->closeRecord();
  EXPECT_EQ(e->getOpenMode(), kDgNotOpen);
  EXPECT_EQ(e->recordFlags() & ~0xE001, 0);
}

TEST_F(DgElementRecord, LoadedRecordIsClosedAndUnchanged)
{
  OdDgElementPtr e = loadRecord(graphicRecord(3, 140, 140, 5));
  EXPECT_FALSE(e->isModified());
  EXPECT_FALSE(e->isNewElement());
  EXPECT_EQ(e->openMode(), kDgNotOpen);
}

TEST_F(DgElementRecord, SettersReachTheRecordBytesOrReportTheRefusal)
{
  std::vector<OdUInt8> r = graphicRecord(3, 140, 140, 5);
  OdDgElementPtr e = loadRecord(r);
  EXPECT_EQ(e->setColorIndex(17), eOk);
  EXPECT_EQ(e->setLineWeight(4), eOk);
  EXPECT_EQ(e->setLineStyleEntryId(2), eOk);
  EXPECT_EQ(e->setElementClass(3), eOk);
  EXPECT_TRUE(e->isModified());
  EXPECT_EQ(e->recordFlags() & OdDgRecordFlags::kGraphicsChanged, OdDgRecordFlags::kGraphicsChanged);
  OdDgByteArray out;
  e->writeRecord(out);
  ASSERT_EQ(out.size(), r.size());
  EXPECT_EQ(getU32(out, 56), 17u);
  EXPECT_EQ(getU32(out, 52), 4u);
  EXPECT_EQ(getU32(out, 48), 2u);
  EXPECT_EQ(getU16(out, 44) & 0xF, 3);
  EXPECT_TRUE(std::equal(out.begin() + 108, out.end(), r.begin() + 108));

  // Refused values leave both the element and its bytes as they were.
  EXPECT_EQ(e->setLineWeight(40), eInvalidInput);
  EXPECT_EQ(e->setElementClass(16), eInvalidInput);
  EXPECT_EQ(e->setGroupValue(0x10000), eInvalidInput);
  OdDgByteArray again;
  e->writeRecord(again);
  EXPECT_EQ(again, out);

  // A record without a display block refuses every symbology setter.
  std::vector<OdUInt8> plain = graphicRecord(66, 60, 60, 6);
  putU16(plain, 6, 0);
  OdDgElementPtr p = loadRecord(plain);
  EXPECT_EQ(p->setColorIndex(1), eInvalidInput);
  EXPECT_EQ(p->setLineWeight(1), eInvalidInput);
  EXPECT_FALSE(p->isModified());
  // Nor has it extents: whatever the box held before is made invalid, so
  // a caller adding it to its own box gains nothing.
  OdGeExtents3d ext(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1));
  EXPECT_EQ(p->getGeomExtents(ext), eNotApplicable);
  EXPECT_EQ(ext.minPoint(), OdGePoint3d(1e20, 1e20, 1e20));
  EXPECT_EQ(ext.maxPoint(), OdGePoint3d(-1e20, -1e20, -1e20));
  OdGeExtents3d inView(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1));
  EXPECT_EQ(p->getGeomExtentsForView(OdDgElementId(), inView), eNotApplicable);
  EXPECT_EQ(inView.minPoint(), OdGePoint3d(1e20, 1e20, 1e20));
}

TEST_F(DgElementRecord, ExtentsComeFromTheStoredRange)
{
  std::vector<OdUInt8> r = graphicRecord(3, 140, 140, 5);
  const OdInt64 range[6] = {-5, 10, 0, 20, 30, 0};
  for (int i = 0; i < 6; ++i)
    putI64(r, 60 + 8 * i, range[i]);
  OdGeExtents3d ext;
  ASSERT_EQ(loadRecord(r)->getGeomExtents(ext), eOk);
  EXPECT_EQ(ext.minPoint(), OdGePoint3d(-5, 10, 0));
  EXPECT_EQ(ext.maxPoint(), OdGePoint3d(15, 40, 0));
  putI64(r, 60 + 8 * 3, -1);                 // an inverted box
  EXPECT_EQ(loadRecord(r)->getGeomExtents(ext), eInvalidExtents);
}

TEST_F(DgElementRecord, LinkagesAreReadFromTheAttributeAreaAndWrittenBack)
{
  // Fixed part of 108 bytes, then a thickness linkage (12 bytes) and a
  // string linkage (8 bytes): in the file the larger id comes first.
  std::vector<OdUInt8> r = graphicRecord(3, 128, 108, 5);
  putU16(r, 108, 0x1003);
  putU16(r, 110, 0x56D4);
  putU16(r, 116, 0x1005);
  putU16(r, 118, 0x56D2);
  OdDgElementPtr e = loadRecord(r);
  EXPECT_EQ(e->linkages().size(), 2u);
  EXPECT_TRUE(e->hasLinkage(0x56D4));
  OdDgByteArray out;
  e->writeRecord(out);
  EXPECT_EQ(out, r);                   // unchanged linkages keep their file order

  const OdUInt8 six[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(e->addRawLinkage(0, six, 4), eInvalidInput);
  EXPECT_EQ(e->addRawLinkage(0, six, 6), eOk);
  EXPECT_EQ(e->addRawLinkage(0x56E4, six, 3), eOk);
  EXPECT_EQ(e->removeLinkages(0x56D4), 1u);
  e->writeRecord(out);
  // Fixed part, header-only linkage, 0x56D2, then 0x56E4 (4 + 3 bytes, one
  // word more); the word count follows.
  ASSERT_EQ(out.size(), 108u + 8u + 12u + 8u);
  EXPECT_EQ(getU32(out, 8), (out.size() - 4) / 2);
  EXPECT_TRUE(std::equal(out.begin() + 110, out.begin() + 116, six));
  EXPECT_EQ(getU16(out, 118), 0x56D2);
  EXPECT_EQ(getU16(out, 130), 0x56E4);
  // The changed flag of the added linkage stays while the record is only
  // copied (copies, undo images, clones); the file loses it.
  EXPECT_NE(getU16(out, 128) & 0x2000, 0);
  OdDgByteArray copied;
  odDgCopyOfElement(*e)->writeRecord(copied);
  ASSERT_EQ(copied.size(), out.size());
  EXPECT_NE(getU16(copied, 128) & 0x2000, 0);
  OdDgByteArray stored;
  e->writeRecordForStoring(stored);
  ASSERT_EQ(stored.size(), out.size());
  EXPECT_EQ(getU16(stored, 128) & 0x2000, 0);
  EXPECT_EQ(getU16(stored, 130), 0x56E4);
  // Stored, the element's own linkages lose the flag as well: a copy made
  // after the save holds what the file holds.
  OdDgByteArray again;
  e->writeRecord(again);
  EXPECT_EQ(again, stored);
  OdDgByteArray copiedAfter;
  odDgCopyOfElement(*e)->writeRecord(copiedAfter);
  EXPECT_EQ(getU16(copiedAfter, 128) & 0x2000, 0);

  // The written record reads back into the same linkages.
  OdDgElementPtr back = loadRecord(out);
  EXPECT_EQ(back->linkages().size(), 3u);
  EXPECT_TRUE(back->hasLinkage(0x56E4));
}

TEST_F(DgElementRecord, MalformedAttributeOffsetsLeaveNoLinkagesAndKeepTheBytes)
{
  struct Case
  {
    const char* name;
    OdUInt32 attributeWords;
  } cases[] = {
      {"offset beyond the record", 200},
      {"offset inside the header", 10},
      {"offset equal to the end", 62},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<OdUInt8> r = graphicRecord(3, 128, 108, 5);
    putU32(r, 12, c.attributeWords);
    putU16(r, 108, 0x1003);
    putU16(r, 110, 0x56D4);
    OdDgElementPtr e = loadRecord(r);
    EXPECT_TRUE(e->linkages().empty());
    OdDgByteArray out;
    e->writeRecord(out);
    EXPECT_EQ(out, r);
  }
}

TEST_F(DgElementRecord, TraitsFollowTheDisplayBlock)
{
  struct Case
  {
    OdUInt32 color;
    OdCmEntityColor::ColorMethod method;
    OdUInt32 weight;
    int tracedWeight;
  } cases[] = {
      {0xFFFFFFFF, OdCmEntityColor::kByLayer, 0xFFFFFFFF, -1},
      {0xFFFFFFFE, OdCmEntityColor::kByBlock, 0xFFFFFFFE, -2},
      {3, OdCmEntityColor::kByDgnIndex, 7, 7},
  };
  for (const Case& c : cases)
  {
    std::vector<OdUInt8> r = graphicRecord(3, 140, 140, 5);
    putU32(r, 56, c.color);
    putU32(r, 52, c.weight);
    RecordingTraits t;
    EXPECT_EQ(loadRecord(r)->setAttributes(&t), 0x01u);
    ASSERT_TRUE(t.colorSet);
    EXPECT_EQ(t.given.colorMethod(), c.method);
    if (c.method == OdCmEntityColor::kByDgnIndex)
    {
      EXPECT_EQ(static_cast<OdUInt32>(t.given.color() & 0xFFFF), c.color);
    }
    EXPECT_EQ(t.weight, c.tracedWeight);
  }
  std::vector<OdUInt8> hidden = graphicRecord(3, 140, 140, 5);
  putU16(hidden, 44, 0x0080);
  EXPECT_EQ(loadRecord(hidden)->subSetAttributes(nullptr), 0x11u);
}

TEST_F(DgElementRecord, ThicknessTransparencyAndLineStyleScale)
{
  struct Case
  {
    OdInt16 type;
    bool takesThickness;
  } cases[] = {{3, true}, {7, false}, {33, false}, {35, false}, {17, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.type);
    OdDgElementPtr e = loadRecord(graphicRecord(c.type, 200, 200, 5));
    e->setThickness(5.0);
    EXPECT_EQ(e->getThickness(), c.takesThickness ? 5.0 : 0.0);
    e->setThickness(0.0);
    EXPECT_EQ(e->getThickness(), 0.0);
  }
  OdDgElementPtr e = loadRecord(graphicRecord(3, 140, 140, 5));
  EXPECT_EQ(e->getTransparency(), 0x020000FFu);
  e->setTransparency(0x020000BF);
  RecordingTraits t;
  e->setAttributes(&t);
  EXPECT_EQ(t.transparencyGiven.alpha(), 0xBF);
  e->setLineStyleScale(2.0);
  EXPECT_TRUE(e->isLineStyleChanged());
  e->setLineStyleScale(2.0 + 1e-12);
  EXPECT_EQ(e->getLineStyleScale(), 2.0);
  e->setLineStyleScale(2.5);
  EXPECT_EQ(e->getLineStyleScale(), 2.5);

  struct Kind
  {
    OdInt16 type;
    bool thickness, area;
  } kinds[] = {{2, true, true}, {3, false, false}, {6, true, true}, {14, true, true}, {15, true, true},
               {36, false, true}, {17, true, false}, {105, true, false}};
  for (const Kind& k : kinds)
  {
    OdDgElementPtr x = loadRecord(graphicRecord(k.type, 200, 200, 5));
    EXPECT_EQ(x->isThicknessKind(), k.thickness) << k.type;
    EXPECT_EQ(x->isAreaKind(), k.area) << k.type;
  }
}

TEST_F(DgElementRecord, WhichElementsAreDisplayed)
{
  struct Case
  {
    const char* name;
    OdUInt16 props;
    OdInt64 lowX;
    bool block;
    bool shown;
  } cases[] = {
      {"plain", 0x0000, 0, true, true},
      {"invisible", 0x0080, 0, true, false},
      {"class 5", 0x0005, 0, true, false},
      {"class 6", 0x0006, 0, true, false},
      {"class 4", 0x0004, 0, true, true},
      {"range never computed", 0x0000, std::numeric_limits<OdInt64>::min(), true, false},
      {"no display block", 0x0000, 0, false, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<OdUInt8> r = graphicRecord(3, 140, 140, 5);
    if (!c.block)
      putU16(r, 6, 0);
    putU16(r, 44, c.props);
    putI64(r, 60, c.lowX);
    OdDgElementPtr e = loadRecord(r);
    EXPECT_EQ(odDgIsElementDisplayed(*e), c.shown);
    EXPECT_EQ(e->subSetAttributes(nullptr), c.shown ? 0x01u : 0x11u);
  }
}

namespace
{
// A fill-family linkage (0x41): kind word, a word 1, then a double.
std::vector<OdUInt8> fillFamilyData(OdUInt16 kind, double value)
{
  std::vector<OdUInt8> data(12, 0);
  data[0] = static_cast<OdUInt8>(kind);
  data[2] = 1;
  std::memcpy(data.data() + 4, &value, sizeof value);
  return data;
}

std::size_t transparencyLinkages(const OdDgElement& e)
{
  std::size_t n = 0;
  for (const OdDgLinkageBytes* b : e.linkages().linkages(0x41))
    n += b->size() >= 16 && (*b)[4] == 9 && (*b)[5] == 0;
  return n;
}
} // namespace

// A file's transparency linkage is the element's transparency: the first
// one counts, its opacity truncated to an alpha and bounded to 0..255.
TEST_F(DgElementRecord, TransparencyIsReadFromTheFirstTransparencyLinkage)
{
  const struct
  {
    double stored;
    OdUInt32 read;
  } cases[] = {{0.25, 0x020000BF}, {1.5, 0x02000000}, {-0.5, 0x020000FF}, {0.0, 0x020000FF},
               {1.0, 0x02000000}, {1.0 - 128 / 255.0, 0x02000080}, {std::nan(""), 0x020000FF}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.stored);
    OdDgElementPtr e = loadRecord(graphicRecord(3, 140, 140, 5));
    e->setOpenMode(kDgForWrite);
    const std::vector<OdUInt8> display = fillFamilyData(16, 0.0);
    const std::vector<OdUInt8> first = fillFamilyData(9, c.stored), second = fillFamilyData(9, 0.9);
    ASSERT_EQ(e->addRawLinkage(0x41, display.data(), display.size()), eOk);
    ASSERT_EQ(e->addRawLinkage(0x41, first.data(), first.size()), eOk);
    // Adding a fill-family linkage refreshes the value at once.
    EXPECT_EQ(e->getTransparency(), c.read);
    ASSERT_EQ(e->addRawLinkage(0x41, second.data(), second.size()), eOk);
    OdDgByteArray bytes;
    e->writeRecord(bytes);
    OdDgElementPtr back = loadRecord(std::vector<OdUInt8>(bytes.begin(), bytes.end()));
    EXPECT_EQ(back->getTransparency(), c.read);
  }
  EXPECT_EQ(loadRecord(graphicRecord(3, 140, 140, 5))->getTransparency(), 0x020000FFu);
}

// Setting the transparency keeps it in the linkages at once: an alpha
// below 255 as one transparency linkage, anything else as none; the other
// fill-family linkages stay.
TEST_F(DgElementRecord, SettingTheTransparencyRewritesItsLinkage)
{
  const struct
  {
    OdUInt32 value;
    std::size_t linkages;
  } cases[] = {{0x02000080, 1}, {0x020000FF, 0}, {0x02000000, 1}, {0x01000080, 0}, {0x020000BF, 1}};
  OdDgElementPtr e = loadRecord(graphicRecord(3, 140, 140, 5));
  e->setOpenMode(kDgForWrite);
  const std::vector<OdUInt8> display = fillFamilyData(16, 0.0);
  ASSERT_EQ(e->addRawLinkage(0x41, display.data(), display.size()), eOk);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.value);
    e->setTransparency(c.value);
    EXPECT_EQ(e->getTransparency(), c.value);
    EXPECT_EQ(transparencyLinkages(*e), c.linkages);
    EXPECT_EQ(e->linkages().linkages(0x41).size(), 1 + c.linkages);
    OdDgByteArray bytes;
    e->writeRecord(bytes);
    OdDgElementPtr back = loadRecord(std::vector<OdUInt8>(bytes.begin(), bytes.end()));
    EXPECT_EQ(back->getTransparency(), c.linkages ? c.value : 0x020000FFu);
    EXPECT_EQ(back->getDisplayStyleIndex(), 0);
  }
}
