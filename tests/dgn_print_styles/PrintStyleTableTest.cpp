// The print style table of a database: adding, finding and walking its
// records, the document X-attribute the records carry through a save and a
// read, and the print styles of the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "extensions/DgExtensionClasses.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "printstyles/DgPrintStyleTable.h"
#include "printstyles/DgPrintStyleTableRecordImpl.h"
#include "registry/DgExtensionRegistries.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

namespace
{
typedef OdDgPrintStyleTableRecord R;

// Keeps each warning as UTF-8 text, so a test can search the messages or require that there were
// none. Databases created by one host share the list, including those that are read back.
class WarningHost : public OdDgHostAppServices
{
public:
  std::vector<std::string> warnings;
  void warning(const OdString& message) override { warnings.push_back(message.toUtf8()); }
};

// Turns a thrown OdError into its code and gives eOk when nothing is thrown. Any other exception
// passes through and fails the test. Since an OdError never leaves it, statements after the call
// that restore global state are still reached.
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

class PrintStyleTable : public ::testing::Test
{
protected:
  // Member order matters: members are built from top to bottom and destroyed in reverse, so the
  // module is up before the host and database exist and goes down only after both have been
  // released.
  OdDgModuleScope module;
  // OdRxObjectImpl supplies the reference counting for the host class. kOdRxAttach makes the
  // pointer take over the reference the new object starts with; adding another would keep the host
  // from ever being freed.
  OdSmartPtr<WarningHost> host{new OdRxObjectImpl<WarningHost>(), kOdRxAttach};
  OdDgDatabasePtr db;

  void SetUp() override
  {
    db = host->createDatabase();
    db->initialize();
  }

  // Files a new record in the fixture's database, or in the one passed. The table is opened for
  // write because add() refuses a table open for read. The returned record stays writable, so
  // callers go on setting it.
  OdDgPrintStyleTableRecordPtr add(const wchar_t* name, OdDgDatabase* into = nullptr)
  {
    OdDgPrintStyleTableRecordPtr r = OdDgPrintStyleTableRecord::createObject();
    r->setName(OdString(name));
    (into ? into : db.get())->getPrintStyleTable(kDgOpenForWrite)->add(r);
    return r;
  }

  std::vector<OdDgElementId> walk(const OdDgPrintStyleTablePtr& table, bool atBeginning = true,
                                  bool skipErased = true)
  {
    std::vector<OdDgElementId> ids;
    // Collects ids in the order the iterator gives them, so comparing the result with a vector
    // checks order as well as content.
    for (OdDgElementIteratorPtr it = table->createIterator(atBeginning, skipErased); !it->done(); it->step())
      ids.push_back(it->item());
    return ids;
  }

  // Writes the database to a temporary file and reads that into a new database of the same host.
  // The tag and the process id keep the paths of different tests and of parallel runs apart.
  OdDgDatabasePtr saveAndRead(OdDgDatabase* source, const std::string& tag)
  {
    const std::string path = "/tmp/vt_dgn_printstyles_" + tag + "_" + std::to_string(getpid()) + ".dgn";
    source->writeFile(OdString(path.c_str()));
    OdDgDatabasePtr back = host->createDatabase();
    back->readFile(OdString(path.c_str()));
    // The file goes before the caller looks at anything, so the returned database has to manage
    // without it.
    std::remove(path.c_str());
    return back;
  }

  // Gives only the X-attributes of the document handler, so other attributes on the element do not
  // disturb the counts.
  static std::vector<OdDgXAttributeEntry> documents(const OdDgElement& e)
  {
    return e.getXAttributes(R::kDocumentHandlerId);
  }
};
} // namespace

TEST_F(PrintStyleTable, AnEmptyTable)
{
  OdDgPrintStyleTablePtr table = db->getPrintStyleTable();
  ASSERT_FALSE(table.isNull());
  EXPECT_EQ(OdString("OdDgPrintStyleTable"), OdString(table->isA()->name()));
  EXPECT_EQ(table.get(), db->getPrintStyleTable().get());   // one table for the database's life
  EXPECT_TRUE(table->getAt(OdString(L"Plot")).isNull());
  // A null id is simply no member; the question does not throw.
  EXPECT_FALSE(table->has(OdDgElementId()));
  EXPECT_TRUE(table->createIterator()->done());
}

