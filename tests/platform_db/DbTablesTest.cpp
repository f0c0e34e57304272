// Symbol tables, their records and iterators.

#include <gtest/gtest.h>

#include <vector>

#include "DbFixtures.h"

using namespace dbfixtures;

namespace
{
std::vector<std::string> namesOf(const OdDbObjectId& tableId, bool atBeginning, bool skipDeleted)
{
  OdDbSymbolTablePtr pTable = tableId.safeOpenObject();
  std::vector<std::string> names;
  // The step is given the same two flags as the start, since it takes direction and skipping from
  // its own arguments. A walk begun at the end must also be told to go backwards.
  for (OdDbSymbolTableIteratorPtr pIter = pTable->newIterator(atBeginning, skipDeleted); !pIter->done();
       pIter->step(atBeginning, skipDeleted))
    names.push_back(pIter->getRecord(OdDb::kForRead, true)->getName().toUtf8());
  return names;
}

// Opens the record even if it is erased, so that the same helper can bring one back with eraseIt
// false.
void eraseId(const OdDbObjectId& id, bool eraseIt = true)
{
  id.safeOpenObject(OdDb::kForWrite, true)->erase(eraseIt);
}
} // namespace

TEST(DbSymbolTable, AddRefusesBadRecords)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbDatabasePtr pOther = OdDbDatabase::createObject();
  addLayer(pDb, L"Walls");
  const OdDbObjectId erasedOne = addLayer(pDb, L"Erased");
  eraseId(erasedOne);
  OdDbLayerTablePtr pLayers = pDb->getLayerTableId().safeOpenObject(OdDb::kForWrite);

  OdDbLayerTableRecordPtr pSameName = OdDbLayerTableRecord::createObject();
  pSameName->setName(L"WALLS");
  OdDbLayerTableRecordPtr pUnnamed = OdDbLayerTableRecord::createObject();
  // Named, so that its kind is the one thing wrong with it.
  OdDbTextStyleTableRecordPtr pStyle = OdDbTextStyleTableRecord::createObject();
  pStyle->setName(L"Style");
  // Layer 0 of the other drawing also shares its name with a layer here and already lives in a
  // database. The expected eWrongDatabase shows which of these complaints comes first.
  OdDbLayerTableRecordPtr pForeign = pOther->getLayerZeroId().safeOpenObject(OdDb::kForWrite);
  // An erased record still belongs to its table, so adding it again gives eAlreadyInDb although
  // its name is free.
  OdDbLayerTableRecordPtr pInTable = erasedOne.safeOpenObject(OdDb::kForWrite, true);

  struct Case
  {
    const char* what;
    OdDbSymbolTableRecord* pRecord;
    OdResult error;
  } cases[] = {
    {"duplicate name ignoring case", pSameName, eDuplicateRecordName},
    {"empty name", pUnnamed, eEmptyRecordName},
    {"record of another kind", pStyle, eWrongObjectType},
    {"record of another database", pForeign, eWrongDatabase},
    {"record in a table already", pInTable, eAlreadyInDb},
    {"null record", nullptr, eNullObjectPointer},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf([&] { pLayers->add(c.pRecord); }), c.error);
  }
  // A refused record is left outside the database, not half added.
  EXPECT_EQ(pSameName->database(), nullptr);
  EXPECT_EQ(pStyle->database(), nullptr);
  EXPECT_EQ(errorOf([&] { pUnnamed->setName(L""); }), eEmptyRecordName);

  // A table that is only open for read takes nothing.
  pLayers.release();
  // Opened after the write pointer is let go, so that this pointer has read access only.
  OdDbLayerTablePtr pReadOnly = pDb->getLayerTableId().safeOpenObject(OdDb::kForRead);
  OdDbLayerTableRecordPtr pNew = OdDbLayerTableRecord::createObject();
  pNew->setName(L"New");
  EXPECT_EQ(errorOf([&] { pReadOnly->add(pNew); }), eNotOpenForWrite);
}

