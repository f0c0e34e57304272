// The summary and document summary information of a database: defaults of
// a new one, typed accessors, dates and durations, the thumbnail, user-
// defined properties, and the streams written back on save.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>

#include "record/DgBlock.h"
#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "database/DgSummaryInformation.h"
#include "DgnFixtures.h"
#include "OdError.h"
#include "OdTimeStamp.h"

using namespace dgtest;

namespace
{
OdTimeStamp utc(short year, short month, short day, short hour, short minute, short second)
{
  OdTimeStamp t;
  t.setDate(month, day, year);
  t.setTime(hour, minute, second, 0);
  return t;
}

OdInt64 stored(const OdDgSummaryInformation& si, OdUInt32 id)
{
  const OdPropertyValue* v = si.getProperty(id);
  return v ? v->integer : -1;
}
} // namespace

TEST(DgSummaryInformation, NewObjectsHoldTheDefaults)
{
  // The same clock as the object's: std::time may lag it by a few
  // milliseconds across a second boundary.
  const OdInt64 before = OdTimeStamp(OdTimeStamp::kInitUniversalTime).secondsSince1970();
  OdDgSummaryInformation si;
  const OdInt64 after = OdTimeStamp(OdTimeStamp::kInitUniversalTime).secondsSince1970();
  EXPECT_TRUE(si.getTitle().isEmpty());
  EXPECT_EQ(OdString(L"RIR AVU ZEV 22.12.0.0"), si.getApplicationName());
  EXPECT_EQ(OdString(L"1"), si.getRevisionNumber());
  EXPECT_TRUE(si.getTotalEditingTime().isZero());
  EXPECT_TRUE(si.getLastPrintedTime().isZero());
  EXPECT_GE(si.getCreatedTime().secondsSince1970(), before);
  EXPECT_LE(si.getCreatedTime().secondsSince1970(), after);
  EXPECT_EQ(si.getCreatedTime().packedValue(), si.getLastSavedTime().packedValue());
  EXPECT_TRUE(si.getKeepThumbnail());
  EXPECT_EQ(1200, stored(si, 1));
  EXPECT_EQ(1033, stored(si, 0x80000000u));

  OdDgDocumentSummaryInformation dsi;
  EXPECT_EQ(OdString(L"Rure Roradu Vizuvaru"), dsi.getCompany());
  EXPECT_TRUE(dsi.getCategory().isEmpty());
  EXPECT_TRUE(dsi.userDefinedProperties().empty());
}

TEST(DgSummaryInformation, DatesAndEditingTime)
{
  OdDgSummaryInformation si;
  const OdTimeStamp when = utc(2019, 7, 14, 13, 5, 42);
  si.setCreatedTime(when);
  EXPECT_EQ(when.packedValue(), si.getCreatedTime().packedValue());
  EXPECT_EQ(OdInt64(when.fileTime()), stored(si, 12));   // a FILETIME, to the second

  OdTimeStamp withMsec = when;
  withMsec.setMillisecond(750);
  si.setLastPrintedTime(withMsec);
  EXPECT_EQ(when.packedValue(), si.getLastPrintedTime().packedValue());

  si.setLastSavedTime(utc(1969, 12, 31, 23, 59, 59));    // before 1970
  EXPECT_TRUE(si.getLastSavedTime().isZero());
  si.setLastSavedTime(OdTimeStamp());
  EXPECT_EQ(0, stored(si, 13));
  EXPECT_TRUE(si.getLastSavedTime().isZero());

  // 60 days and 10.5 seconds: milliseconds, read back to the whole second.
  OdTimeStamp duration;
  duration.setJulianDate(60, 10500);
  si.setTotalEditingTime(duration);
  EXPECT_EQ(5184010500, stored(si, 10));
  EXPECT_EQ(60u, si.getTotalEditingTime().julianDay());
  EXPECT_EQ(10000u, si.getTotalEditingTime().msecsPastMidnight());

  si.setSecurity(4);
  EXPECT_EQ(4, si.getSecurity());
  EXPECT_EQ(19u, si.getProperty(19)->type);
}