// The table is made through its run-time class: without it registered there
// is none, and the database says so.
TEST_F(PrintStyleTable, NoTableWhileItsClassIsNotRegistered)
{
  // A database of its own is needed here, one that has not been asked for its table yet, because a
  // table once made is kept for the database's life.
  OdDgDatabasePtr fresh = host->createDatabase();
  fresh->initialize();
  OdDgPrintStyleTable::rxUninit();
  const OdResult without = codeOf([&] { fresh->getPrintStyleTable(); });
  // Registration is global to the process, so the class is put back before the result is checked
  // and before any other test can run.
  OdDgPrintStyleTable::rxInit();
  EXPECT_EQ(eNotInitializedYet, without);
  // Registered again, the database makes its table.
  EXPECT_FALSE(fresh->getPrintStyleTable().isNull());
}

TEST_F(PrintStyleTable, FindsByNameIgnoringCaseFirstAddedFirst)
{
  OdDgPrintStyleTableRecordPtr a4 = add(L"A4 Plot");
  // Plot and PLOT are equal when case is ignored, and both are accepted, so names need not be
  // unique. Either spelling finds the record added first, and the second one can be reached only
  // by id or by walking.
  OdDgPrintStyleTableRecordPtr plot = add(L"Plot");
  OdDgPrintStyleTableRecordPtr upper = add(L"PLOT");
  OdDgPrintStyleTablePtr table = db->getPrintStyleTable();
  EXPECT_EQ(a4->elementId(), table->getAt(OdString(L"a4 plot")));
  EXPECT_EQ(plot->elementId(), table->getAt(OdString(L"plot")));
  EXPECT_EQ(plot->elementId(), table->getAt(OdString(L"PLOT")));
  EXPECT_TRUE(table->getAt(OdString(L"A3")).isNull());
  EXPECT_EQ((std::vector<OdDgElementId>{a4->elementId(), plot->elementId(), upper->elementId()}), walk(table));
  // The records are non-model elements of the database.
  const std::vector<OdDgElementId>& filed = db->collection(kDgPrintStyles);
  EXPECT_EQ(3u, filed.size());

  // Erased: not found, not walked (whatever the iterator is asked), still a
  // member.
  ASSERT_EQ(eOk, plot->erase(true));
  EXPECT_EQ(upper->elementId(), table->getAt(OdString(L"plot")));
  // The two false arguments ask to start at the end and to include erased records. The result
  // still runs forward and leaves the erased one out.
  EXPECT_EQ((std::vector<OdDgElementId>{a4->elementId(), upper->elementId()}), walk(table, false, false));
  EXPECT_TRUE(table->has(plot->elementId()));

  // A record listed already is not listed twice.
  db->getPrintStyleTable(kDgOpenForWrite)->add(a4);
  // The count is 3 although one record is erased: it counts members, not the records a walk would
  // give.
  EXPECT_EQ(3u, table->count());
}

TEST_F(PrintStyleTable, AddRefusesOtherClassesAndDatabases)
{
  OdDgPrintStyleTablePtr table = db->getPrintStyleTable(kDgOpenForWrite);
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  EXPECT_FALSE(table->isValidRecord(line.get()));
  EXPECT_FALSE(table->isValidRecord(nullptr));
  EXPECT_TRUE(table->isValidRecord(OdDgPrintStyleTableRecord::createObject().get()));
  EXPECT_EQ(eNotThatKindOfClass, codeOf([&] { table->add(line.get()); }));
  EXPECT_EQ(0u, table->count());
  // A null record is passed over without an error, although isValidRecord says false for it. Only
  // an object of another class throws.
  EXPECT_EQ(eOk, codeOf([&] { table->add(OdDgPrintStyleTableRecordPtr()); }));
  EXPECT_EQ(0u, table->count());

  OdDgDatabasePtr other = host->createDatabase();
  other->initialize();
  // The record has to be filed in the other database first, because a record that belongs to no
  // database yet would simply be accepted.
  OdDgPrintStyleTableRecordPtr foreign = add(L"Foreign", other.get());
  EXPECT_EQ(eWrongDatabase, codeOf([&] { table->add(foreign); }));
  EXPECT_EQ(0u, table->count());

  table->setOpenMode(kDgForRead);
  OdDgPrintStyleTableRecordPtr late = OdDgPrintStyleTableRecord::createObject();
  EXPECT_EQ(eNotOpenForWrite, codeOf([&] { table->add(late); }));
  EXPECT_EQ(0u, table->count());
  // The id is still null, so the write check comes before the record is filed in the database and
  // a refused add leaves nothing behind.
  EXPECT_TRUE(late->elementId().isNull());
}