TEST(DbSymbolTable, NamesOfErasedRecordsCanBeTakenAgain)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId first = addLayer(pDb, L"Doors");
  eraseId(first);
  // This pointer stays open while a second layer is added below, and its lookups must see that
  // layer.
  OdDbLayerTablePtr pLayers = pDb->getLayerTableId().safeOpenObject();
  EXPECT_TRUE(pLayers->getAt(L"Doors").isNull());
  EXPECT_FALSE(pLayers->has(L"doors"));
  // The type of the second argument picks the overload: a bool asks for the id and says whether
  // erased records count, while an open mode asks for the opened record and leaves erased ones to
  // a third argument.
  EXPECT_EQ(pLayers->getAt(L"Doors", true), first);
  EXPECT_TRUE(pLayers->getAt(L"Doors", OdDb::kForRead).isNull());
  EXPECT_FALSE(pLayers->getAt(L"Doors", OdDb::kForRead, true).isNull());

  const OdDbObjectId second = addLayer(pDb, L"DOORS");
  EXPECT_EQ(pLayers->getAt(L"doors"), second);
  // Bringing the first back would give the table two records of one name.
  EXPECT_EQ(errorOf([&] { eraseId(first, false); }), eDuplicateRecordName);
  // The refused call must leave the record erased, not bring it back under a clashing name.
  EXPECT_TRUE(first.isErased());
}

TEST(DbSymbolTable, RenamingMovesTheRecordInTheLookup)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId id = addLayer(pDb, L"Old");
  addLayer(pDb, L"Taken");
  // Stays open for write to the end of the test, so the lookups below pass only if setName itself
  // updates the table, without waiting for the record to close.
  OdDbLayerTableRecordPtr pLayer = id.safeOpenObject(OdDb::kForWrite);
  EXPECT_EQ(errorOf([&] { pLayer->setName(L"taken"); }), eDuplicateRecordName);
  // A refused rename leaves the old name in place.
  EXPECT_EQ(pLayer->getName(), OdString(L"Old"));
  pLayer->setName(L"Renamed");
  pLayer->setName(L"RENAMED"); // its own name in other letters is no clash
  OdDbLayerTablePtr pLayers = pDb->getLayerTableId().safeOpenObject();
  EXPECT_TRUE(pLayers->getAt(L"Old").isNull());
  EXPECT_EQ(pLayers->getAt(L"renamed"), id);
  // The old name is free again.
  EXPECT_FALSE(addLayer(pDb, L"Old").isNull());
}

