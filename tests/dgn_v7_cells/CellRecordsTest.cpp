// The record interfaces of cells, shared cells, store components and
// reference orders, on records built in memory.
#include <gtest/gtest.h>

#include "OdError.h"
#include "V7CellFixtures.h"
#include "v7io/cells/IsffCells.h"
#include "v7io/references/IsffReferences.h"

using namespace v7cells;

TEST(V7CellRecords, DescriptionsTravelThroughTheirNineWords)
{
  // Each word packs three characters, hence the limit of 27: the 30 characters of the fourth case
  // lose "123". Lower case comes back as upper case, blanks inside the text stay, and the blank
  // that fills up "FRONT" to six characters is gone again.
  struct Case
  {
    const char* text;
    const wchar_t* back;
  } cases[] = {
      {"", L""},
      {"FRONT", L"FRONT"},
      {"WINDOW 2 BY 3", L"WINDOW 2 BY 3"},
      // 27 characters at most.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0"},
      {"lower.$", L"LOWER.$"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    CIsffCellHeader header;
    header.setDescription(OdString(c.text));
    EXPECT_EQ(OdString(c.back), header.getDescription());
  }
  // The empty text leaves every word 0.
  CIsffCellHeader empty;
  // A word is made non-zero first; otherwise a setDescription() that wrote nothing for an empty
  // text would pass unnoticed.
  empty.m_descriptionWords[3] = 7;
  empty.setDescription(OdString());
  for (unsigned i = 0; i < 9; ++i)
    EXPECT_EQ(0, empty.m_descriptionWords[i]) << i;
}

TEST(V7CellRecords, ALowHalfOfTheHighBitKeepsTheFirstCharacters)
{
  CIsffCellHeader header;
  // "ABC" in the first word; 0x8000 = 20 * 1600 + 19 * 40 + 8: "TSH".
  header.m_descriptionWords[0] = 0x0693;
  // 0x0693 is 1 * 1600 + 2 * 40 + 3. Joined, the two words are 0x06938000. The second one has its
  // top bit set: widened as a signed number it would become 0xFFFF8000 and overwrite the half that
  // holds "ABC".
  header.m_descriptionWords[1] = 0x8000;
  EXPECT_EQ(OdString(L"ABCTSH"), header.getDescription());
}

TEST(V7CellRecords, NamesOfMoreThanSixCharactersAreRefused)
{
  CIsffCellHeader header;
  CIsffCellInst cell;
  for (I_dgCellHeader* h : {static_cast<I_dgCellHeader*>(&header)})
  {
    EXPECT_EQ(0, h->setName(OdString(L"DOOR")));
    // A refused name is reported by its length, 7 here, while success gives 0. The earlier name
    // stays in place, padded to six characters.
    EXPECT_EQ(7, h->setName(OdString(L"DOORWAY")));
    EXPECT_EQ(OdString(L"DOOR  "), h->getName());
  }
  EXPECT_EQ(0, cell.setName(OdString(L"abc123")));
  EXPECT_EQ(8, cell.setName(OdString(L"TOOLONG1")));
  EXPECT_EQ(OdString(L"ABC123"), cell.getName());
  // Compares the stored number as well, so that the packing is checked against the test's own
  // r50() and not just against the getter.
  EXPECT_EQ(r50("ABC123"), cell.m_name.value);
}

TEST(V7CellRecords, TransformationsKeepTheirNineValuesOnly)
{
  OdGeMatrix3d m;
  // Each entry spells its own place, so m(1, 2) is 12, and a misplaced value is easy to spot. Row
  // 3 and column 3 are filled too, to show that they do not get through: m(0, 3) = 3 must come
  // back as 0 and m(3, 3) = 33 as 1.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      m(r, c) = 10 * r + c;
  CIsffCellInst cell;
  CIsffSharedCellDef def;
  CIsffSharedCellInst inst;
  cell.setTransformation(m);
  def.setTransformation(m);
  inst.setTransformation(m);
  for (const OdGeMatrix3d* t : {&cell.getTransformation(), &def.getTransformation(), &inst.getTransformation()})
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(r < 3 && c < 3 ? m(r, c) : (r == c ? 1.0 : 0.0), (*t)(r, c)) << r << "," << c;
}

TEST(V7CellRecords, InstanceFlagsAreBitsOfOneWord)
{
  CIsffSharedCellInst inst;
  inst.setOverrideBit0(true);
  inst.setOverrideBit3(true);
  inst.setOverrideBit4(true);
  inst.setOverrideBit5(true);
  // Bit 4 is set and cleared again while its neighbours 3 and 5 stay set. What remains is 1 + 8 +
  // 32 = 0x29.
  inst.setOverrideBit4(false);
  EXPECT_EQ(0x0029, inst.m_flags);
  EXPECT_EQ(1, inst.getOverrideBit0());
  EXPECT_EQ(0, inst.getOverrideBit1());
  EXPECT_EQ(0, inst.getOverrideBit2());
  EXPECT_EQ(1, inst.getOverrideBit3());
  EXPECT_EQ(0, inst.getOverrideBit4());
  EXPECT_EQ(1, inst.getOverrideBit5());
  // Bit 6 follows setOrigin: only a flag of exactly 1 sets it.
  IsffAssocPoint origin;
  origin.x = 4;
  struct Step
  {
    // The 2 and the 0 each follow a 1, so the bit has to be cleared actively and not just left
    // unset. The -1 follows a 0 and shows that a non-zero flag alone does not set it.
    int flag;
    int associated;
  } steps[] = {{1, 1}, {2, 0}, {1, 1}, {0, 0}, {-1, 0}};
  for (const Step& s : steps)
  {
    inst.setOrigin(origin, s.flag);
    int associated = -1;
    EXPECT_EQ(4.0, inst.getOrigin(associated).x);
    EXPECT_EQ(s.associated, associated) << s.flag;
    EXPECT_EQ(s.associated, inst.isOriginAssociated());
  }
  // After the last step bit 6 is clear again, and the override bits are unchanged by the calls of
  // setOrigin().
  EXPECT_EQ(0x0029, inst.m_flags);
  // The association id is the instance's own field, no linkage.
  inst.setAssocId(42);
  OdUInt32 id = 0;
  EXPECT_TRUE(inst.getAssocId(id));
  EXPECT_EQ(42u, id);
  // Had the id been stored as a linkage, the attributes would no longer be empty and the
  // properties might carry a bit for them.
  EXPECT_TRUE(inst.getAttributes().isEmpty());
  EXPECT_EQ(0, inst.getProperties());
}

TEST(V7CellRecords, StoreComponentsShareTheBuffersTheyAreGiven)
{
  CIsffDgnStoreComponent store;
  OdBinaryData data;
  data.resize(3, 9);
  store.setData(data);
  store.setTrailingData(data);
  // Equal addresses show that neither setter copied the bytes: the caller's array, the data and
  // the trailing data are one buffer.
  EXPECT_EQ(data.getPtr(), store.getData().getPtr());
  EXPECT_EQ(data.getPtr(), store.getTrailingData().getPtr());
  store.setExtWord3(3);
  store.setExtWord4(4);
  store.setExtDataSize(5);
  EXPECT_EQ(3u, store.getExtWord3());
  EXPECT_EQ(4u, store.getExtWord4());
  EXPECT_EQ(5u, store.getExtDataSize());
  EXPECT_EQ(nullptr, store.getElemHeader());
}

TEST(V7CellRecords, TypedInterfacesAndComponentLists)
{
  CIsffCellHeader header;
  CIsffCellInst cell;
  CIsffSharedCellDef def;
  CIsffSharedCellInst inst;
  CIsffDgnStoreComponent store;
  // The inner cast picks the interface part of the object, which may lie at another address than
  // the object itself. Only that address can be cast back from void* to the interface, so it is
  // the one compared.
  EXPECT_EQ(static_cast<void*>(static_cast<I_dgCellHeader*>(&header)), header.getTypedInterface());
  EXPECT_EQ(static_cast<void*>(static_cast<I_dgCellInst*>(&cell)), cell.getTypedInterface());
  EXPECT_EQ(static_cast<void*>(static_cast<I_dgSharedCellDef*>(&def)), def.getTypedInterface());
  EXPECT_EQ(static_cast<void*>(static_cast<I_dgSharedCellInst*>(&inst)), inst.getTypedInterface());
  EXPECT_EQ(static_cast<void*>(static_cast<I_dgDgnStoreComponent*>(&store)), store.getTypedInterface());
  EXPECT_NE(nullptr, header.getRecordsList());
  EXPECT_NE(nullptr, cell.getRecordsList());
  EXPECT_NE(nullptr, def.getRecordsList());
  EXPECT_EQ(nullptr, inst.getRecordsList());
  EXPECT_EQ(nullptr, store.getRecordsList());
}

// Records made for a writer start from the values a new element of their
// kind carries.
TEST(V7CellRecords, NewRecordsOfTheListCarryTheirKindsDefaults)
{
  CIsffRecordsList list;
  CIsffCellHeader* header = dynamic_cast<CIsffCellHeader*>(list.Create(1, 5));
  ASSERT_NE(nullptr, header);
  // The type stands in the high byte and the level in the low one: type 1 with level 5 gives
  // 0x0105.
  EXPECT_EQ(0x0105, header->headerWord());
  EXPECT_EQ(0u, header->m_name.value);
  EXPECT_EQ(OdString(), header->getDescription());

  CIsffCellInst* cell = dynamic_cast<CIsffCellInst*>(list.Create(2, 0));
  ASSERT_NE(nullptr, cell);
  // The mask leaves bits 6 and 7 open. The rest is the deleted bit 0x8000, type 2 and level 1,
  // although 0 was passed to Create().
  EXPECT_EQ(0x8201, cell->headerWord() & 0xFF3F);
  EXPECT_EQ(1, cell->m_classWord);
  EXPECT_EQ(1u, cell->getLevels());
  // Only the three bits of 0xC200 are required here; the other properties are not pinned down.
  EXPECT_EQ(0xC200, cell->getProperties() & 0xC200);
  EXPECT_EQ(OdGeMatrix3d(), cell->getTransformation());
  EXPECT_TRUE(cell->isDeleted());

  CIsffSharedCellDef* def = dynamic_cast<CIsffSharedCellDef*>(list.Create(34, 0));
  ASSERT_NE(nullptr, def);
  // Built like the cell's word: 0x8000 with type 34 (0x22) gives 0xA2 in the high byte, and type
  // 35 below gives 0xA3.
  EXPECT_EQ(0xA201, def->headerWord() & 0xFF3F);
  EXPECT_EQ(0x0200, def->getProperties());
  EXPECT_EQ(1, def->m_classWord);
  EXPECT_EQ(1u, def->getLevels());
  EXPECT_EQ(6u, def->m_nameSize);

  CIsffSharedCellInst* inst = dynamic_cast<CIsffSharedCellInst*>(list.Create(35, 0));
  ASSERT_NE(nullptr, inst);
  EXPECT_EQ(0xA301, inst->headerWord() & 0xFF3F);
  EXPECT_EQ(0, inst->m_flags);
  EXPECT_EQ(1, inst->getScaleWord());
  EXPECT_EQ(1u, inst->getLevels());

  CIsffDgnStoreComponent* store = dynamic_cast<CIsffDgnStoreComponent*>(list.Create(38, 0));
  ASSERT_NE(nullptr, store);
  // Here the whole word is compared: type 38 is 0x26, the level is 1 and, unlike the cell kinds
  // above, the deleted bit is clear.
  EXPECT_EQ(0x2601, store->headerWord());
  EXPECT_EQ(0u, store->getSizeWord());
  EXPECT_TRUE(store->getData().isEmpty());
  // Create() also adds the record to the list. Nothing else is put in front, so the list holds
  // just these five and no design header.
  EXPECT_EQ(5u, list.getCount());
}
