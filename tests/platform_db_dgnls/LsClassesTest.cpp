// Class registration, the filing layout of every class and what the objects
// do with DXF.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "DgnLsFixtures.h"
#include "OdAnsiString.h"
#include "OdRxClass.h"
#include "dwg/DwgBitReader.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

using namespace dgnls;

namespace
{
// Checks the line-style classes from their registration over the order of their filed values to
// round trips through DXF and DWG. Registration is state of the whole program: the environment
// added here sets it up before the first test, and a test that removes the classes has to register
// them again before it ends, or the later ones find no class. The layout tests run over samples(),
// whose strings of kinds serve both as the expected order and as the means to find each level's
// version word. The file tests find their objects again by handle, since an object id belongs to
// one database.
const ::testing::Environment* const g_classes = ::testing::AddGlobalTestEnvironment(new RegisteredClasses);

struct ClassCase
{
  // Holds the function and not its result, because desc() gives null while the classes are not
  // registered, and this table is filled before the environment registers them.
  OdRxClass* (*desc)();
  const wchar_t* name;
  const wchar_t* parent;
  const wchar_t* dxfName;
  // Also decides which application name and custom flags are expected, and whether the constructor
  // gives an object or null.
  bool creatable;
};

const ClassCase kClasses[] = {
    {&OdDbLSObject::desc, L"AcDbLSObject", L"OdDbObject", L"", false},
    {&OdDbLSDefinition::desc, L"AcDbLSDefinition", L"AcDbLSObject", L"LSDEFINITION", true},
    {&OdDbLSComponent::desc, L"AcDbLSComponent", L"AcDbLSObject", L"", false},
    {&OdDbLSCompoundComponent::desc, L"AcDbLSCompoundComponent", L"AcDbLSComponent", L"LSCOMPOUNDCOMPONENT", true},
    {&OdDbLSStrokePatternComponent::desc, L"AcDbLSStrokePatternComponent", L"AcDbLSComponent",
     L"LSSTROKEPATTERNCOMPONENT", true},
    {&OdDbLSInternalComponent::desc, L"AcDbLSInternalComponent", L"AcDbLSStrokePatternComponent",
     L"LSINTERNALCOMPONENT", true},
    {&OdDbLSSymbolComponent::desc, L"AcDbLSSymbolComponent", L"AcDbLSComponent", L"LSSYMBOLCOMPONENT", true},
    {&OdDbLSPointComponent::desc, L"AcDbLSPointComponent", L"AcDbLSComponent", L"LSPOINTCOMPONENT", true},
};

// One object of every creatable class, each list holding one entry so that
// the entry's layout is filed too.
struct Sample
{
  const char* what;
  // Gives a new object at each call, so a test can alter one without touching the next. The
  // database argument is not used by the samples.
  std::function<OdDbLSObjectPtr(OdDbDatabase*)> make;
  // The expected values' kinds, one string per class level after the root
  // fields; every level opens with its version word.
  std::vector<std::string> levels;
};

// The root has no version word, so the search for version words starts behind these three values.
const char* const kRootFields = "SlO";
const char* const kComponentFields = "sstx";
// The pieces join into one string of 18 kinds. They are kept apart so that the last one, the
// layout of a single stroke, can be seen for itself.
const char* const kStrokeFields = "sbbsldd" "l" "bbbbbdddss";

std::vector<Sample> samples()
{
  return {
      {"definition", [](OdDbDatabase*) { return OdDbLSObjectPtr(OdDbLSDefinition::createObject().get()); },
       {"sddsblbbbbHtx"}},
      {"compound",
       [](OdDbDatabase*) {
         OdDbLSCompoundComponentPtr p = OdDbLSCompoundComponent::createObject();
         p->addComponent(OdDbObjectId(), 0.5);
         return OdDbLSObjectPtr(p.get());
       },
       {kComponentFields, "sl" "dH"}},
      {"stroke pattern",
       [](OdDbDatabase*) {
         OdDbLSStrokePatternComponentPtr p = OdDbLSStrokePatternComponent::createObject();
         p->addStroke(1, 2, 3.0, 0.1, 0.2);
         return OdDbLSObjectPtr(p.get());
       },
       {kComponentFields, kStrokeFields}},
      {"internal",
       [](OdDbDatabase*) {
         OdDbLSInternalComponentPtr p = OdDbLSInternalComponent::createObject();
         p->addStroke(0, 0, 1.0, 0.0, 0.0);
         return OdDbLSObjectPtr(p.get());
       },
       {kComponentFields, kStrokeFields, "slbl"}},
      {"symbol", [](OdDbDatabase*) { return OdDbLSObjectPtr(OdDbLSSymbolComponent::createObject().get()); },
       {kComponentFields, "sHddbb"}},
      {"point",
       [](OdDbDatabase*) {
         OdDbLSPointComponentPtr p = OdDbLSPointComponent::createObject();
         p->setSymbolAtStroke(OdDbObjectId(), 0);
         return OdDbLSObjectPtr(p.get());
       },
       {kComponentFields, "sHl" "bbbbbbsssdddlH"}},
  };
}
} // namespace