TEST(DbSymbolTable, LookupsIgnoreCaseInsideAndOutsideAscii)
{
  // Names around the folded letters and beyond ASCII, so that a lookup that
  // folds as it compares must order exactly as the stored keys do.
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  // The underscore lies between Z and a in character order, so folding to upper or to lower case
  // puts it on different sides of the letters. Several names are also another name plus a tail,
  // such as ab and Ab_, where a comparison that stops early would take the wrong one.
  const wchar_t* const names[] = {L"A", L"ab", L"Ab_", L"Z9", L"_under", L"~tilde", L"\u00C4rger",
                                  L"\u00E4rger2", L"\u0394elta", L"x\u00DF", L"Walls-Ext", L"walls"};
  // Runs parallel to names: ids[i] is the layer made from names[i], which is what the index of a
  // case relies on.
  std::vector<OdDbObjectId> ids;
  for (const wchar_t* name : names)
    ids.push_back(addLayer(pDb, name));
  OdDbLayerTablePtr pLayers = pDb->getLayerTableId().safeOpenObject();
  struct Case
  {
    const wchar_t* asked;
    int index; // into names; -1: no such layer
  };
  // The misses lie close to real names: wall and walls-ex are beginnings of stored ones, and delta
  // in Latin letters must not match the name that starts with the Greek capital.
  const Case cases[] = {{L"a", 0},           {L"AB", 1},          {L"aB_", 2},         {L"z9", 3},
                        {L"_UNDER", 4},      {L"~TILDE", 5},      {L"\u00E4RGER", 6},  {L"\u00C4RGER2", 7},
                        {L"\u03B4ELTA", 8}, {L"X\u00DF", 9},     {L"WALLS-EXT", 10},  {L"Walls", 11},
                        {L"wall", -1},       {L"walls-ex", -1},   {L"", -1},           {L"\u00C4rge", -1},
                        {L"abc", -1},        {L"delta", -1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(OdString(c.asked).toUtf8());
    // A miss must give a null id. The index is used only when it is not negative, so -1 never
    // reaches the vector.
    EXPECT_EQ(pLayers->getAt(c.asked), c.index < 0 ? OdDbObjectId() : ids[size_t(c.index)]);
    EXPECT_EQ(pLayers->has(c.asked), c.index >= 0);
  }
}

TEST(DbSymbolTable, HeaderNamesFindTheirRecordPlainOrEscaped)
{
  // A plain name is matched as it stands; one with an escape is decoded
  // first, so both find the record whatever their case.
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId mine = addTextStyle(pDb, L"MyStyle");
  const OdDbObjectId umlaut = addTextStyle(pDb, L"\u00C4rger");
  // Taken before any header text is set: the style a new drawing starts with, which is also what
  // an unknown name is expected to give.
  const OdDbObjectId standard = pDb->getTEXTSTYLE();
  struct Case
  {
    const wchar_t* header;
    OdDbObjectId expected;
  };
  // The doubled backslash puts the escape into the string as characters, for the database to
  // decode instead of the compiler. In the last case the backslash begins no escape, so the name
  // matches nothing and the standard style is expected.
  const Case cases[] = {{L"mystyle", mine},      {L"MYSTYLE", mine},        {L"\\U+00C4rger", umlaut},
                        {L"\\U+00E4RGER", umlaut}, {L"\u00E4rger", umlaut}, {L"MyStyl", standard},
                        {L"MyStyle\\", standard}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(OdString(c.header).toUtf8());
    // 7 is the DXF group code for a text style name.
    pDb->setHeaderText("$TEXTSTYLE", 7, c.header);
    EXPECT_EQ(pDb->getTEXTSTYLE(), c.expected);
  }
}

TEST(DbSymbolTable, NewEntitiesTakeTheCurrentLinetypePlainOrEscaped)
{
  // The current line type is read for every entity given the drawing's
  // defaults: a plain name is matched as it stands, any other is decoded
  // first, and a name the table lacks leaves the entity by layer.
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbObjectId dashed, umlaut;
  {
    OdDbLinetypeTablePtr pTypes = pDb->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
    // Each name travels with the address of the variable that receives its id. Only the first pair
    // spells out its type; the second is converted to it.
    for (auto [name, id] : {std::pair<const wchar_t*, OdDbObjectId*>{L"Dashed", &dashed}, {L"\u00C4rger", &umlaut}})
    {
      OdDbLinetypeTableRecordPtr pType = OdDbLinetypeTableRecord::createObject();
      pType->setName(name);
      *id = pTypes->add(pType);
    }
  }
  const OdDbObjectId byLayer = pDb->getLinetypeByLayerId();
  const OdDbObjectId byBlock = pDb->getLinetypeByBlockId();
  ASSERT_FALSE(dashed.isNull());
  ASSERT_FALSE(umlaut.isNull());
  struct Case
  {
    const wchar_t* header;
    OdDbObjectId expected;
  };
  // ByBlock is found like any other name. An empty name and one with a stray backslash at its end
  // both fall back to by layer.
  const Case cases[] = {{L"dashed", dashed},       {L"DASHED", dashed},       {L"ByBlock", byBlock},
                        {L"\\U+00C4rger", umlaut}, {L"\\U+00E4RGER", umlaut}, {L"\u00E4rger", umlaut},
                        {L"Dashe", byLayer},        {L"Dashed\\", byLayer},    {L"", byLayer}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(OdString(c.header).toUtf8());
    // 6 is the DXF group code for a line type name. It has to be set before the line takes its
    // defaults, and each case makes a new line so that nothing carries over from the one before.
    pDb->setHeaderText("$CELTYPE", 6, c.header);
    OdDbLinePtr pLine = OdDbLine::createObject();
    pLine->setDatabaseDefaults(pDb);
    EXPECT_EQ(pLine->linetypeId(), c.expected);
  }
}

TEST(DbSymbolTableIterator, WalksInOrderAndSkipsErasedWhenAsked)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  addLayer(pDb, L"A");
  const OdDbObjectId b = addLayer(pDb, L"B");
  addLayer(pDb, L"C");
  eraseId(b);
  const OdDbObjectId layers = pDb->getLayerTableId();
  // Layer 0 is there from the start, so it leads the list although the test never adds it.
  EXPECT_EQ(namesOf(layers, true, true), (std::vector<std::string>{"0", "A", "C"}));
  EXPECT_EQ(namesOf(layers, true, false), (std::vector<std::string>{"0", "A", "B", "C"}));
  EXPECT_EQ(namesOf(layers, false, true), (std::vector<std::string>{"C", "A", "0"}));

  OdDbSymbolTablePtr pTable = layers.safeOpenObject();
  OdDbSymbolTableIteratorPtr pIter = pTable->newIterator();
  // Seeking reaches an erased record by its id, though opening it from there still gives null.
  EXPECT_TRUE(pIter->seek(b));
  EXPECT_EQ(pIter->getRecordId(), b);
  EXPECT_TRUE(pIter->getRecord().isNull()); // erased: not opened unless asked
  // The id of a block is not in the layer table: the failed seek also ends the walk, instead of
  // leaving the iterator on the record it stood at.
  EXPECT_FALSE(pIter->seek(pDb->getModelSpaceId()));
  EXPECT_TRUE(pIter->done());
  EXPECT_TRUE(pIter->getRecordId().isNull());
  pIter->step(); // stepping when done stays done
  EXPECT_TRUE(pIter->done());

  // A table of one record: one step ends the walk.
  OdDbSymbolTablePtr pStyles = pDb->getTextStyleTableId().safeOpenObject();
  OdDbSymbolTableIteratorPtr pStyleIter = pStyles->newIterator();
  ASSERT_FALSE(pStyleIter->done());
  pStyleIter->step();
  EXPECT_TRUE(pStyleIter->done());
}