TEST_F(PrintStyleTable, SaveAndReadKeepTheDocument)
{
  OdDgPrintStyleTableRecordPtr r = add(L"A4 Plot");
  r->setDefaultStyle(true);
  r->setPrinterName(OdString(L"Plotter"));
  r->setViewNumber(2);
  r->setCadScale(2.5);
  r->setCadMirrorMode(R::kMirrorAboutY);
  r->setPrintFill(0);
  r->setPdfPaperSizeMode(R::kAutoPaperSize);
  r->setRasterUnits(R::kCentimeters);
  OdArray<OdDgPrintStyleReferenceOverride> refs;
  refs.push_back(OdDgPrintStyleReferenceOverride{OdString(L"site.*"), true});
  r->setReferenceOverrides(refs);
  // Items no reader takes, as a document of another writer would hold them.
  OdDgProcessedXmlItemList unknown;
  parseXmlToItemList(OdString("<PrintStyle Name=\"A4 Plot\"><Future>1</Future>"
                              "<Section Name=\"Pdf\"><Layers>all</Layers></Section></PrintStyle>"),
                     unknown, true);
  r->impl().readDocument(unknown);
  // Raises the flag so that the save builds a new document from the settings together with the
  // kept items; with the flag down, a stored document is left as it is.
  r->impl().modified = true;
  r->setDefaultStyle(true);
  r->setPdfPaperSizeMode(R::kAutoPaperSize);

  OdDgDatabasePtr back = saveAndRead(db.get(), "roundtrip");
  OdDgPrintStyleTablePtr table = back->getPrintStyleTable();
  ASSERT_EQ(1u, table->count());
  // The lookup uses another case than the stored name, so it also shows that the name came back
  // from the file and is compared without regard to case.
  OdDgPrintStyleTableRecordPtr read = OdDgPrintStyleTableRecord::cast(table->getAt(OdString(L"a4 plot")).openObject().get());
  ASSERT_FALSE(read.isNull());
  // A load changes nothing: neither the record nor its settings.
  EXPECT_FALSE(read->isSettingsModified());
  EXPECT_FALSE(read->isModified());
  EXPECT_TRUE(read->getDefaultStyle());
  EXPECT_EQ(OdString(L"Plotter"), read->getPrinterName());
  EXPECT_EQ(2, read->getViewNumber());
  EXPECT_EQ(R::kScale, read->getCadSizeMode());
  EXPECT_EQ(2.5, read->getCadScale());
  EXPECT_EQ(R::kMirrorAboutY, read->getCadMirrorMode());
  EXPECT_EQ(0, read->getPrintFill());
  EXPECT_EQ(R::kAutoPaperSize, read->getPdfPaperSizeMode());
  EXPECT_EQ(R::kCentimeters, read->getRasterUnits());
  ASSERT_EQ(1u, read->getReferenceOverrides().size());
  EXPECT_EQ(OdString(L"site.*"), read->getReferenceOverrides()[0].fileNameRegex);
  ASSERT_EQ(1u, read->impl().topLevelItems.size());
  EXPECT_EQ(OdString(L"Future"), read->impl().topLevelItems[0].getName());
  // Unknown items of a section are filed under the section's name, which tells a later write where
  // to put them.
  ASSERT_EQ(1u, read->impl().sectionItems.count(OdString(L"Pdf")));
  EXPECT_TRUE(read->getData().empty());
  ASSERT_EQ(1u, documents(*read).size());

  // Unchanged, the document goes back byte for byte.
  const OdDgByteArray bytes = documents(*read).front().data;
  OdDgDatabasePtr again = saveAndRead(back.get(), "again");
  OdDgPrintStyleTableRecordPtr second =
    OdDgPrintStyleTableRecord::cast(again->getPrintStyleTable()->getAt(OdString(L"A4 Plot")).openObject().get());
  ASSERT_FALSE(second.isNull());
  ASSERT_EQ(1u, documents(*second).size());
  EXPECT_EQ(bytes, documents(*second).front().data);
  // Covers both round trips, since both databases that were read report to this host. Unknown
  // items alone cause no warning.
  EXPECT_TRUE(host->warnings.empty());
}

TEST_F(PrintStyleTable, WritingTwiceUnchangedLeavesTheDocument)
{
  OdDgPrintStyleTableRecordPtr r = add(L"Plot");
  r->setPenTable(OdString(L"pens.tbl"));
  // Writing stores the document as an X-attribute and lowers the flag. The next two calls depend
  // on that: with the flag down they leave the stored bytes alone.
  r->writeXmlData();
  EXPECT_FALSE(r->isSettingsModified());
  ASSERT_EQ(1u, documents(*r).size());
  const OdDgByteArray first = documents(*r).front().data;
  r->writeXmlData();
  r->prepareForSave();
  EXPECT_EQ(first, documents(*r).front().data);
  // A second document of the handler is not read; a rewrite leaves one.
  r->addXAttribute(R::kDocumentHandlerId, 5, first);
  r->setPenTable(OdString(L"other.tbl"));
  r->writeXmlData();
  EXPECT_EQ(1u, documents(*r).size());
  r->readXmlData();
  EXPECT_EQ(OdString(L"other.tbl"), r->getPenTable());
}

