#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgMatrixDoubleData.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "geometry/DgMatrixElements.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
OdResult codeOf(const std::function<void()>& f)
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

class Matrix : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

void putU32(OdDgByteArray& b, std::size_t at, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<OdUInt8>(v >> (8 * i));
}

template <class T> OdSmartPtr<T> reread(const OdDgByteArray& r)
{
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdSmartPtr<T> e = T::createObject();
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  e->setOpenMode(kDgForWrite);
  return e;
}
} // namespace

TEST_F(Matrix, IntegerDataNewRecordAndFlagWord)
{
  OdSmartPtr<OdDgMatrixIntegerData> d = OdDgMatrixIntegerData::createObject();
  EXPECT_EQ(d->getElementType(), 102);
  EXPECT_EQ(d->data().flagWord(), 0x10u);
  EXPECT_EQ(d->getSubtypeNibble(), 1u);
  EXPECT_TRUE(d->getValues().empty());
  d->setTypeNibble(0x25);
  EXPECT_EQ(d->data().flagWord(), 0x15u);
  d->setThirdNibble(0x1F);
  EXPECT_EQ(d->data().flagWord(), 0xF15u);
  d->setFlagBit12(true);
  EXPECT_EQ(d->data().flagWord(), 0x1F15u);
  d->setFlagBit12(false);
  EXPECT_EQ(d->data().flagWord(), 0x0F15u);
  d->setSubtypeNibble(2);
  EXPECT_EQ(d->getSubtypeNibble(), 2u);
  EXPECT_EQ(d->getTypeNibble(), 5u);
  EXPECT_EQ(d->getThirdNibble(), 0xFu);
}

TEST_F(Matrix, IntegerDataValuesRoundTripAndTheLimitHolds)
{
  OdSmartPtr<OdDgMatrixIntegerData> d = OdDgMatrixIntegerData::createObject();
  d->setIntValue(3);
  d->setValues({7, -1, 0x7FFFFFFF});
  OdSmartPtr<OdDgMatrixIntegerData> back = reread<OdDgMatrixIntegerData>(d->recordBytes());
  EXPECT_EQ(back->getValues(), (std::vector<OdInt32>{7, -1, 0x7FFFFFFF}));
  EXPECT_EQ(back->getIntValue(), 3u);
  OdDgByteArray w;
  back->writeRecord(w);
  EXPECT_EQ(w, d->recordBytes());
  // 32518 values are taken, one more is refused and changes nothing.
  d->setValues(std::vector<OdInt32>(OdDgMatrixIntegerData::getMaxValueCount(), 1));
  EXPECT_EQ(d->getValues().size(), 32518u);
  const OdDgByteArray before = d->recordBytes();
  EXPECT_EQ(codeOf([&] { d->setValues(std::vector<OdInt32>(32519, 1)); }), eInvalidInput);
  EXPECT_EQ(d->recordBytes(), before);
  d->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { d->setIntValue(1); }), eNotOpenForWrite);
  EXPECT_EQ(d->recordBytes(), before);
}

TEST_F(Matrix, IntegerDataRecordsFromFiles)
{
  struct Case
  {
    const char* what;
    OdUInt32 count;
    std::size_t stored;  // values the bytes hold
    bool whole;
  };
  for (const Case& c : {Case{"empty", 0, 0, true}, Case{"three", 3, 3, true}, Case{"count past the bytes", 4, 3, false},
                        Case{"huge count", 0xFFFFFFFF, 2, false}})
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgMatrixIntegerData> fresh = OdDgMatrixIntegerData::createObject();
    OdDgByteArray r(36 + 88 + 4 * c.stored, 0);
    std::copy(fresh->recordBytes().begin(), fresh->recordBytes().begin() + 36, r.begin());
    putU32(r, 8, static_cast<OdUInt32>((r.size() - 4) / 2));
    putU32(r, 12, static_cast<OdUInt32>((r.size() - 4) / 2));
    putU32(r, 36 + 72, c.count);
    putU32(r, 36 + 76, 11);
    putU32(r, 36 + 80, 0x1234);
    putU32(r, 36 + 84, 99);
    for (std::size_t i = 0; i < c.stored; ++i)
      putU32(r, 36 + 88 + 4 * i, static_cast<OdUInt32>(i + 1));
    OdSmartPtr<OdDgMatrixIntegerData> d = reread<OdDgMatrixIntegerData>(r);
    EXPECT_EQ(d->hasData(), c.whole);
    if (c.whole)
    {
      EXPECT_EQ(d->getValues().size(), c.count);
      EXPECT_EQ(d->getIntValue(), 11u);
      EXPECT_EQ(d->data().flagWord(), 0x1234u);
      EXPECT_EQ(d->data().trailingWord(), 99u);
    }
    OdDgByteArray w;
    d->writeRecord(w);
    EXPECT_EQ(w, r);
  }
}