TEST(DbSymbolTableIterator, MeetsRecordsAddedWhileItWalks)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbSymbolTablePtr pTable = pDb->getLayerTableId().safeOpenObject();
  OdDbSymbolTableIteratorPtr pIter = pTable->newIterator();
  int seen = 0;
  // The walk starts with layer 0 alone. The first 39 rounds add the layers 1 to 39 and the
  // fortieth adds none, so 1 + 39 = 40 records are met. In round ten the iterator stands on layer
  // 9 and adds 10, which would fall behind it if the walk went by name, so new records must come
  // after those already there.
  for (; !pIter->done(); pIter->step())
    if (++seen < 40)
      addLayer(pDb, OdString(std::to_string(seen), CP_UTF_8));
  EXPECT_EQ(seen, 40);
}

TEST(DbLayerTableRecord, FlagsAndColourDefaults)
{
  // The record is never added to a table: its defaults and setters must work without a database.
  OdDbLayerTableRecordPtr pLayer = OdDbLayerTableRecord::createObject();
  EXPECT_FALSE(pLayer->isOff());
  EXPECT_FALSE(pLayer->isFrozen());
  EXPECT_TRUE(pLayer->isPlottable());
  EXPECT_EQ(pLayer->color().colorIndex(), 7);
  pLayer->setIsOff(true);
  pLayer->setIsFrozen(true);
  pLayer->setIsPlottable(false);
  // Three different values, so that a mix-up of the components would show in the green one.
  pLayer->setColor(OdCmEntityColor(10, 20, 30));
  EXPECT_TRUE(pLayer->isOff());
  EXPECT_TRUE(pLayer->isFrozen());
  EXPECT_FALSE(pLayer->isPlottable());
  EXPECT_EQ(pLayer->color().green(), 20);
}