TEST(DgSummaryInformation, ThumbnailInItsClipboardForm)
{
  OdDgSummaryInformation si;
  si.setThumbnailBitmap({1, 2, 3});
  const OdPropertyValue* v = si.getProperty(17);
  ASSERT_NE(nullptr, v);
  EXPECT_EQ(71u, v->type);
  EXPECT_EQ((std::vector<OdUInt8>{0xFF, 0xFF, 0xFF, 0xFF, 8, 0, 0, 0, 1, 2, 3}), v->bytes);
  EXPECT_EQ((OdDgByteArray{1, 2, 3}), si.getThumbnailBitmap());

  // A bitmap (format 2) is handed out too; any other format is not.
  for (OdUInt8 format : {OdUInt8(2), OdUInt8(3)})
  {
    OdPropertyValue other = *v;
    other.bytes[4] = format;
    si.setProperty(17, other);
    const OdDgByteArray expected = format == 2 ? OdDgByteArray{1, 2, 3} : OdDgByteArray();
    EXPECT_EQ(expected, si.getThumbnailBitmap()) << int(format);
  }
  si.setThumbnailBitmap({});
  EXPECT_EQ(nullptr, si.getProperty(17));
  EXPECT_TRUE(si.getThumbnailBitmap().empty());
}

TEST(DgSummaryInformation, PropertiesByIdAndTheirSetters)
{
  OdDgSummaryInformation si;
  for (OdUInt32 id : {10u, 11u, 12u, 13u, 19u})
  {
    try
    {
      si.setProperty(id, odDgMakeInt64Property(64, 1));
      ADD_FAILURE() << id << " accepted";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(eNotApplicable, e.code()) << id;
    }
  }
  si.setProperty(40, odDgMakeTextProperty(L"custom"));
  EXPECT_EQ(OdString(L"custom"), si.getProperty(40)->wide);

  OdDgDocumentSummaryInformation dsi;
  dsi.setProperty(12, odDgMakeInt64Property(64, 7));      // no id is refused here
  EXPECT_EQ(7, dsi.getProperty(12)->integer);
  dsi.setManager(L"M");
  EXPECT_EQ(OdString(L"M"), dsi.getManager());
}

TEST(DgSummaryInformation, UserDefinedPropertiesByName)
{
  OdDgDocumentSummaryInformation dsi;
  const OdPropertyValue a = odDgMakeTextProperty(L"a");
  const OdPropertyValue b = odDgMakeInt32Property(3, 9);
  dsi.setUserDefinedProperty(L"First", &a);
  dsi.setUserDefinedProperty(L"Second", &b);
  ASSERT_EQ(2u, dsi.userDefinedProperties().size());
  EXPECT_EQ(2u, dsi.userDefinedProperties()[0].id);      // entry 0 + 2
  EXPECT_EQ(3u, dsi.userDefinedProperties()[1].id);
  dsi.setUserDefinedProperty(L"First", &b);               // replaced in place, id kept
  EXPECT_EQ(b, *dsi.getUserDefinedProperty(L"First"));
  EXPECT_EQ(2u, dsi.userDefinedProperties()[0].id);
  dsi.setUserDefinedProperty(L"First", nullptr);          // a null value removes the name
  EXPECT_EQ(nullptr, dsi.getUserDefinedProperty(L"First"));
  dsi.setUserDefinedProperty(L"Third", &a);
  EXPECT_EQ(4u, dsi.userDefinedProperties().back().id);  // ids are not given out twice

  // Written and read back: names, ids and values as they were.
  OdDgByteArray bytes;
  dsi.writeStream(bytes);
  OdDgDocumentSummaryInformation back;
  ASSERT_TRUE(back.readStream(bytes));
  ASSERT_EQ(2u, back.userDefinedProperties().size());
  EXPECT_EQ(OdString(L"Second"), back.userDefinedProperties()[0].name);
  EXPECT_EQ(3u, back.userDefinedProperties()[0].id);
  EXPECT_EQ(OdString(L"a"), back.userDefinedText(L"Third"));
  EXPECT_EQ(4u, back.userDefinedProperties()[1].id);
  // A name put in after reading takes an id the file does not use.
  back.setUserDefinedProperty(L"Fourth", &a);
  EXPECT_EQ(5u, back.userDefinedProperties().back().id);
}