TEST(LsClasses, RegisteredWithTheirNamesParentsAndVersions)
{
  for (const ClassCase& c : kClasses)
  {
    SCOPED_TRACE(testing::Message() << OdAnsiString(OdString(c.name), CP_UTF_8).c_str());
    OdRxClass* pClass = c.desc();
    ASSERT_NE(pClass, nullptr);
    EXPECT_EQ(pClass->name(), OdString(c.name));
    ASSERT_NE(pClass->myParent(), nullptr);
    EXPECT_EQ(pClass->myParent()->name(), OdString(c.parent));
    EXPECT_EQ(pClass->dxfName(), OdString(c.dxfName));
    EXPECT_EQ(pClass->appName(), c.creatable ? OdString(L"AcDgnLS") : OdString());
    EXPECT_EQ(pClass->dwgVersion(), 31);
    EXPECT_EQ(pClass->maintenanceVersion(), 8);
    EXPECT_EQ(pClass->proxyFlags(), 0u);
    EXPECT_EQ(pClass->customFlags(), c.creatable ? 0x180u : 0u);
    // Abstract classes have a constructor function too; it is the call that gives null. The
    // pointer can therefore be called without asking first whether the class is creatable.
    ASSERT_NE(pClass->constructor(), nullptr);
    OdRxObjectPtr pObj = pClass->constructor()();
    EXPECT_EQ(pObj.isNull(), !c.creatable);
    if (!pObj.isNull())
    {
      EXPECT_EQ(pObj->isA(), pClass);
      EXPECT_TRUE(pObj->isKindOf(OdDbLSObject::desc()));
      EXPECT_EQ(OdDbObject::cast(pObj.get())->dxfName(), OdString(c.dxfName));
    }
  }
}

TEST(LsClasses, RegisteringTwiceAndRemovingTwiceFail)
{
  // A second registration throws, for the whole set as for a single class, and leaves the classes
  // in place: the removal that follows succeeds.
  EXPECT_EQ(errorOf([] { odDbLSRegisterClasses(); }), eExtendedError);
  EXPECT_EQ(errorOf([] { OdDbLSPointComponent::rxInit(); }), eExtendedError);
  odDbLSUnregisterClasses();
  for (const ClassCase& c : kClasses)
    EXPECT_EQ(c.desc(), nullptr);
  EXPECT_EQ(errorOf([] { odDbLSUnregisterClasses(); }), eNotInitializedYet);
  // Without its class no object can be made.
  EXPECT_EQ(errorOf([] { OdDbLSDefinition::createObject(); }), eNotInitializedYet);
  // Needed by the tests after this one and by the environment's TearDown, whose removal would
  // throw eNotInitializedYet if the classes were still gone.
  odDbLSRegisterClasses();
  EXPECT_FALSE(OdDbLSDefinition::createObject().isNull());
}

