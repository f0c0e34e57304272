// Shared cell definitions made from cells, cell library headers and other
// definitions: the summary of the components (levels, classes, range) and
// the components themselves, copied through the writer and the reader.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "OdError.h"
#include "WriterKit.h"
#include "V7RecordDump.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/cells/IsffCells.h"
#include "v7io/linear/IsffLinear.h"
#include "v7io/settings/IsffSettings.h"

namespace
{
using v7writer::design;
using v7writer::readBack;

template <class Record> Record* ranged(Record* r, const OdGePoint3d& low, const OdGePoint3d& high, OdUInt16 props)
{
  r->setRange(low, high);
  r->setProperties(props);
  return r;
}

// The components every source gets: a line (level 5, class 2), a cell
// (level 7) holding an arc on level 0 and a line string (level 2, class
// 4), and a shape (level 3). The z values appear in 3D designs only.
void addComponents(CIsffRecordsList& to, bool threeD)
{
  const double z = threeD ? 3 : 0;
  CIsffLine* line = ranged(new CIsffLine(), OdGePoint3d(-5, 0, 0), OdGePoint3d(10, 10, 0), 0x0002);
  line->setHeaderWord(0x0305);
  line->vertices()[0] = OdGePoint3d(-5, 0, 0);
  line->vertices()[1] = OdGePoint3d(10, 10, 0);
  to.appendRecord(line);

  CIsffCellInst* nested = ranged(new CIsffCellInst(0x0207), OdGePoint3d(0, -20, 0), OdGePoint3d(5, 5, z), 0);
  nested->m_name.encode(L"KNOB");
  nested->m_origin = OdGePoint3d(1, 1, 0);
  CIsffArc* arc = ranged(new CIsffArc(16), OdGePoint3d(0, -20, 0), OdGePoint3d(5, 5, z), 0);
  arc->setHeaderWord(0x1000);
  arc->setPrimaryAxis(4);
  arc->setSecondaryAxis(2);
  arc->setOrigin(OdGePoint3d(2, -10, z));
  nested->appendRecord(arc);
  CIsffShape* string = ranged(new CIsffShape(4, 3), OdGePoint3d(0, 0, 0), OdGePoint3d(4, 4, 0), 0x0004);
  string->setHeaderWord(0x0402);
  string->vertices()[0] = OdGePoint3d(0, 0, 0);
  string->vertices()[1] = OdGePoint3d(4, 0, z);
  string->vertices()[2] = OdGePoint3d(4, 4, 0);
  nested->appendRecord(string);
  to.appendRecord(nested);

  CIsffShape* shape = ranged(new CIsffShape(6, 4), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 2, 0), 0);
  shape->setHeaderWord(0x0603);
  shape->vertices()[0] = OdGePoint3d(1, 1, 0);
  shape->vertices()[1] = OdGePoint3d(2, 1, 0);
  shape->vertices()[2] = OdGePoint3d(2, 2, 0);
  shape->vertices()[3] = OdGePoint3d(1, 1, 0);
  to.appendRecord(shape);
}

// A source of the given type on level 1, its own range (0,0,0)-(1,1,0),
// named "DOOR" with the blanks a six-character field leaves.
CRecHeader* source(OdUInt16 type, bool threeD)
{
  CRecHeader* made = nullptr;
  CIsffRecordsList* components = nullptr;
  if (type == 1)
  {
    CIsffCellHeader* header = new CIsffCellHeader(0x0101);
    header->setRange(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
    header->m_name.encode(L"DOOR");
    made = header;
    components = header;
  }
  else if (type == 2)
  {
    CIsffCellInst* cell = ranged(new CIsffCellInst(0x0201), OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), 0);
    cell->m_name.encode(L"DOOR");
    made = cell;
    components = cell;
  }
  else
  {
    CIsffSharedCellDef* definition =
      ranged(new CIsffSharedCellDef(0x2201), OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), 0);
    definition->setName(L"DOOR  ");
    made = definition;
    components = definition;
  }
  addComponents(*components, threeD);
  return made;
}
} // namespace

TEST(V7SharedCellDefinition, MadeFromACellItsComponentsReadBackEqual)
{
  struct Case
  {
    OdUInt16 type;
    bool threeD;
    OdUInt16 classes;
  };
  // Classes: bit 0 for the display records of class 0 (the source when it
  // has a display header, the nested cell, the arc, the shape), 2 for the
  // line, 4 for the line string.
  const Case cases[] = {
    {1, false, 0x0015}, {1, true, 0x0015}, {2, false, 0x0015},
    {2, true, 0x0015},  {34, false, 0x0015}, {34, true, 0x0015},
  };
  // Levels 1, 5, 7, 0 (bit 63), 2 and 3.
  const OdUInt64 levels = 0x1ull | 0x10ull | 0x40ull | (1ull << 63) | 0x2ull | 0x4ull;
  for (const Case& c : cases)
  {
    const std::string what = "type " + std::to_string(c.type) + (c.threeD ? " 3D" : " 2D");
    std::unique_ptr<CIsffRecordsList> list = design(c.threeD);
    CRecHeader* cell = source(c.type, c.threeD);
    list->appendRecord(cell);
    I_dgSharedCellDef* made = list->makeSharedCellDefinition(cell);
    ASSERT_NE(made, nullptr) << what;
    ASSERT_EQ(list->getCount(), 3u) << what;
    CIsffSharedCellDef* definition = dynamic_cast<CIsffSharedCellDef*>(list->getAt(2));
    ASSERT_NE(definition, nullptr) << what;
    EXPECT_EQ(static_cast<I_dgSharedCellDef*>(definition), made) << what;
    EXPECT_EQ(definition->getType(), 34) << what;
    EXPECT_FALSE(definition->isDeleted()) << what;
    EXPECT_EQ(made->getName(), OdString(L"DOOR")) << what;
    EXPECT_EQ(made->getLevels(), levels) << what;
    EXPECT_EQ(definition->m_classWord, c.classes) << what;
    OdGePoint3d low, high;
    made->getCellRange(low, high);
    EXPECT_EQ(low, OdGePoint3d(-5, -20, 0)) << what;
    EXPECT_EQ(high, OdGePoint3d(10, 10, c.threeD ? 3 : 0)) << what;

    // The nested cell came back with both its components, every component
    // with its values and marked as one.
    ASSERT_EQ(definition->getCount(), 3u) << what;
    ASSERT_EQ(definition->getAt(1)->getRecordsList()->getCount(), 2u) << what;
    EXPECT_TRUE(dynamic_cast<CElHeader*>(definition->getAt(0))->isComplexFlag()) << what;
    EXPECT_EQ(v7dump::list(definition, true, c.threeD), v7dump::list(cell->getRecordsList(), true, c.threeD))
      << what;
  }
}

TEST(V7SharedCellDefinition, ComponentsBeyondTheBufferFailAndLeaveTheList)
{
  std::unique_ptr<CIsffRecordsList> list = design(false);
  CIsffCellInst* cell = new CIsffCellInst(0x0201);
  cell->m_name.encode(L"BIG");
  list->appendRecord(cell);
  // Two line strings of 5000 vertices: 80000 bytes of points.
  for (int k = 0; k < 2; ++k)
  {
    CIsffShape* string = new CIsffShape(4, 5000);
    string->setHeaderWord(0x0401);
    cell->appendRecord(string);
  }
  try
  {
    list->makeSharedCellDefinition(cell);
    ADD_FAILURE() << "a definition was made";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eEndOfFile);
  }
  EXPECT_EQ(list->getCount(), 2u);
}
