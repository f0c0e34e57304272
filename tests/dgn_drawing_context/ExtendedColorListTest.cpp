// The extended colour list of a database as its file keeps it: a true-colour
// X-attribute of the design file header, read after a load, written back
// unchanged when the colours did not change, anew when they did; a list of
// the wrong class or one that does not read stays as it is, with a warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgCmColor.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "extensions/DgExtensionClasses.h"
#include "geometry/DgColorTableElement.h"
#include "module/DgModule.h"
#include "registry/DgExtensionRegistries.h"
#include "OdMemoryStream.h"
#include "OdRxObjectImpl.h"

namespace
{
constexpr OdUInt32 kTrueColors = 0x57090000;

class WarningHost : public OdDgHostAppServices
{
public:
  std::vector<std::string> warnings;
  void warning(const OdString& message) override { warnings.push_back(message.toUtf8()); }
};

OdDgCmColor rgb(OdUInt8 r, OdUInt8 g, OdUInt8 b, const wchar_t* name = nullptr, const wchar_t* book = nullptr)
{
  OdDgCmColor c;
  c.setRGB(r, g, b);
  if (name)
    c.setNames(OdString(name), OdString(book ? book : L""));
  return c;
}

OdDgByteArray listBytes(const std::vector<OdDgCmColor>& colors)
{
  OdSmartPtr<OdDgTrueColorXAttribute> x = OdDgTrueColorXAttribute::cast(OdDgTrueColorXAttribute::desc()->create().get());
  x->setColors(colors);
  return x->getData();
}

class ExtendedColorList : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdSmartPtr<WarningHost> host{new OdRxObjectImpl<WarningHost>(), kOdRxAttach};

  OdDgDatabasePtr fresh()
  {
    OdDgDatabasePtr db = host->createDatabase();
    db->initialize();
    return db;
  }
  static OdDgElementPtr header(OdDgDatabase* db) { return db->getDesignFileHeaderId().openObject(); }
  static std::vector<OdDgXAttributeEntry> lists(OdDgDatabase* db) { return header(db)->getXAttributes(kTrueColors); }

  OdDgDatabasePtr saveAndRead(OdDgDatabase* db)
  {
    OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
    db->writeFile(stream.get());
    stream->rewind();
    OdDgDatabasePtr back = host->createDatabase();
    back->readFile(stream.get());
    return back;
  }
  // A database whose header holds these X-attributes of the handler, as a
  // file would bring them.
  OdDgDatabasePtr readWithLists(const std::vector<OdDgByteArray>& data)
  {
    OdDgDatabasePtr db = fresh();
    for (const OdDgByteArray& d : data)
      header(db.get())->addXAttribute(kTrueColors, 0, d);
    return saveAndRead(db.get());
  }
};

TEST_F(ExtendedColorList, ColoursAddedToADatabaseComeBackFromItsFile)
{
  OdDgDatabasePtr db = fresh();
  EXPECT_TRUE(lists(db.get()).empty());
  EXPECT_EQ(OdDgColorTable::addExtendedColor(db.get(), rgb(176, 176, 176)), 256u);
  EXPECT_EQ(OdDgColorTable::addExtendedColor(db.get(), rgb(10, 20, 30, L"Sky", L"Book A")), 512u);
  EXPECT_EQ(OdDgColorTable::addExtendedColor(db.get(), rgb(10, 20, 30, L"Sky", L"Book A")), 512u);
  // The header gets the list for the file only.
  OdDgDatabasePtr back = saveAndRead(db.get());
  EXPECT_TRUE(lists(db.get()).empty());
  ASSERT_EQ(OdDgColorTable::getExtendedColorCount(back.get()), 2u);
  ASSERT_EQ(lists(back.get()).size(), 1u);
  EXPECT_TRUE(OdDgColorTable::isCorrectIndex(back.get(), 0x20E));
  EXPECT_FALSE(OdDgColorTable::isCorrectIndex(back.get(), 0x30E));
  EXPECT_EQ(OdDgColorTable::lookupTrueColor(back.get(), 0x10E).color(), 0xC2B0B0B0u);
  EXPECT_EQ(OdDgColorTable::lookupRGB(back.get(), 0x200), 0x1E140Au);
  OdDgCmColor named;
  ASSERT_TRUE(OdDgColorTable::getExtendedColor(back.get(), 512, named));
  EXPECT_EQ(named.colorName().toUtf8(), "Sky");
  EXPECT_EQ(named.bookName().toUtf8(), "Book A");
  OdUInt32 index = 0;
  EXPECT_TRUE(OdDgColorTable::findColorIndexByRGB(back.get(), 0x1E140A, index));
  EXPECT_EQ(index, 512u);
  // An element naming a colour of the list draws it, not its fallback.
  OdGiContextForDgDatabasePtr context = OdGiContextForDgDatabase::createObject();
  context->setDatabase(back.get());
  OdCmEntityColor out;
  ASSERT_TRUE(context->resolveColor(0x20E, out, nullptr, nullptr, false, back.get()));
  EXPECT_EQ(out.color(), 0xC20A141Eu);
  // Read back unchanged, the list is written as the file gave it.
  const OdDgByteArray read = lists(back.get())[0].data;
  OdDgDatabasePtr again = saveAndRead(back.get());
  ASSERT_EQ(lists(again.get()).size(), 1u);
  EXPECT_EQ(lists(again.get())[0].data, read);
  EXPECT_TRUE(host->warnings.empty());
}