TEST_F(PrintStyleTable, DocumentsOfAnotherClassOrThatDoNotParseStayAsTheyAre)
{
  // A document whose text is no XML at all.
  OdDgPrintStyleTableRecordPtr broken = add(L"Broken");
  std::vector<OdUInt8> garbage;
  ASSERT_TRUE(odDgWriteXmlXAttributeText(OdString(L"<PrintStyle Name=\"x\"><Section"), garbage));
  broken->addXAttribute(R::kDocumentHandlerId, 0, OdDgByteArray(garbage.begin(), garbage.end()));
  // A new record counts as modified, and the save would then write a proper document in place of
  // the broken one. Lowering the flag gets the broken bytes into the file.
  broken->impl().modified = false;
  // One read while the handler is taken by another class.
  OdDgPrintStyleTableRecordPtr foreign = add(L"Foreign");
  foreign->setPrinterName(OdString(L"P"));
  foreign->writeXmlData();
  const OdDgByteArray foreignBytes = documents(*foreign).front().data;

  const std::string path = "/tmp/vt_dgn_printstyles_raw_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path.c_str()));
  OdDgXAttributeHandlerRegistry* registry = OdDgXAttributeHandlerRegistry::getInstance();
  ASSERT_NE(nullptr, registry);
  // setClass returns the class registered before, which is kept to be put back. The swap comes
  // after the file is written, so only the read meets the proxy class.
  OdRxClassPtr kept = registry->setClass(R::kDocumentHandlerId, OdDgProxyXAttribute::desc());
  OdDgDatabasePtr back = host->createDatabase();
  EXPECT_EQ(eOk, codeOf([&] { back->readFile(OdString(path.c_str())); }));
  // Put back straight after the read, before any ASSERT can leave the test, because the registry
  // is shared by the whole process.
  registry->setClass(R::kDocumentHandlerId, kept.get());
  std::remove(path.c_str());

  ASSERT_EQ(2u, back->getPrintStyleTable()->count());
  bool warned = false;
  for (const std::string& w : host->warnings)
    warned = warned || w.find("print style document") != std::string::npos;
  EXPECT_TRUE(warned);
  std::vector<OdDgByteArray> stored;
  for (const OdDgElementId& id : back->getPrintStyleTable()->members())
  {
    OdDgPrintStyleTableRecordPtr r = OdDgPrintStyleTableRecord::cast(id.openObject().get());
    ASSERT_FALSE(r.isNull());
    EXPECT_FALSE(r->isSettingsModified());
    EXPECT_TRUE(r->getPrinterName().isEmpty());
    // Neither record is built over: the stored bytes go back as they came.
    r->prepareForSave();
    ASSERT_EQ(1u, documents(*r).size());
    stored.push_back(documents(*r).front().data);
    // With the handler's class back, the kept document reads.
    r->readXmlData();
    // The records are told apart by their bytes, since the settings of neither were loaded from
    // its document.
    if (stored.back() == foreignBytes)
    {
      EXPECT_EQ(OdString(L"P"), r->getPrinterName());
    }
  }
  // Two stored documents and two different byte strings to find: each must be there exactly once,
  // whatever order the members came in.
  EXPECT_NE(stored.end(), std::find(stored.begin(), stored.end(), foreignBytes));
  EXPECT_NE(stored.end(), std::find(stored.begin(), stored.end(), OdDgByteArray(garbage.begin(), garbage.end())));
}

TEST_F(PrintStyleTable, EqualPlotStylesShareOneIdOfTheDatabase)
{
  // Makes a separate object on every call, so red and alsoRed share only their content. An equal
  // id for them shows that the database compares the style data and not the pointers.
  auto style = [](OdUInt32 color) {
    OdSmartPtr<OdDgInternalPlotStyle> s = OdDgInternalPlotStyle::cast(OdDgInternalPlotStyle::desc()->create().get());
    s->plotStyleData().setColorOverride(OdDgPlotStyleData::kColorIndex, color);
    return s;
  };
  OdSmartPtr<OdDgInternalPlotStyle> red = style(3), alsoRed = style(3), blue = style(1);
  const OdDgElementId id = db->findPlotStyle(red.get());
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(id, db->findPlotStyle(alsoRed.get()));
  EXPECT_NE(id, db->findPlotStyle(blue.get()));
  // No style gives a null id, not an error and not an entry for an empty style.
  EXPECT_TRUE(db->findPlotStyle(nullptr).isNull());
}