TEST(LsClasses, AbstractClassesMakeNoObjects)
{
  EXPECT_TRUE(OdDbLSObject::pseudoConstructor().isNull());
  EXPECT_TRUE(OdDbLSComponent::pseudoConstructor().isNull());
  // The two ways to ask for an object differ: pseudoConstructor answers with null, createObject
  // throws.
  EXPECT_EQ(errorOf([] { OdDbLSComponent::createObject(); }), eNotApplicable);
}

TEST(LsClasses, EveryLevelFilesItsPartAfterItsParents)
{
  for (const Sample& s : samples())
  {
    SCOPED_TRACE(s.what);
    OdDbLSObjectPtr pObj = s.make(nullptr);
    RecordingFiler filer;
    pObj->writeDwgFields(&filer);
    // Parents file first, so the strings are joined from the root down. For the compound this
    // gives "SlO" + "sstx" + "sldH", 11 values in all.
    std::string expected = kRootFields;
    for (const std::string& level : s.levels)
      expected += level;
    EXPECT_EQ(filer.kinds(), expected);
    // Every level's version word is 1.
    std::size_t at = std::string(kRootFields).size();
    // Steps from level to level by the length of each string. For the internal component the
    // version words lie at 3, 7 and 25, since the stroke level between them takes 18 values.
    for (const std::string& level : s.levels)
    {
      EXPECT_EQ(filer.values[at].integer, 1) << "level at " << at;
      at += level.size();
    }
    // Read back into a fresh object of the class, every value is consumed.
    OdDbLSObjectPtr pCopy = OdDbLSObject::cast(pObj->isA()->create().get());
    filer.rewind();
    EXPECT_EQ(pCopy->readDwgFields(&filer), eOk);
    // Stopping short would mean that reading skips something writing files; reading too much would
    // already have thrown at the end of the list.
    EXPECT_EQ(filer.position, filer.values.size());
  }
}

TEST(LsClasses, AnotherVersionWordAtAnyLevelAsksForAProxy)
{
  for (const Sample& s : samples())
  {
    std::size_t at = std::string(kRootFields).size();
    for (const std::string& level : s.levels)
    {
      SCOPED_TRACE(testing::Message() << s.what << ", level at " << at);
      OdDbLSObjectPtr pObj = s.make(nullptr);
      RecordingFiler filer;
      pObj->writeDwgFields(&filer);
      // Only the one level is changed. The levels above it still read normally, so the refusal has
      // to come from the level under test and pass up through its callers.
      filer.values[at].integer = 2;
      OdDbLSObjectPtr pCopy = OdDbLSObject::cast(pObj->isA()->create().get());
      filer.rewind();
      EXPECT_EQ(pCopy->readDwgFields(&filer), eMakeMeProxy);
      // Nothing after the version word is read.
      EXPECT_EQ(filer.position, at + 1);
      at += level.size();
    }
  }
}

TEST(LsClasses, DxfIsNeitherReadNorWritten)
{
  // The body looks like a definition with its class marker and a value, so the refusal does not
  // come from empty input. The position of 0 shows that not even the marker is consumed.
  OdDbDxfGroups body;
  body.append(100, "AcDbLSDefinition");
  body.append(40, 2.5);
  for (const Sample& s : samples())
  {
    SCOPED_TRACE(s.what);
    OdDbLSObjectPtr pObj = s.make(nullptr);
    OdDbDxfGroups xdata;
    xdata.append(1001, "ACAD");
    xdata.append(1000, "kept apart");
    // The extended data is there to show that writeDxfFields leaves it out as well: the writer
    // stays empty although the object has some.
    pObj->setXData(xdata);

    OdDbDxfFiler reader(body);
    EXPECT_EQ(pObj->readDxfFields(&reader), eMakeMeProxy);
    EXPECT_EQ(reader.position(), 0u);

    OdDbDxfFiler writer;
    pObj->writeDxfFields(&writer);
    EXPECT_TRUE(writer.written().empty());
  }
}