TEST_F(ExtendedColorList, AChangedListReplacesTheFilesOwnInItsPlace)
{
  OdDgDatabasePtr db = readWithLists({listBytes({rgb(1, 2, 3), rgb(4, 5, 6), rgb(1, 2, 3)})});
  const OdUInt32 id = lists(db.get())[0].xAttributeId;
  // A colour the file held twice: indexed by its last place, both kept.
  ASSERT_EQ(OdDgColorTable::getExtendedColorCount(db.get()), 3u);
  EXPECT_EQ(OdDgColorTable::addExtendedColor(db.get(), rgb(1, 2, 3)), 768u);
  EXPECT_EQ(OdDgColorTable::lookupRGB(db.get(), 256), 0x030201u);
  EXPECT_TRUE(OdDgColorTable::setExtendedColor(db.get(), 512, rgb(7, 8, 9, L"Moss", L"Field")));
  EXPECT_FALSE(OdDgColorTable::setExtendedColor(db.get(), 256, rgb(7, 8, 9)));
  EXPECT_EQ(OdDgColorTable::addExtendedColor(db.get(), rgb(1, 1, 1)), 1024u);
  OdDgDatabasePtr back = saveAndRead(db.get());
  ASSERT_EQ(lists(back.get()).size(), 1u);
  EXPECT_EQ(lists(back.get())[0].xAttributeId, id);
  ASSERT_EQ(OdDgColorTable::getExtendedColorCount(back.get()), 4u);
  EXPECT_EQ(OdDgColorTable::lookupRGB(back.get(), 768), 0x030201u);
  OdDgCmColor c;
  ASSERT_TRUE(OdDgColorTable::getExtendedColor(back.get(), 512, c));
  EXPECT_EQ(c.color(), rgb(7, 8, 9).color());
  EXPECT_EQ(c.colorName().toUtf8(), "Moss");
  EXPECT_EQ(c.bookName().toUtf8(), "Field");
  EXPECT_EQ(OdDgColorTable::lookupRGB(back.get(), 1024), 0x010101u);
}

