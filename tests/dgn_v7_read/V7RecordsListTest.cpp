// Record lists: the factory of records for writing, the list members,
// access by index and the searches by type and by association id.
#include "V7ReadKit.h"
#include "v7io/IsffRecord.h"

using namespace v7read;

namespace
{
class Display : public CDispHeader
{
};

// A complex record of the tests: a range record that holds components.
class Complex : public CElHeader, public CIsffRecordsList
{
public:
  explicit Complex(OdUInt16 word)
    : CElHeader(word)
  {
  }
  I_dgRecordsList* getRecordsList() override { return this; }
};

Display* displayWithId(OdUInt16 word, OdUInt32 id)
{
  Display* d = new Display();
  d->setHeaderWord(word);
  if (id)
    d->setAssocId(id);
  return d;
}
} // namespace

TEST(V7RecordsList, TheFactoryWordsEachKind)
{
  const struct
  {
    OdUInt16 type, level, word;
    bool known;
  } cases[] = {
    {100, 3, 0x6403, false},  // no kind: raw, no bytes
    {9, 8, 0x0908, true},
    {9, 3, 0x0903, false},
    {10, 0, 0x0A00, true},
    {10, 7, 0x0A07, true},
    {1, 5, 0x0105, true},
    {2, 0, 0x8201, true},     // a cell for writing starts deleted
    {66, 6, 0x4206, true},
    {66, 7, 0x4207, true},
    {66, 11, 0x420B, false},
    {5, 4, 0x0504, false},
  };
  for (const auto& c : cases)
  {
    CIsffRecordsList list;
    CRecHeader* made = list.Create(c.type, c.level);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->headerWord(), c.word) << c.type << "/" << c.level;
    EXPECT_EQ(made->isKnownType(), c.known) << c.type << "/" << c.level;
    EXPECT_EQ(list.getCount(), 1u);
    EXPECT_EQ(list.getAt(0), made);
    if (!c.known)
    {
      OdUInt32 length = 5;
      EXPECT_EQ(codeOf([&] { static_cast<I_dgUnknownRecord*>(made->getTypedInterface())->getData(length); }),
                eInvalidIndex);
      EXPECT_EQ(length, 0u);
    }
  }
  // Bit 15 of the factory word makes a deleted record until undeleted.
  CIsffRecordsList list;
  CRecHeader* cell = list.Create(2, 0);
  EXPECT_TRUE(cell->isDeleted());
  cell->setUndeleted(true);
  EXPECT_EQ(cell->headerWord(), 0x0201u);
  // A colour table made for writing is the list's colour table.
  CRecHeader* colours = list.Create(5, 1);
  EXPECT_EQ(list.getColorMap(), colours);
}

TEST(V7RecordsList, LevelSymbologyIsMadeOnce)
{
  CIsffRecordsList list;
  CRecHeader* first = list.getLevelSymbology();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->headerWord(), 0x0A00u);
  EXPECT_EQ(list.getLevelSymbology(), first);
  EXPECT_EQ(list.getCount(), 1u);
}

TEST(V7RecordsList, IndexAccessAndMembers)
{
  CIsffRecordsList list;
  list.appendRecord(new CIsffUnknown(0x0301));
  EXPECT_EQ(list.getAt(1), nullptr);
  EXPECT_EQ(codeOf([&] { list.recordAt(1); }), eInvalidIndex);
  EXPECT_EQ(list.recordAt(0)->getType(), 3u);
  EXPECT_EQ(list.getDesignHeader(), nullptr);
  EXPECT_EQ(list.getAppHeader(), nullptr);
  EXPECT_TRUE(list.isRecordsList());
  EXPECT_EQ(codeOf([&] { list.appendRecord(nullptr); }), eInvalidInput);
  // A detached record leaves the members that named it.
  CRecHeader* tag = new CIsffUnknown(0x4218);
  list.appendRecord(tag);
  list.addTagSet(tag);
  list.setAppHeader(tag);
  EXPECT_TRUE(list.detachRecord(tag));
  EXPECT_TRUE(list.tagSets().empty());
  EXPECT_EQ(list.getAppHeader(), nullptr);
  EXPECT_FALSE(list.detachRecord(tag));
  delete tag;
  // Shared cell definitions come only from cells and their kin.
  EXPECT_EQ(list.makeSharedCellDefinition(list.getAt(0)), nullptr);
  EXPECT_EQ(list.makeSharedCellDefinition(nullptr), nullptr);
}

TEST(V7RecordsList, SearchesWalkComponentsDepthFirst)
{
  CIsffRecordsList list;
  list.appendRecord(displayWithId(0x0301, 0));
  Complex* cell = new Complex(0x0201);
  cell->appendRecord(displayWithId(0x0401, 0x55));
  cell->appendRecord(displayWithId(0x0F01, 0x66));
  list.appendRecord(cell);
  list.appendRecord(displayWithId(0x0F02, 0x77));
  EXPECT_EQ(list.findByAssocId(0x66), cell->getAt(1));
  EXPECT_EQ(list.findByAssocId(0x77), list.getAt(2));
  EXPECT_EQ(list.findByAssocId(0x99), nullptr);
  // No element is associated through id 0, not even those without an
  // association linkage.
  EXPECT_EQ(list.findByAssocId(0), nullptr);

  EXPECT_EQ(list.findRecord(15, 0, false), list.getAt(2));
  EXPECT_EQ(list.findRecord(15, 0, true), cell->getAt(1));
  EXPECT_EQ(list.findRecord(15, 2, true), list.getAt(2));
  EXPECT_EQ(list.findRecord(3, 0, true, 1), nullptr);
  EXPECT_EQ(list.findRecord(2, 1, false), cell);
}