TEST(LsClasses, AnObjectWithItsBodyInDxfFilesItThroughTheRoot)
{
  // The root's own DXF filing, which the line-style classes leave out.
  OdDbXrecordPtr pRec = OdDbXrecord::createObject();
  OdDbDxfGroups body;
  body.append(100, "AcDbXrecord");
  body.append(1, "text");
  OdDbDxfFiler reader(body);
  EXPECT_EQ(pRec->readDxfFields(&reader), eOk);
  EXPECT_TRUE(reader.atEOF());
  OdDbDxfFiler writer;
  pRec->writeDxfFields(&writer);
  EXPECT_EQ(writer.written(), body);
}

TEST(LsClasses, ADrawingWithLineStyleObjectsWritesDxfThatReadsThemAsProxies)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbLSDefinitionPtr pDef = OdDbLSDefinition::createObject();
  pDef->setName(L"Dashes");
  pDef->setScale(4.0);
  const OdDbObjectId id = pDb->addOdDbObject(pDef, pDb->getNamedObjectsDictionaryId());
  // Lets go of the object, which is still open from its creation, before the drawing is written.
  pDef.release();

  const std::string dxf = odDbWriteDxf(pDb.get(), false, OdDb::vAC27);
  EXPECT_NE(dxf.find("LSDEFINITION"), std::string::npos);
  // None of the definition's fields reach the file.
  EXPECT_EQ(dxf.find("Dashes"), std::string::npos);

  OdDbDatabasePtr pRead = odDbReadDxf(dxf.data(), dxf.size());
  // The object comes back as a proxy even though its class is registered, because the class
  // answers eMakeMeProxy to any DXF read.
  OdDbObjectPtr pObj = pRead->getOdDbObjectId(id.handle()).openObject();
  ASSERT_FALSE(pObj.isNull());
  EXPECT_TRUE(pObj->isKindOf(OdDbProxyObject::desc()));
  EXPECT_EQ(pObj->dxfName(), OdString(L"LSDEFINITION"));
}

TEST(LsClasses, AnOutsideReaderTakesTheDxfWithLineStyleObjects)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbLSCompoundComponentPtr pCompound = OdDbLSCompoundComponent::createObject();
  pDb->addOdDbObject(pCompound, pDb->getNamedObjectsDictionaryId());
  // The compound is given a real symbol as its component, so the file holds a reference from one
  // line-style object to another for the outside reader to check.
  pCompound->addComponent(pDb->addOdDbObject(OdDbLSSymbolComponent::createObject().get()), 1.0);
  pCompound.release();
  const std::string dir = std::string(VT_BINARY_DIR) + "/tests/platform_db_dgnls";
  const std::string dxfPath = dir + "/ls_objects.dxf";
  const std::string outPath = dir + "/ls_objects.txt";
  {
    const std::string dxf = odDbWriteDxf(pDb.get(), false, OdDb::vAC27);
    std::ofstream(dxfPath, std::ios::binary) << dxf;
  }
  // Removes the result of an earlier run, which could otherwise pass for the result of this one.
  std::remove(outPath.c_str());
  // The script is put between double quotes on the shell's command line, so it must hold no double
  // quote, dollar sign or backtick; its own strings use single quotes. The kinds are sorted, so
  // the order of the objects in the file does not matter.
  const std::string script = "import sys, ezdxf\n"
                             "doc = ezdxf.readfile(sys.argv[1])\n"
                             "kinds = sorted(e.dxftype() for e in doc.objects if e.dxftype().startswith('LS'))\n"
                             "open(sys.argv[2], 'w').write(' '.join(kinds) + ' errors=%d' % len(doc.audit().errors))\n";
  const std::string command = "/usr/bin/python3 -c \"" + script + "\" '" + dxfPath + "' '" + outPath + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0)
    FAIL() << "python3-ezdxf is missing or refused the file; scripts/setup.sh installs it";
  std::stringstream got;
  got << std::ifstream(outPath).rdbuf();
  EXPECT_EQ(got.str(), "LSCOMPOUNDCOMPONENT LSSYMBOLCOMPONENT errors=0");
}