TEST(DgSummaryInformation, StreamsMergeIntoWhatIsHeldAndStampTheSave)
{
  OdDgSummaryInformation si;
  si.setTitle(L"Bridge");
  si.setAuthor(L"Surveyor \u00E9");
  const OdTimeStamp old = utc(2001, 1, 2, 3, 4, 5);
  si.setLastSavedTime(old);
  OdDgByteArray bytes;
  si.writeStream(bytes);
  EXPECT_GT(si.getLastSavedTime().secondsSince1970(), old.secondsSince1970());  // stamped now

  OdDgSummaryInformation back;
  back.setComments(L"kept");
  ASSERT_TRUE(back.readStream(bytes));
  EXPECT_EQ(OdString(L"Bridge"), back.getTitle());
  EXPECT_EQ(OdString(L"Surveyor \u00E9"), back.getAuthor());
  EXPECT_EQ(OdString(L"kept"), back.getComments());
  EXPECT_EQ(si.getLastSavedTime().packedValue(), back.getLastSavedTime().packedValue());

  // A refused or damaged stream changes nothing.
  OdDgByteArray damaged(bytes.begin(), bytes.begin() + bytes.size() / 2);
  OdDgSummaryInformation untouched;
  untouched.setTitle(L"before");
  EXPECT_FALSE(untouched.readStream(damaged));
  EXPECT_FALSE(untouched.readStream(OdDgByteArray(100, 0)));
  EXPECT_EQ(OdString(L"before"), untouched.getTitle());
}

// Each property set finds, replaces or adds its own stream in a file's root
// block; a block without the stream leaves the object as it was.
TEST(DgSummaryInformation, PropertySetsReadAndWriteTheirStreamInARootBlock)
{
  OdDgFilePtr file = OdDgFile::createNew(OdString(tempPath("property-sets-block.dgn")));
  const auto streamsNamed = [&](const wchar_t* name) {
    int n = 0;
    for (OdUInt32 i = 0; i < file->numChunks(); ++i)
      n += file->getChunk(i)->name() == OdString(name) ? 1 : 0;
    return n;
  };
  OdDgSummaryInformation si;
  si.setTitle(L"untouched");
  OdDgDocumentSummaryInformation dsi;
  dsi.setCategory(L"untouched");
  EXPECT_TRUE(si.readFromFile(file.get()));
  EXPECT_TRUE(dsi.readFromFile(file.get()));
  EXPECT_EQ(OdString(L"untouched"), si.getTitle());
  EXPECT_EQ(OdString(L"untouched"), dsi.getCategory());

  // Written twice: one stream each, holding the later state.
  OdDgSummaryInformation written;
  OdDgDocumentSummaryInformation docWritten;
  for (const wchar_t* value : {L"first", L"second"})
  {
    written.setTitle(value);
    written.writeToFile(file.get());
    docWritten.setCategory(value);
    docWritten.writeToFile(file.get());
  }
  EXPECT_EQ(1, streamsNamed(L"\x0005SummaryInformation"));
  EXPECT_EQ(1, streamsNamed(L"\x0005" L"DocumentSummaryInformation"));
  EXPECT_TRUE(si.readFromFile(file.get()));
  EXPECT_TRUE(dsi.readFromFile(file.get()));
  EXPECT_EQ(OdString(L"second"), si.getTitle());
  EXPECT_EQ(OdString(L"second"), dsi.getCategory());

  // A damaged stream is refused and changes nothing.
  for (OdUInt32 i = 0; i < file->numChunks(); ++i)
    file->getChunk(i)->resize(file->getChunk(i)->size() / 2);
  OdDgSummaryInformation fresh;
  OdDgDocumentSummaryInformation docFresh;
  EXPECT_FALSE(fresh.readFromFile(file.get()));
  EXPECT_FALSE(docFresh.readFromFile(file.get()));
  EXPECT_EQ(OdString(), fresh.getTitle());
  EXPECT_EQ(OdString(), docFresh.getCategory());
  EXPECT_THROW(fresh.readFromFile(nullptr), OdError);
  EXPECT_THROW(docFresh.writeToFile(nullptr), OdError);
}