TEST_F(Matrix, HeaderFields)
{
  OdSmartPtr<OdDgMatrixHeader> h = OdDgMatrixHeader::createObject();
  EXPECT_EQ(h->getElementType(), 101);
  EXPECT_EQ(h->getValuesPerItem(), 1u);
  EXPECT_EQ(h->getItemsPerRow(), 1u);
  EXPECT_EQ(h->getTableKind(), 1u);
  EXPECT_EQ(h->getAuxiliaryValue(), 0u);
  EXPECT_EQ(h->getTableTag(), 0u);
  h->setValuesPerItem(3);
  h->setTableKind(2);
  h->setAuxiliaryValue(0xFFFFFFFF);
  h->setTableTag(0);
  EXPECT_EQ(h->getValuesPerItem(), 3u);
  EXPECT_EQ(h->getTableKind(), 2u);
  EXPECT_EQ(h->getAuxiliaryValue(), 0xFFFFFFFFu);
  const OdDgByteArray before = h->recordBytes();
  EXPECT_EQ(codeOf([&] { h->setValuesPerItem(0); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { h->setItemsPerRow(0); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { h->setTableKind(0); }), eInvalidInput);
  EXPECT_EQ(h->recordBytes(), before);
  OdSmartPtr<OdDgMatrixHeader> back = reread<OdDgMatrixHeader>(before);
  EXPECT_EQ(back->getValuesPerItem(), 3u);
  EXPECT_EQ(back->getAuxiliaryValue(), 0xFFFFFFFFu);
}

TEST_F(Matrix, CopiedHeadersOwnCopiesOfTheirData)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgMatrixHeader> h = OdDgMatrixHeader::createObject();
  db->addElement(h.get(), 0);
  for (int i = 0; i < 3; ++i)
  {
    OdSmartPtr<OdDgMatrixIntegerData> d = OdDgMatrixIntegerData::createObject();
    d->setValues({i, i + 1});
    h->add(d.get());
  }
  ASSERT_EQ(h->childIds().size(), 3u);
  // The header's own clone and the library's generic element copy alike.
  const std::vector<std::pair<const char*, std::function<OdDgElementPtr()>>> copies = {
      {"clone", [&]() { return h->clone(); }}, {"generic copy", [&]() { return odDgCopyOfElement(*h); }}};
  for (const auto& form : copies)
  {
    SCOPED_TRACE(form.first);
    OdDgElementPtr copy = form.second();
    OdDgMatrixHeader* c = dynamic_cast<OdDgMatrixHeader*>(copy.get());
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->heldData().size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
      const OdDgMatrixIntegerData* d = dynamic_cast<const OdDgMatrixIntegerData*>(c->heldData()[i].get());
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->getValues(), (std::vector<OdInt32>{i, i + 1}));
      EXPECT_NE(d, h->childIds()[i].openObject().get());
    }
    EXPECT_TRUE(c->childIds().empty());
    // The source keeps its own data.
    EXPECT_EQ(h->childIds().size(), 3u);
  }
}

TEST_F(Matrix, DoubleDataAccessors)
{
  OdSmartPtr<OdDgMatrixDoubleData> d = OdDgMatrixDoubleData::createObject();
  // A new element holds no section yet: the values go in as one.
  d->setValues({1.5, 2.5, 3.5});
  EXPECT_EQ(d->getValues(), (std::vector<double>{1.5, 2.5, 3.5}));
  d->setTypeNibble(0x13);
  d->setSubtypeNibble(3);
  d->setFlagBit8(true);
  d->setIntValue(3);
  EXPECT_EQ(d->getTypeNibble(), 3u);
  EXPECT_EQ(d->getSubtypeNibble(), 3u);
  EXPECT_TRUE(d->getFlagBit8());
  EXPECT_EQ(d->getIntValue(), 3u);
  OdSmartPtr<OdDgMatrixDoubleData> back = reread<OdDgMatrixDoubleData>(d->recordBytes());
  EXPECT_EQ(back->getValues(), d->getValues());
  EXPECT_EQ(back->data().flagWord(), 0x133u);
  const OdDgByteArray before = d->recordBytes();
  EXPECT_EQ(codeOf([&] { d->setValues(std::vector<double>(16260, 0.0)); }), eInvalidInput);
  EXPECT_EQ(d->recordBytes(), before);
}