TEST(LsClasses, DwgFilesStoreTheObjectsWithTheirClasses)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbLSDefinitionPtr pDef = OdDbLSDefinition::createObject();
  const OdDbObjectId defId = pDb->addOdDbObject(pDef, pDb->getNamedObjectsDictionaryId());
  OdDbLSInternalComponentPtr pTop = OdDbLSInternalComponent::createObject();
  const OdDbObjectId topId = pDb->addOdDbObject(pTop, pDb->getNamedObjectsDictionaryId());
  pTop->setLineCode(2);
  // addStroke returns the stroke it added, so the dash flag is set on the object's own stroke and
  // not on a copy.
  pTop->addStroke(0, 0, 0.5, 0, 0)->dash = true;
  pDef->setTopComponent(topId);
  pDef->setName(L"Code 2");
  pDef.release();
  pTop.release();
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC27})
  {
    SCOPED_TRACE(OdDb::versionName(version));
    const DwgWriteResult written = odDbWriteDwg(pDb.get(), version);
    // The loop passes when the writer has no notes; a note fails the test only if it names
    // something with "LS" in it.
    for (const std::string& note : written.notes)
      EXPECT_EQ(note.find("LS"), std::string::npos) << note;
    OdDbDatabasePtr pRead = odDbReadDwg(written.bytes.data(), written.bytes.size());
    OdDbLSDefinitionPtr pDefRead = OdDbLSDefinition::cast(pRead->getOdDbObjectId(defId.handle()).openObject());
    ASSERT_FALSE(pDefRead.isNull());
    EXPECT_EQ(pDefRead->name(), OdString(L"Code 2"));
    // Compared by handle, because topId belongs to the database that was written and the one read
    // back has ids of its own. The owner below is compared by id, since both sides come from the
    // read database.
    EXPECT_EQ(pDefRead->topComponent().handle(), topId.handle());
    EXPECT_EQ(pDefRead->ownerId(), pRead->getNamedObjectsDictionaryId());
    OdDbLSInternalComponentPtr pTopRead = OdDbLSInternalComponent::cast(pDefRead->topComponent().openObject());
    ASSERT_FALSE(pTopRead.isNull());
    EXPECT_EQ(pTopRead->lineCode(), 2);
    // An ASSERT, as the lines below use the first stroke without asking again.
    ASSERT_EQ(pTopRead->numStrokes(), 1u);
    EXPECT_TRUE(pTopRead->strokeAt(0)->dash);
    // 0.5 has an exact binary form and DWG stores doubles in binary, so an exact comparison is
    // right here.
    EXPECT_EQ(pTopRead->strokeAt(0)->length, 0.5);
    // Saved again from what was read, the file keeps the classes.
    const std::string dxf = odDbWriteDxf(pRead.get(), false, OdDb::vAC27);
    for (const char* text : {"AcDbLSDefinition", "AcDbLSInternalComponent", "AcDgnLS", "LSINTERNALCOMPONENT"})
      EXPECT_NE(dxf.find(text), std::string::npos) << text;
  }
}