// A file whose summary stream is damaged loads with a warning and the
// defaults of a new database.
TEST(DgSummaryInformation, ADamagedSummaryStreamIsReportedAndLeavesTheDefaults)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string path = tempPath("summary-damaged.dgn");
  writeV8(path, {}, nullptr, "\x05SummaryInformation");
  services->clearWarnings();
  OdDgDatabasePtr db = services->createDatabase();
  ASSERT_NO_THROW(db->readFile(OdString(path)));
  std::remove(path.c_str());
  bool warned = false;
  for (const OdString& w : services->warnings())
    warned = warned || str(w).find("summary information of the DGN file is damaged") != std::string::npos;
  EXPECT_TRUE(warned);
  EXPECT_EQ(OdDgSummaryInformation().getApplicationName(), db->summaryInfo().getApplicationName());
  EXPECT_EQ(OdString(), db->summaryInfo().getTitle());
}

// The database's property sets go into the file it saves and come back.
TEST(DgSummaryInformation, SavedDatabasesCarryTheirPropertySets)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string path = tempPath("summary-source.dgn");
  writeV8(path, {});
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path));
  db->summaryInfo().setTitle(L"Survey of the east bank");
  db->summaryInfo().setThumbnailBitmap({9, 8, 7});
  db->documentSummaryInfo().setCategory(L"Civil");
  const OdPropertyValue sheet = odDgMakeInt32Property(3, 12);
  db->documentSummaryInfo().setUserDefinedProperty(L"Sheet", &sheet);
  const std::string out = tempPath("summary-saved.dgn");
  db->writeFile(OdString(out));

  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out));
  EXPECT_EQ(OdString(L"Survey of the east bank"), back->summaryInfo().getTitle());
  EXPECT_EQ((OdDgByteArray{9, 8, 7}), back->summaryInfo().getThumbnailBitmap());
  EXPECT_EQ(OdString(L"Civil"), back->documentSummaryInfo().getCategory());
  ASSERT_NE(nullptr, back->documentSummaryInfo().getUserDefinedProperty(L"Sheet"));
  EXPECT_EQ(sheet, *back->documentSummaryInfo().getUserDefinedProperty(L"Sheet"));
  EXPECT_FALSE(back->summaryInfo().getLastSavedTime().isZero());

  // The same without loading the file; null for files that have no such
  // stream or are no compound files.
  auto si = readSummaryInformation(OdString(out));
  ASSERT_NE(nullptr, si);
  EXPECT_EQ(OdString(L"Survey of the east bank"), si->getTitle());
  auto dsi = readDocumentSummaryInformation(OdString(out));
  ASSERT_NE(nullptr, dsi);
  EXPECT_EQ(OdString(L"Civil"), dsi->getCategory());
  EXPECT_EQ(nullptr, readSummaryInformation(OdString(path)));   // written without property sets
  const std::string text = tempPath("summary-text.dgn");
  if (std::FILE* f = std::fopen(text.c_str(), "wb"))
  {
    std::fputs("no compound file at all, just text", f);
    std::fclose(f);
  }
  EXPECT_EQ(nullptr, readDocumentSummaryInformation(OdString(text)));
  EXPECT_THROW(readSummaryInformation(OdString(tempPath("summary-missing.dgn"))), OdError);
  std::remove(text.c_str());
  std::remove(path.c_str());
  std::remove(out.c_str());
}