TEST_F(ExtendedColorList, ListsThatDoNotReadStayAsTheyAreWithAWarning)
{
  const OdDgByteArray good = listBytes({rgb(9, 9, 9), rgb(200, 100, 50)});
  const OdDgByteArray truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  const OdDgByteArray noColour = listBytes({});
  // A document the kind would refuse, stored past its check.
  OdSmartPtr<OdDgTrueColorXAttribute> empty =
      OdDgTrueColorXAttribute::cast(OdDgTrueColorXAttribute::desc()->create().get());
  empty->OdDgXmlXAttribute::setXmlString(OdString(L"<ExtendedColors><Entry Color=\"red\"/></ExtendedColors>"));
  const struct
  {
    const char* what;
    std::vector<OdDgByteArray> data;
    OdUInt32 count;
    bool warned;
  } cases[] = {
      {"good", {good}, 2, false},
      {"truncated", {truncated}, 0, true},
      {"no readable colour", {empty->getData()}, 0, true},
      {"empty", {noColour}, 0, true},
      {"truncated first, good second", {truncated, good}, 0, true},
      {"good first, truncated second", {good, truncated}, 2, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    host->warnings.clear();
    OdDgDatabasePtr db;
    ASSERT_NO_THROW(db = readWithLists(c.data));
    EXPECT_EQ(OdDgColorTable::getExtendedColorCount(db.get()), c.count);
    EXPECT_EQ(!host->warnings.empty(), c.warned);
    // Missing entries draw the low byte of their number.
    OdGiContextForDgDatabasePtr context = OdGiContextForDgDatabase::createObject();
    context->setDatabase(db.get());
    OdCmEntityColor out;
    ASSERT_TRUE(context->resolveColor(0x22C, out, nullptr, nullptr, false, db.get()));
    if (c.count)
      EXPECT_EQ(out.color(), 0xC2C86432u);
    else
      EXPECT_EQ(out.color(), (OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | 0x2C);
    // Kept through a save as they came, every one of them.
    std::vector<OdDgXAttributeEntry> kept = lists(db.get());
    ASSERT_EQ(kept.size(), c.data.size());
    OdDgDatabasePtr back = saveAndRead(db.get());
    std::vector<OdDgXAttributeEntry> written = lists(back.get());
    ASSERT_EQ(written.size(), c.data.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
    {
      EXPECT_EQ(written[i].data, c.data[i]);
      EXPECT_EQ(written[i].xAttributeId, kept[i].xAttributeId);
    }
  }
}

TEST_F(ExtendedColorList, ANewListGoesBeforeOneThatDidNotRead)
{
  const OdDgByteArray good = listBytes({rgb(9, 9, 9)});
  const OdDgByteArray truncated(good.begin(), good.begin() + 5);
  OdDgDatabasePtr db = readWithLists({truncated});
  EXPECT_EQ(OdDgColorTable::addExtendedColor(db.get(), rgb(3, 4, 5)), 256u);
  OdDgDatabasePtr back = saveAndRead(db.get());
  const std::vector<OdDgXAttributeEntry> written = lists(back.get());
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[1].data, truncated);
  EXPECT_NE(written[0].xAttributeId, written[1].xAttributeId);
  ASSERT_EQ(OdDgColorTable::getExtendedColorCount(back.get()), 1u);
  EXPECT_EQ(OdDgColorTable::lookupRGB(back.get(), 256), 0x050403u);
}

TEST_F(ExtendedColorList, AListOfAnotherClassIsKeptWithAWarning)
{
  OdDgDatabasePtr source = fresh();
  const OdDgByteArray good = listBytes({rgb(9, 9, 9)});
  header(source.get())->addXAttribute(kTrueColors, 0, good);
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  source->writeFile(stream.get());
  stream->rewind();
  // While the handler names another class its list is no colour list.
  OdDgXAttributeHandlerRegistry* registry = OdDgXAttributeHandlerRegistry::getInstance();
  ASSERT_NE(registry, nullptr);
  OdRxClassPtr own = registry->setClass(kTrueColors, OdDgColorBookXAttribute::desc());
  OdDgDatabasePtr db = host->createDatabase();
  EXPECT_NO_THROW(db->readFile(stream.get()));
  registry->setClass(kTrueColors, own.get());
  EXPECT_EQ(OdDgColorTable::getExtendedColorCount(db.get()), 0u);
  ASSERT_EQ(host->warnings.size(), 1u);
  EXPECT_NE(host->warnings[0].find("OdDgColorBookXAttribute"), std::string::npos);
  OdDgDatabasePtr back = saveAndRead(db.get());
  ASSERT_EQ(lists(back.get()).size(), 1u);
  EXPECT_EQ(lists(back.get())[0].data, good);
  EXPECT_EQ(OdDgColorTable::getExtendedColorCount(back.get()), 1u);
}
} // namespace