TEST(LsClasses, DwgObjectsOfClassesNotRegisteredStayProxiesThatKeepTheirData)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbLSSymbolComponentPtr pSymbol = OdDbLSSymbolComponent::createObject();
  const OdDbObjectId id = pDb->addOdDbObject(pSymbol, pDb->getNamedObjectsDictionaryId());
  pSymbol->setSymbolScale(3.0);
  pSymbol.release();
  const DwgWriteResult written = odDbWriteDwg(pDb.get(), OdDb::vAC18);
  // The classes go after the first write and come back after the second, so that the read and the
  // write in between both meet the object as a proxy.
  odDbLSUnregisterClasses();
  OdDbDatabasePtr pRead = odDbReadDwg(written.bytes.data(), written.bytes.size());
  const DwgWriteResult again = odDbWriteDwg(pRead.get(), OdDb::vAC18);
  // Taken while the classes are gone but checked only after they are back, so that no check can
  // end the test and leave the program without them.
  const bool proxy = pRead->getOdDbObjectId(id.handle()).openObject()->isKindOf(OdDbProxyObject::desc());
  odDbLSRegisterClasses();
  EXPECT_TRUE(proxy);
  // The proxy goes back into a file of its version as stored: with the
  // classes registered again the object reads as it was written.
  OdDbDatabasePtr pBack = odDbReadDwg(again.bytes.data(), again.bytes.size());
  OdDbLSSymbolComponentPtr pBackSymbol = OdDbLSSymbolComponent::cast(pBack->getOdDbObjectId(id.handle()).openObject());
  ASSERT_FALSE(pBackSymbol.isNull());
  // The value has been through two files, the second written from the proxy without its class.
  EXPECT_EQ(pBackSymbol->symbolScale(), 3.0);
}

TEST(LsClasses, ObjectsThatOutliveTheirClassesAnswerAsDatabaseObjects)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbLSPointComponentPtr pPoint = OdDbLSPointComponent::createObject();
  pDb->addOdDbObject(pPoint, pDb->getNamedObjectsDictionaryId());
  odDbLSUnregisterClasses();
  // The answers are collected while the class is missing. isA falls back to the database object's
  // class, whereas the DXF name stays the object's own, and that name is what the written drawing
  // still shows.
  const OdRxClass* pClass = pPoint->isA();
  const OdString name = pPoint->dxfName();
  const bool isObject = pPoint->isKindOf(OdDbObject::desc());
  const std::string dxf = odDbWriteDxf(pDb.get(), false, OdDb::vAC27);
  odDbLSRegisterClasses();
  EXPECT_EQ(pClass, OdDbObject::desc());
  EXPECT_EQ(name, OdString(L"LSPOINTCOMPONENT"));
  EXPECT_TRUE(isObject);
  EXPECT_NE(dxf.find("LSPOINTCOMPONENT"), std::string::npos);
  // The object is the same one as before; it finds its class again as soon as that is registered,
  // without being made anew.
  EXPECT_EQ(pPoint->isA(), OdDbLSPointComponent::desc());
}

namespace
{
// The stored data of a proxy as its 310 groups hold it (hex text), and the
// same data put back.
std::string proxyData(const OdDbObject* pProxy)
{
  std::string bytes;
  // Joins all 310 groups in their order, since the data may be spread over several of them.
  for (auto it = pProxy->dxfGroups().begin(); it != pProxy->dxfGroups().end(); ++it)
    if (it.code() == 310)
    {
      const std::string_view hex = (*it).value;
      // Two digits make a byte: "1FA0" gives 0x1F and 0xA0. The bound i + 1 leaves out a single
      // digit at the end.
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
  return bytes;
}

void setProxyData(OdDbObject* pProxy, const std::string& bytes)
{
  OdDbDxfGroups& g = pProxy->dxfGroupsForWrite();
  const std::size_t first = g.find(310);
  // An ASSERT can stand only in a function that returns void, which is why this helper reports
  // nothing back. If it fails it ends the helper, not the calling test.
  ASSERT_NE(first, OdDbDxfGroups::npos);
  // Moves past the run of 310 groups that follow one another, so that end is the offset of the
  // first group after the data.
  std::size_t end = first;
  while (end < g.byteSize() && g.codeAt(end) == 310)
    end = g.next(end);
  static const char* const kHex = "0123456789ABCDEF";
  std::string hex;
  for (char c : bytes)
  {
    // High half first, so 0xAF becomes "AF", the order in which proxyData reads the digits back.
    hex += kHex[(OdUInt8(c) >> 4) & 15];
    hex += kHex[OdUInt8(c) & 15];
  }
  // The later groups go first and the first one is replaced last: the new text may have another
  // length, which would make the offset in end wrong. However many groups there were, one is left
  // holding all the data.
  g.eraseRange(g.next(first), end);
  g.replaceGroup(first, 310, hex);
}
} // namespace

TEST(LsClasses, ADwgObjectStoredWithAnotherVersionWordStaysAProxyThatKeepsItsData)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbLSDefinitionPtr pDef = OdDbLSDefinition::createObject();
  const OdDbObjectId id = pDb->addOdDbObject(pDef, pDb->getNamedObjectsDictionaryId());
  pDef->setName(L"stored");
  pDef.release();
  const DwgWriteResult first = odDbWriteDwg(pDb.get(), OdDb::vAC18);