namespace
{
// Every stream of a compound file by path, read through the kit.
std::map<std::string, std::vector<OdUInt8>> streamsOf(const std::string& path)
{
  std::map<std::string, std::vector<OdUInt8>> out;
  OdDgFilePtr file = OdDgFile::open(OdString(path), false, true, false);
  std::vector<std::pair<std::string, OdDgBaseBlock*>> todo{{"", file.get()}};
  while (!todo.empty())
  {
    auto [prefix, block] = todo.back();
    todo.pop_back();
    for (OdUInt32 i = 0; i < block->numChunks(); ++i)
    {
      OdDgByteArray bytes;
      block->getChunk(i)->save(bytes);
      out[prefix + str(block->getChunk(i)->name())] = bytes;
    }
    for (OdUInt32 i = 0; i < block->numBlocks(); ++i)
      todo.emplace_back(prefix + str(block->getBlock(i)->name()) + "/", block->getBlock(i));
  }
  return out;
}
} // namespace

// The thumbnail of a file is read and replaced without loading the file;
// every other stream stays as it was.
TEST(DgSummaryInformation, ThumbnailsOfFilesWithoutLoadingThem)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string path = tempPath("thumb.dgn");
  writeV8(path, {});
  OdDgByteArray bitmap{1};
  EXPECT_FALSE(OdDgDatabase::readThumbnailFromFile(OdString(path), bitmap));   // none yet
  EXPECT_TRUE(bitmap.empty());
  const auto before = streamsOf(path);

  const OdDgByteArray first(300, 0x5A), second{4, 5};
  for (const OdDgByteArray& thumb : {first, second})   // the second is shorter
  {
    ASSERT_TRUE(OdDgDatabase::writeThumbnailToFile(OdString(path), thumb));
    ASSERT_TRUE(OdDgDatabase::readThumbnailFromFile(OdString(path), bitmap));
    EXPECT_EQ(thumb, bitmap);
  }
  auto after = streamsOf(path);
  ASSERT_EQ(1u, after.erase("\x05SummaryInformation"));
  EXPECT_EQ(before, after);

  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path));
  ASSERT_TRUE(db->getThumbnail(bitmap));
  EXPECT_EQ(second, bitmap);
  EXPECT_TRUE(db->setThumbnail({}));
  EXPECT_FALSE(db->getThumbnail(bitmap));
  EXPECT_TRUE(db->getKeepThumbnail());
  db->setKeepThumbnail(false);
  EXPECT_FALSE(db->summaryInfo().getKeepThumbnail());

  // No compound file: false; no file at all: an error.
  const std::string text = tempPath("thumb-text.dgn");
  if (std::FILE* f = std::fopen(text.c_str(), "wb"))
  {
    std::fputs("plain text, no compound file", f);
    std::fclose(f);
  }
  EXPECT_FALSE(OdDgDatabase::writeThumbnailToFile(OdString(text), first));
  EXPECT_FALSE(OdDgDatabase::readThumbnailFromFile(OdString(text), bitmap));
  EXPECT_THROW(OdDgDatabase::writeThumbnailToFile(OdString(tempPath("thumb-missing.dgn")), first), OdError);
  std::remove(text.c_str());
  std::remove(path.c_str());
}

