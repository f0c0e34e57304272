// The display style type filter and the two-state views of the legend
// X-attributes, by fixtures and over the drawings' ones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnLoadedElements.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "extensions/DgXAttributesDisplayStyle.h"
#include "elements/DgRecordOnlyElements.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;
typedef OdDgDisplayStyleTypeFilterXAttribute TypeFilter;

class DgDisplayStyleXAttributes : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

void put16(Bytes& out, OdUInt16 v)
{
  out.push_back(static_cast<OdUInt8>(v));
  out.push_back(static_cast<OdUInt8>(v >> 8));
}

void put32(Bytes& out, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}

// A filter payload header.
Bytes header(OdUInt16 filterWord, OdUInt32 mode)
{
  Bytes out;
  put16(out, 0);
  put16(out, filterWord);
  put32(out, mode);
  put32(out, 0);
  return out;
}

// One stored entry: size, two flag bytes, the name and its zero byte.
void putEntry(Bytes& out, const std::string& name, OdUInt8 flag = 1)
{
  put16(out, static_cast<OdUInt16>(name.size() + 5));
  out.push_back(flag);
  out.push_back(0);
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
}

// The stored (zipped) form of a payload, read back through the factory.
OdSmartPtr<TypeFilter> readFilter(const Bytes& payload)
{
  OdSmartPtr<TypeFilter> zipper = TypeFilter::createObject();
  zipper->setData(payload);
  OdDgXAttributePtr x = odDgCreateXAttribute(TypeFilter::kHandlerId, 0, zipper->OdDgXAttribute::getData().data(),
                                             zipper->OdDgXAttribute::getData().size());
  OdSmartPtr<TypeFilter> t = TypeFilter::cast(x.get());
  EXPECT_FALSE(t.isNull());
  return t;
}
} // namespace

TEST_F(DgDisplayStyleXAttributes, TypeFiltersStoreTheirHandlerNamesOnceEachInOrder)
{
  OdSmartPtr<TypeFilter> f = TypeFilter::createObject();
  EXPECT_EQ(f->getData(), header(0x0808, 0));
  EXPECT_EQ(f->getFilterWord(), 0x0808);

  const std::string line = "struct Demo::LineHandler";
  const std::string dimension = "class Demo::DimensionHandler";
  f->addHandlerName(line);
  f->addHandlerName(dimension);
  f->addHandlerName(line);
  f->addHandlerName("");
  ASSERT_EQ(f->getHandlerNameCount(), 2u);
  Bytes expected = header(0x0808, 0);
  putEntry(expected, line);
  putEntry(expected, dimension);
  EXPECT_EQ(f->getData(), expected);

  OdSmartPtr<TypeFilter> back = readFilter(f->getData());
  ASSERT_EQ(back->getHandlerNameCount(), 2u);
  EXPECT_EQ(back->getHandlerName(0), line);
  EXPECT_EQ(back->getHandlerName(1), dimension);
  EXPECT_EQ(back->getHandlerName(2), "");

  // Setting a name held at another index, or past the end, changes nothing.
  back->setHandlerName(1, line);
  back->setHandlerName(7, "struct Demo::ArcHandler");
  EXPECT_EQ(back->getHandlerName(1), dimension);
  EXPECT_EQ(back->getHandlerNameCount(), 2u);
  back->setHandlerName(1, "struct Demo::ArcHandler");
  back->removeHandlerName(0);
  back->removeHandlerName(4);
  ASSERT_EQ(back->getHandlerNameCount(), 1u);
  EXPECT_EQ(back->getHandlerName(0), "struct Demo::ArcHandler");
  Bytes edited = header(0x0808, 0);
  putEntry(edited, "struct Demo::ArcHandler");
  EXPECT_EQ(back->getData(), edited);

  // A name too long for the entry's 16-bit size is refused.
  f->addHandlerName(std::string(0xFFFF, 'x'));
  EXPECT_EQ(f->getHandlerNameCount(), 2u);
}