  // Read without the classes, the object is a proxy holding its stored
  // data; its definition version word is patched to 2.
  odDbLSUnregisterClasses();
  OdDbDatabasePtr pProxyDb = odDbReadDwg(first.bytes.data(), first.bytes.size());
  OdDbObjectPtr pProxy = pProxyDb->getOdDbObjectId(id.handle()).openObject(OdDb::kForWrite);
  // The classes are back before the ASSERT below, which could otherwise end the test without them.
  // The proxy that is already open stays a proxy.
  odDbLSRegisterClasses();
  ASSERT_TRUE(pProxy->isKindOf(OdDbProxyObject::desc()));
  std::string data = proxyData(pProxy.get());
  // The reader is set to the version the drawing was saved in, as the bit layout depends on it.
  // The reads that follow serve to reach the definition's version word, so they must keep the
  // order in which the fields are stored.
  DwgBitReader in(reinterpret_cast<const OdUInt8*>(data.data()), data.size(), DwgVersion::kR2004);
  in.readBS();                                     // type
  in.readRL();                                     // where the handles start
  in.readH();                                      // own handle
  ASSERT_EQ(in.readBS(), 0);                       // no extended data
  ASSERT_EQ(in.readBL(), 0);                       // no reactors
  in.readB();                                      // no extension dictionary
  const OdUInt64 versionBit = in.bitPosition();
  // The two-bit prefix 01 says that the value follows in a single byte. The patch counts on this
  // form: writing 2 over 1 keeps the length, and nothing after it moves.
  ASSERT_EQ(in.readBB(), 1);                       // a BS held in one byte
  ASSERT_EQ(in.readRC(), 1);
  const OdUInt64 valueBit = versionBit + 2;
  // The value need not start on a byte boundary, so it is written bit by bit, highest bit first.
  // For 2 only k = 6 sets a bit, and k = 7 clears the bit of the old 1. Were valueBit 93, the
  // first bit would lie in byte 11 under mask 0x04.
  for (unsigned k = 0; k < 8; ++k)
  {
    const OdUInt64 bit = valueBit + k;
    const bool set = ((2 >> (7 - k)) & 1) != 0;
    char& byte = data[std::size_t(bit / 8)];
    const char mask = char(0x80 >> (bit % 8));
    byte = set ? char(byte | mask) : char(byte & ~mask);
  }
  setProxyData(pProxy.get(), data);
  // The changed proxy is closed before its drawing is written.
  pProxy.release();
  const DwgWriteResult patched = odDbWriteDwg(pProxyDb.get(), OdDb::vAC18);

  // With the classes registered, the object still cannot be read: it stays
  // the proxy with the data as stored, in a plain read and in a recover.
  for (bool recover : {false, true})
  {
    SCOPED_TRACE(recover ? "recover" : "read");
    OdDbAuditInfo audit;
    // Passing an audit object is what makes the read a recover; a null pointer gives the plain
    // read.
    OdDbDatabasePtr pRead = odDbReadDwg(patched.bytes.data(), patched.bytes.size(), recover ? &audit : nullptr);
    OdDbObjectPtr pObj = pRead->getOdDbObjectId(id.handle()).openObject();
    ASSERT_FALSE(pObj.isNull());
    EXPECT_TRUE(pObj->isKindOf(OdDbProxyObject::desc()));
    // Compares the whole stored data, the patched word included, so neither way of reading may
    // repair or drop any of it.
    EXPECT_EQ(proxyData(pObj.get()), data);
  }
}