// Databases of referenced files know the database they are referenced from;
// links that would close a cycle are refused.
TEST(DgDatabaseParent, LinksAreRefusedTwiceAndInCycles)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr a = services->createDatabase(), b = services->createDatabase(), c = services->createDatabase();
  EXPECT_TRUE(a->setParentDatabase(nullptr, false));      // accepted, nothing stored
  EXPECT_EQ(nullptr, a->getParentDatabase());
  EXPECT_TRUE(b->setParentDatabase(a.get(), false));
  EXPECT_TRUE(c->setParentDatabase(b.get(), false));
  EXPECT_FALSE(a->setParentDatabase(c.get(), false));     // a under c under b under a
  EXPECT_FALSE(a->setParentDatabase(a.get(), false));     // under itself
  EXPECT_EQ(nullptr, a->getParentDatabase());
  EXPECT_FALSE(c->setParentDatabase(a.get(), false));     // already linked
  EXPECT_EQ(b.get(), c->getParentDatabase());
  EXPECT_TRUE(c->setParentDatabase(a.get(), true));       // forced: replaced
  EXPECT_EQ(a.get(), c->getParentDatabase());
  EXPECT_TRUE(c->setParentDatabase(nullptr, true));
  EXPECT_EQ(nullptr, c->getParentDatabase());
}