TEST_F(DgDisplayStyleXAttributes, TypeFilterReadingKeepsTwoModeBitsAndSkipsRepeatedNames)
{
  const std::string a = "struct Demo::ShapeHandler";
  const std::string b = "class Demo::CellHandler";
  Bytes payload = header(0x1234, 6);
  putEntry(payload, a, 7);
  putEntry(payload, "");
  putEntry(payload, a);
  putEntry(payload, b);
  OdSmartPtr<TypeFilter> f = readFilter(payload);
  EXPECT_EQ(f->getFilterWord(), 0x1234);
  EXPECT_EQ(f->getFilterMode(), 2);
  ASSERT_EQ(f->getHandlerNameCount(), 2u);
  EXPECT_EQ(f->getHandlerName(0), a);
  EXPECT_EQ(f->getHandlerName(1), b);
  // Read and not changed: the payload goes back as it came.
  EXPECT_EQ(f->getData(), payload);
  // The mode setter keeps the whole value, and the names stay.
  f->setFilterMode(6);
  EXPECT_EQ(f->getFilterMode(), 6);
  EXPECT_EQ(f->getData()[4], 6);
  EXPECT_EQ(readFilter(f->getData())->getHandlerName(1), b);

  // Entries whose size cannot hold their head or runs past the end stop
  // the reading; what came before stays.
  struct Cut
  {
    OdUInt16 size;
    const char* what;
  } cuts[] = {{0, "size 0"}, {3, "size below the head"}, {200, "past the end"}};
  for (const Cut& c : cuts)
  {
    Bytes damaged = header(0x0808, 1);
    putEntry(damaged, a);
    put16(damaged, c.size);
    put16(damaged, 1);
    putEntry(damaged, b);
    OdSmartPtr<TypeFilter> d = readFilter(damaged);
    ASSERT_EQ(d->getHandlerNameCount(), 1u) << c.what;
    EXPECT_EQ(d->getHandlerName(0), a) << c.what;
  }

  // A payload shorter than its header leaves the fields as they were.
  OdSmartPtr<TypeFilter> shortOne = readFilter(Bytes{0, 0, 1});
  EXPECT_EQ(shortOne->getFilterWord(), 0x0808);
}

TEST_F(DgDisplayStyleXAttributes, LegendModeFlagAndFlagC19AreViewsOfTheirBits)
{
  OdRxObjectPtr o = OdDgDisplayStyleLegendXAttribute::desc()->create();
  OdSmartPtr<OdDgDisplayStyleLegendXAttribute> l = OdDgDisplayStyleLegendXAttribute::cast(o.get());
  ASSERT_FALSE(l.isNull());
  auto word = [&](std::size_t at) {
    const Bytes& p = l->getData();
    OdUInt32 w = 0;
    for (int i = 0; i < 4; ++i)
      w |= OdUInt32(p[at + i]) << (8 * i);
    return w;
  };
  EXPECT_EQ(l->getLegendModeFlag(), 0);
  l->setLegendModeFlag(1);
  EXPECT_EQ(word(4) & 3, 1u);
  EXPECT_EQ(l->getLegendMode(), 1u);
  EXPECT_EQ(l->getLegendModeFlag(), 1);
  l->setLegendMode(0);
  EXPECT_EQ(word(4) & 3, 2u);
  EXPECT_EQ(l->getLegendModeFlag(), 0);
  l->setLegendModeFlag(5);
  EXPECT_EQ(word(4) & 3, 0u);

  l->setFlagC19(2);
  EXPECT_FALSE(l->getFlagC19());
  l->setFlagC19(1);
  EXPECT_TRUE(l->getFlagC19());
  EXPECT_EQ(word(12) & (1u << 19), 1u << 19);
  l->setFlagC19(0);
  EXPECT_EQ(word(12) & (1u << 19), 0u);
}

TEST_F(DgDisplayStyleXAttributes, TypeFiltersOfTheDrawingsWriteBackFromTheirFields)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int seen = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    dgntest::forEachLoadedElement(db.get(), [&](const OdDgElementPtr& e) {
      for (const OdDgXAttributeEntry& x : e->getAllXAttributes())
      {
        OdDgXAttributePtr made = odDgCreateXAttribute(x.handlerId, x.xAttributeId, x.data.data(), x.data.size());
        OdSmartPtr<TypeFilter> f = TypeFilter::cast(made.get());
        if (f.isNull())
          continue;
        const Bytes stored = f->getData();
        // Rebuilt from the fields, the payload is the stored one.
        f->setFilterWord(static_cast<OdUInt16>(f->getFilterWord() ^ 1));
        f->setFilterWord(static_cast<OdUInt16>(f->getFilterWord() ^ 1));
        EXPECT_EQ(f->getData(), stored);
        ++seen;
      }
    });
  }
  if (!seen)
    GTEST_SKIP() << "no display style type filters in the drawings";
}

namespace
{
typedef OdDgDisplayStyleLegendXAttribute Legend;

Bytes writtenBytes(const OdDgXAttribute& x)
{
  OdBinaryData out;
  x.writeRawData(out);
  return Bytes(out.begin(), out.end());
}

// The stored (zipped) form of a legend payload, read back through the
// factory.
OdSmartPtr<Legend> readLegend(const Bytes& payload)
{
  OdSmartPtr<Legend> zipper = Legend::createObject();
  zipper->setData(payload);
  OdDgXAttributePtr x =
    odDgCreateXAttribute(0x58EA1001, 0, zipper->OdDgXAttribute::getData().data(), zipper->OdDgXAttribute::getData().size());
  OdSmartPtr<Legend> l = Legend::cast(x.get());
  EXPECT_FALSE(l.isNull());
  return l;
}
} // namespace