TEST(DbLayerTable, UsageCountsEntitiesOfLiveBlocksAndTheStandardLayers)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId onModel = addLayer(pDb, L"OnModel");
  const OdDbObjectId inBlock = addLayer(pDb, L"InBlock");
  const OdDbObjectId inErasedBlock = addLayer(pDb, L"InErasedBlock");
  const OdDbObjectId unused = addLayer(pDb, L"Unused");
  const OdDbObjectId current = addLayer(pDb, L"Current");
  // No entity is put on this layer; being current is enough to count as used, as it is for layer
  // 0.
  pDb->setCLAYER(current);
  const OdDbObjectId block = addBlock(pDb, L"B");
  const OdDbObjectId gone = addBlock(pDb, L"Gone");
  // The entity goes into the block given first, on the layer named last. B and Gone each hold a
  // reference to the other, so the count must also cope with a loop.
  insert(pDb->getModelSpaceId(), block, L"OnModel");
  insert(block, gone, L"InBlock");
  insert(gone, block, L"InErasedBlock");
  // Erased only after it was filled, so its entity exists but no longer counts for InErasedBlock.
  eraseId(gone);

  OdDbLayerTablePtr pLayers = pDb->getLayerTableId().safeOpenObject(OdDb::kForWrite);
  // Has to run once the drawing is complete, since isInUse below reports what this call found.
  pLayers->generateUsageData();
  struct Case
  {
    OdDbObjectId id;
    bool inUse;
  } cases[] = {{pDb->getLayerZeroId(), true}, {onModel, true},  {inBlock, true},
               {inErasedBlock, false},         {unused, false}, {current, true}};
  for (const Case& c : cases)
  {
    OdDbLayerTableRecordPtr pLayer = c.id.safeOpenObject();
    EXPECT_EQ(pLayer->isInUse(), c.inUse) << pLayer->getName().toUtf8();
  }
}

TEST(DbLinetypeTableRecord, DashesWithShapesAndTexts)
{
  OdDbLinetypeTableRecordPtr pLinetype = OdDbLinetypeTableRecord::createObject();
  EXPECT_EQ(pLinetype->numDashes(), 0);
  // New dashes start with length zero, which is why index 2, given a text but no length, reads 0.0
  // further down.
  pLinetype->setNumDashes(3);
  pLinetype->setDashLengthAt(0, 0.5);
  pLinetype->setDashLengthAt(1, -0.25);
  pLinetype->setTextAt(2, L"GAS");
  // The lengths added without their signs: 0.5 for the dash and 0.25 for the gap, which is stored
  // as a negative length.
  pLinetype->setPatternLength(0.75);
  EXPECT_EQ(pLinetype->dashLengthAt(0), 0.5);
  EXPECT_EQ(pLinetype->dashLengthAt(1), -0.25);
  EXPECT_EQ(pLinetype->dashLengthAt(2), 0.0);
  EXPECT_FALSE(pLinetype->hasShapeOrTextAt(0));
  EXPECT_TRUE(pLinetype->hasShapeOrTextAt(2));
  // A shape number marks a dash just as a text does.
  pLinetype->setShapeNumberAt(1, 131);
  EXPECT_EQ(pLinetype->shapeNumberAt(1), 131);
  EXPECT_TRUE(pLinetype->hasShapeOrTextAt(1));
  EXPECT_EQ(pLinetype->patternLength(), 0.75);

  // Shrinking keeps the first dashes.
  pLinetype->setNumDashes(1);
  EXPECT_EQ(pLinetype->numDashes(), 1);
  EXPECT_EQ(pLinetype->dashLengthAt(0), 0.5);

  // With one dash left, index 1 is the first one past the end, although it was valid before the
  // shrinking.
  for (int bad : {-1, 1, 100})
    EXPECT_EQ(errorOf([&] { pLinetype->dashLengthAt(bad); }), eInvalidIndex) << bad;
  EXPECT_EQ(errorOf([&] { pLinetype->setTextAt(5, L"X"); }), eInvalidIndex);
  EXPECT_EQ(errorOf([&] { pLinetype->setNumDashes(-1); }), eInvalidInput);
  // The smallest count over the limit. Like -1 it is bad input and not a bad index, and the check
  // after it shows that neither call changed the number of dashes.
  EXPECT_EQ(errorOf([&] { pLinetype->setNumDashes(OdDbLinetypeTableRecord::kMaxDashes + 1); }), eInvalidInput);
  EXPECT_EQ(pLinetype->numDashes(), 1);
}