// Strings read as bytes under one code page stay what they say when the
// section ends up with another: here a stream whose code page property has
// an unknown type merges into the defaults (code page 1200), so its narrow
// strings are held as wide ones, and what is written reads back the same.
TEST(DgSummaryInformation, NarrowTextsSurviveACodePageChange)
{
  const OdDgByteArray stream{0xFE, 0xFF, 0x00, 0x00, 0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10, 0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE, 0x30, 0x00, 0x00, 0x00, 0x58, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x38, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x4C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2E, 0x00, 0x00, 0x00, 0xB0, 0x04, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0x09, 0x04, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  OdDgDocumentSummaryInformation dsi;
  ASSERT_TRUE(dsi.readStream(stream));
  EXPECT_EQ(31u, dsi.getProperty(14)->type);
  OdDgByteArray written;
  dsi.writeStream(written);
  OdDgDocumentSummaryInformation again;
  ASSERT_TRUE(again.readStream(written));
  EXPECT_EQ(dsi.properties(), again.properties());

  // The same with text: "Caf\xE9" read as Windows-1252 bytes.
  auto int16 = [](OdInt64 v) {
    OdPropertyValue p;
    p.kind = OdPropertyValue::kInt16;
    p.type = 2;
    p.integer = v;
    return p;
  };
  OdPropertyValue narrow;
  narrow.kind = OdPropertyValue::kNarrowString;
  narrow.type = 30;
  narrow.narrow = "Caf\xE9";
  OdDgByteArray bytes;
  odWriteSummaryInformation({{1, int16(1252)}, {4, narrow}}, {}, bytes);
  OdDgSummaryInformation si;                           // code page 1200 by default
  ASSERT_TRUE(si.readStream(bytes));
  EXPECT_EQ(OdString(L"Caf\u00E9"), si.getAuthor());
  // A later stream without a code page of its own keeps 1252: the text stays narrow.
  EXPECT_EQ(OdPropertyValue::kNarrowString, si.getProperty(4)->kind);
  OdDgByteArray noCodePage;
  odWriteSummaryInformation({{2, odDgMakeTextProperty(L"t")}}, {}, noCodePage);
  ASSERT_TRUE(si.readStream(noCodePage));
  EXPECT_EQ(OdString(L"Caf\u00E9"), si.getAuthor());
  si.writeStream(written);
  OdDgSummaryInformation back;
  ASSERT_TRUE(back.readStream(written));
  EXPECT_EQ(OdString(L"Caf\u00E9"), back.getAuthor());
}

TEST(DgSummaryInformation, PropertyValuesByNameHoldIdTypeValueAndName)
{
  OdDgModuleScope module;
  OdDgPropertyValuePtr made = createPropertyValue(31, OdVariant(OdString(L"x")));
  EXPECT_EQ(0xFFFFFFFFu, made->getId());
  EXPECT_EQ(31u, made->getType());
  EXPECT_EQ(OdString(L"x"), made->getValue().getString());
  EXPECT_TRUE(made->getName().isEmpty());
  EXPECT_EQ(made->isA(), OdDgPropertyValue::desc());
  OdDgPropertyValuePtr given = makePropertyValue(7, 3, OdVariant(OdInt32(5)));
  EXPECT_EQ(7u, given->getId());
  EXPECT_EQ(5, given->getValue().getInt32());
  // The type says how it is written, the variant how it is held.
  given->setType(19);
  EXPECT_EQ(19u, given->getType());
  EXPECT_EQ(OdVariant::kInt32, given->getValue().varType());
}

TEST(DgSummaryInformation, EveryStoredKindGoesOverToAPropertyValueAndBack)
{
  OdDgModuleScope module;
  auto value = [](OdPropertyValue::Kind kind, OdUInt32 type) {
    OdPropertyValue v;
    v.kind = kind;
    v.type = type;
    return v;
  };
  std::vector<OdPropertyValue> cases;
  OdPropertyValue v = value(OdPropertyValue::kBoolean, 11);
  v.boolean = true;
  cases.push_back(v);
  v = value(OdPropertyValue::kInt8, 16);
  v.integer = -3;
  cases.push_back(v);
  v = value(OdPropertyValue::kInt16, 2);
  v.integer = 1252;
  cases.push_back(v);
  v = value(OdPropertyValue::kInt32, 3);
  v.integer = -70000;
  cases.push_back(v);
  v = value(OdPropertyValue::kInt64, 64);
  v.integer = 5184010500;
  cases.push_back(v);
  v = value(OdPropertyValue::kDouble, 5);
  v.real = 2.5;
  cases.push_back(v);
  v = value(OdPropertyValue::kNarrowString, 30);
  v.narrow = "Caf\xE9";
  cases.push_back(v);
  v = value(OdPropertyValue::kWideString, 31);
  v.wide = L"Br\x00FC" L"cke";
  cases.push_back(v);
  v = value(OdPropertyValue::kBytes, 71);
  v.bytes = {0xFF, 0x00, 0x08};
  cases.push_back(v);
  for (const OdPropertyValue& stored : cases)
  {
    OdDgPropertyValuePtr object = odDgPropertyObject(9, stored, L"Name");
    EXPECT_EQ(9u, object->getId());
    EXPECT_EQ(OdString(L"Name"), object->getName());
    EXPECT_EQ(stored.type, object->getType());
    EXPECT_EQ(stored, odDgStoredProperty(*object)) << stored.kind;
  }
  // A value without a stored form is not written.
  OdDgPropertyValuePtr none = createPropertyValue(31, OdVariant());
  EXPECT_EQ(OdPropertyValue::kNone, odDgStoredProperty(*none).kind);
}

TEST(DgSummaryInformation, UserDefinedPropertiesAsADictionary)
{
  OdDgModuleScope module;
  OdDgDocumentSummaryInformation dsi;
  const OdPropertyValue a = odDgMakeTextProperty(L"a");
  const OdPropertyValue b = odDgMakeInt32Property(3, 9);
  dsi.setUserDefinedProperty(L"First", &a);
  dsi.setUserDefinedProperty(L"Second", &b);
  OdRxDictionaryPtr held = dsi.getUserDefinedProperties();
  ASSERT_EQ(2u, held->numEntries());
  OdDgPropertyValuePtr second = OdDgPropertyValue::cast(held->getAt(OdString(L"Second")).get());
  ASSERT_FALSE(second.isNull());
  EXPECT_EQ(3u, second->getId());
  EXPECT_EQ(OdString(L"Second"), second->getName());
  EXPECT_EQ(9, second->getValue().getInt32());
  EXPECT_EQ(OdString(L"First"), held->keyAt(0));

  // A dictionary put in replaces them all; each entry takes its entry id + 2.
  OdRxDictionaryPtr put = odrxCreateRxDictionary();
  OdDgPropertyValuePtr sheet = createPropertyValue(31, OdVariant(OdString(L"A1")));
  OdDgPropertyValuePtr count = createPropertyValue(3, OdVariant(OdInt32(4)));
  put->putAt(OdString(L"Sheet"), sheet.get());
  put->putAt(OdString(L"Count"), count.get());
  put->remove(OdString(L"Sheet"));
  put->putAt(OdString(L"Sheet"), sheet.get());       // entry 2 now
  dsi.setUserDefinedProperties(put.get());
  EXPECT_EQ(nullptr, dsi.getUserDefinedProperty(L"First"));
  ASSERT_EQ(2u, dsi.userDefinedProperties().size());
  EXPECT_EQ(OdString(L"Count"), dsi.userDefinedProperties()[0].name);
  EXPECT_EQ(3u, dsi.userDefinedProperties()[0].id);
  EXPECT_EQ(4u, dsi.userDefinedProperties()[1].id);
  EXPECT_EQ(4u, sheet->getId());
  EXPECT_EQ(OdString(L"A1"), dsi.userDefinedText(L"Sheet"));
  // A name put in later takes an id no entry has.
  dsi.setUserDefinedProperty(L"Later", &a);
  EXPECT_EQ(5u, dsi.userDefinedProperties().back().id);

  // Written and read back.
  OdDgByteArray bytes;
  dsi.writeStream(bytes);
  OdDgDocumentSummaryInformation back;
  ASSERT_TRUE(back.readStream(bytes));
  EXPECT_EQ(OdString(L"A1"), back.userDefinedText(L"Sheet"));
  ASSERT_NE(nullptr, back.getUserDefinedProperty(L"Count"));
  EXPECT_EQ(4, back.getUserDefinedProperty(L"Count")->integer);

  // An entry that is no property value refuses the whole dictionary.
  OdRxDictionaryPtr wrong = odrxCreateRxDictionary();
  wrong->putAt(OdString(L"Good"), sheet.get());
  wrong->putAt(OdString(L"Bad"), OdRxVariant::createObject(OdVariant(OdInt32(1))).get());
  EXPECT_THROW(dsi.setUserDefinedProperties(wrong.get()), OdError_NotThatKindOfClass);
  EXPECT_EQ(3u, dsi.userDefinedProperties().size());
  EXPECT_EQ(nullptr, dsi.getUserDefinedProperty(L"Good"));
  // No dictionary: none left.
  dsi.setUserDefinedProperties(nullptr);
  EXPECT_TRUE(dsi.userDefinedProperties().empty());
}

TEST(DgSummaryInformation, TheDatabaseHandsOutItsOwnPropertySets)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase(1);
  EXPECT_EQ(&db->summaryInfo(), getDatabaseSummaryInformation(db.get()));
  EXPECT_EQ(&db->documentSummaryInfo(), getDatabaseDocumentSummaryInformation(db.get()));
  EXPECT_EQ(nullptr, getDatabaseSummaryInformation(nullptr));
  EXPECT_EQ(nullptr, getDatabaseDocumentSummaryInformation(nullptr));
  getDatabaseSummaryInformation(db.get())->setTitle(L"Bridge");
  EXPECT_EQ(OdString(L"Bridge"), db->summaryInfo().getTitle());
}

// A section as the DGN summary streams write it: size, count, (id, offset
// from the section start) pairs, then the typed values.
TEST(DgPropertySection, ASectionHoldsItsSizeCountPairsAndValues)
{
  OdDgPropertySectionWriter writer;
  writer.writeProperty(2, odDgMakeInt32Property(3, 7));
  writer.writeProperty(5, OdPropertyValue());               // no value: not written
  std::vector<OdUInt8> out;
  writer.flush(out);
  const std::vector<OdUInt8> expected = {24, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 16, 0, 0, 0,
                                         3,  0, 0, 0, 7, 0, 0, 0};
  EXPECT_EQ(out, expected);
}