TEST_F(DgDisplayStyleXAttributes, TypeFiltersTellWhetherTheirValuesChangedSinceTheirBytes)
{
  OdSmartPtr<TypeFilter> fresh = TypeFilter::createObject();
  EXPECT_TRUE(fresh->getDataChanged());
  const Bytes written = writtenBytes(*fresh);
  EXPECT_FALSE(fresh->getDataChanged());
  EXPECT_EQ(written, fresh->OdDgXAttribute::getData());

  // A payload that names one kind twice: read, the repeat is dropped from
  // the values but the bytes stay as read.
  Bytes payload = header(0x0808, 1);
  putEntry(payload, "LineHandler");
  putEntry(payload, "LineHandler");
  OdSmartPtr<TypeFilter> read = readFilter(payload);
  EXPECT_FALSE(read->getDataChanged());
  EXPECT_EQ(read->getData(), payload);

  // List operations that change nothing leave the flag clear.
  read->addHandlerName("LineHandler");
  read->removeHandlerName(5);
  read->setHandlerName(7, "ArcHandler");
  EXPECT_FALSE(read->getDataChanged());
  EXPECT_EQ(read->getData(), payload);

  // Asking for a rebuild stores the values: one entry.
  read->setDataChanged(true);
  EXPECT_TRUE(read->getDataChanged());
  Bytes once = header(0x0808, 1);
  putEntry(once, "LineHandler");
  EXPECT_EQ(read->getData(), once);
  EXPECT_EQ(writtenBytes(*read), read->OdDgXAttribute::getData());
  EXPECT_FALSE(read->getDataChanged());

  read->setFilterWord(0x0101);
  EXPECT_TRUE(read->getDataChanged());
  read->setDataChanged(false);
  EXPECT_FALSE(read->getDataChanged());
  EXPECT_EQ(readFilter(read->getData())->getFilterWord(), 0x0101);
}

TEST_F(DgDisplayStyleXAttributes, LegendsTellWhetherTheirValuesChangedSinceTheirBytes)
{
  OdSmartPtr<Legend> fresh = Legend::createObject();
  EXPECT_TRUE(fresh->getDataChanged());
  writtenBytes(*fresh);
  EXPECT_FALSE(fresh->getDataChanged());

  // A header, a tag no reader knows (passed over alone) and a colour record.
  Bytes payload(40, 0);
  put32(payload, 0x00990008);
  put32(payload, 0x00060008);
  put32(payload, 0x123456);
  OdSmartPtr<Legend> read = readLegend(payload);
  EXPECT_FALSE(read->getDataChanged());
  EXPECT_EQ(read->getLegendColor(), 0x123456u);

  // The two flags that act only on a change, set to what they hold.
  read->setFlagC15(false);
  read->setFlagC16(false);
  EXPECT_FALSE(read->getDataChanged());
  EXPECT_EQ(read->getData(), payload);
  // Any other setter counts, even with the value held.
  read->setDouble1(0.0);
  EXPECT_TRUE(read->getDataChanged());
  writtenBytes(*read);
  EXPECT_FALSE(read->getDataChanged());

  // A rebuild writes the records from the values: the unknown tag goes, the
  // colour, short value and third double records are there.
  OdSmartPtr<Legend> again = readLegend(payload);
  again->setDataChanged(true);
  Bytes rebuilt(40, 0);
  put32(rebuilt, 0x00060008);
  put32(rebuilt, 0x123456);
  put32(rebuilt, 0x00070008);
  put32(rebuilt, 0);
  put32(rebuilt, 0x0008000C);
  put32(rebuilt, 0);
  put32(rebuilt, 0);
  EXPECT_EQ(again->getData(), rebuilt);
  EXPECT_TRUE(again->getDataChanged());
}

TEST_F(DgDisplayStyleXAttributes, DisplayStyleNumbersAlwaysStoreTheirFourBytes)
{
  OdSmartPtr<OdDgDisplayStyleNumberXAttribute> fresh = OdDgDisplayStyleNumberXAttribute::createObject();
  EXPECT_EQ(writtenBytes(*fresh), (Bytes{0, 0, 0, 0}));
  fresh->setDisplayStyleNumber(0x0A0B0C0D);
  const Bytes stored = writtenBytes(*fresh);
  EXPECT_EQ(stored, (Bytes{0x0D, 0x0C, 0x0B, 0x0A}));
  OdDgXAttributePtr x = odDgCreateXAttribute(0x586A0000, 2, stored.data(), stored.size());
  OdSmartPtr<OdDgDisplayStyleNumberXAttribute> back = OdDgDisplayStyleNumberXAttribute::cast(x.get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getDisplayStyleNumber(), 0x0A0B0C0Du);
  EXPECT_EQ(writtenBytes(*back), stored);
}