// The values handed out for change reach the record: on commit at once, at
// the end of the view otherwise, and only within the record's limit.
TEST_F(Matrix, ValuesForWriteReachTheRecord)
{
  OdSmartPtr<OdDgMatrixIntegerData> d = OdDgMatrixIntegerData::createObject();
  d->setValues({1, 2, 3});
  {
    auto v = d->getValuesForWrite();
    v->push_back(4);
    (*v)[0] = -9;
    v.commit();
    EXPECT_EQ(d->getValues(), (std::vector<OdInt32>{-9, 2, 3, 4}));
    v->pop_back();
  }
  EXPECT_EQ(d->getValues(), (std::vector<OdInt32>{-9, 2, 3}));
  OdSmartPtr<OdDgMatrixIntegerData> back = reread<OdDgMatrixIntegerData>(d->recordBytes());
  EXPECT_EQ(back->getValues(), (std::vector<OdInt32>{-9, 2, 3}));

  // Over the limit: commit refuses; the end of the view, which cannot
  // report, leaves the table on the element, and writing the element
  // refuses it until it is back within the limit.
  const OdDgByteArray before = d->recordBytes();
  const std::size_t over = OdDgMatrixIntegerData::getMaxValueCount() + 1;
  {
    auto v = d->getValuesForWrite();
    v->resize(over, 5);
    EXPECT_EQ(codeOf([&] { v.commit(); }), eInvalidInput);
    EXPECT_EQ(d->recordBytes(), before);
  }
  EXPECT_EQ(d->getValues().size(), over);
  EXPECT_EQ(d->getValues().back(), 5);
  OdDgByteArray written;
  EXPECT_EQ(codeOf([&] { d->writeRecord(written); }), eInvalidInput);
  EXPECT_TRUE(written.empty());
  d->setValues({-9, 2, 3});
  ASSERT_EQ(codeOf([&] { d->writeRecord(written); }), eOk);
  EXPECT_EQ(reread<OdDgMatrixIntegerData>(written)->getValues(), (std::vector<OdInt32>{-9, 2, 3}));

  // An unchanged view leaves the element unmodified.
  d->setModified(false);
  {
    auto v = d->getValuesForWrite();
    EXPECT_EQ(v->size(), 3u);
  }
  EXPECT_FALSE(d->isModified());

  d->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { d->getValuesForWrite(); }), eNotOpenForWrite);

  OdSmartPtr<OdDgMatrixDoubleData> f = OdDgMatrixDoubleData::createObject();
  f->setValues({0.5, 1.5});
  {
    auto v = f->getValuesForWrite();
    v->at(1) = 7.25;
    v->push_back(-2.0);
  }
  EXPECT_EQ(f->getValues(), (std::vector<double>{0.5, 7.25, -2.0}));
  {
    auto v = f->getValuesForWrite();
    v->assign(OdDgMatrixDoubleData::getMaxValueCount() + 1, 0.0);
  }
  EXPECT_EQ(f->getValues().size(), OdDgMatrixDoubleData::getMaxValueCount() + 1u);
  OdDgByteArray stored;
  EXPECT_EQ(codeOf([&] { f->writeRecord(stored); }), eInvalidInput);
  EXPECT_TRUE(stored.empty());
  // At the limit the table is written and reads back.
  {
    auto v = f->getValuesForWrite();
    v->resize(OdDgMatrixDoubleData::getMaxValueCount());
  }
  ASSERT_EQ(codeOf([&] { f->writeRecord(stored); }), eOk);
  EXPECT_EQ(reread<OdDgMatrixDoubleData>(stored)->getValues().size(), OdDgMatrixDoubleData::getMaxValueCount());
}
