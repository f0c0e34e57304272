// An element made in memory that holds others (a cell, a text node, a
// chain) is written with its children behind it and read back as one
// element of the model: the children come back in order, inside it, each
// marked as a component, and none of them turns up at model level. It does
// not matter whether the children are given before or after the container
// joins the model.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/DefaultModelFixture.h"
#include "database/DgDatabase.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgAnnotationCells.h"
#include "geometry/DgComplexElements.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "tables/DgTables.h"
#include "OdError.h"

namespace
{
// Tested in two places: in the flags of the parsed header, and in the raw record, where bytes 6
// and 7 form a low-byte-first word. There 0x4000 is bit 0x40 of byte 7.
constexpr OdUInt16 kComponentFlag = 0x4000;

// Each character is cut down to one char, so this suits the ASCII class names and short texts
// compared here. Wider characters would lose their upper bits.
std::string narrow(const OdString& s)
{
  std::string out;
  for (const OdChar* c = s.c_str(); *c; ++c)
    out.push_back(static_cast<char>(*c));
  return out;
}

// Takes a plain pointer and keeps nothing of it. The callers pass the get() of a temporary smart
// pointer, which lives until the end of their full expression and so through the whole loop. A
// null iterator gives an empty list.
std::vector<OdDgElementId> idsOf(OdDgElementIterator* it)
{
  std::vector<OdDgElementId> out;
  for (; it && !it->done(); it->step())
    out.push_back(it->item());
  return out;
}

// The ids of the children of a resident container, in order.
std::vector<OdDgElementId> childIds(const OdDgElement& e)
{
  // The three kinds of container are tried in turn through their common bases, so 2D and 3D
  // classes share a branch. Anything else falls through to an empty list, which shapeOf takes as
  // an element without children.
  if (const auto* cell = dynamic_cast<const OdDgCellHeaderElement*>(&e))
    return idsOf(cell->createIterator().get());
  if (const auto* chain = dynamic_cast<const OdDgComplexCurve*>(&e))
    return idsOf(chain->createIterator().get());
  if (const auto* node = dynamic_cast<const OdDgTextNodeElement*>(&e))
    return idsOf(node->createIterator().get());
  return {};
}

// The class names of the element and, in brackets, of its children, with
// the texts' strings: "OdDgCellHeader2d(OdDgLine2d,OdDgText2d'A')". A
// child read without the component flag or owned by another element is
// reported as a failure.
std::string shapeOf(const OdDgElement& e, bool checkComponents)
{
  // The name comes from the runtime class, so a child read back as another class changes the
  // string and fails the comparison.
  std::string out = narrow(e.isA()->name());
  if (const auto* text = dynamic_cast<const OdDgTextElement*>(&e))
    out += "'" + narrow(text->getText()) + "'";
  const std::vector<OdDgElementId> ids = childIds(e);
  // An empty container ends here too: it prints as its bare name, without brackets, and so differs
  // from the expected shape of a filled one.
  if (ids.empty())
    return out;
  out += "(";
  for (std::size_t i = 0; i < ids.size(); ++i)
  {
    OdDgElementPtr child = ids[i].openObject();
    if (!child.get())
    {
      // The failure is recorded without leaving the loop, so the other children are still looked
      // at. The ASSERT macros of gtest cannot stand here, because they return without a value and
      // this function returns a string.
      ADD_FAILURE() << out << ": child " << i << " does not open";
      out += "?";
      continue;
    }
    // Ownership is checked on both calls, in memory and after reading. The component flag is
    // checked only when checkComponents is set, which the tests do for elements read back.
    EXPECT_EQ(child->ownerId(), e.elementId()) << out << ": child " << i;
    if (checkComponents)
    {
      EXPECT_TRUE(child->header().flags & kComponentFlag) << out << ": child " << i << " header";
      // The size test stands first in the condition below, so a record shorter than eight bytes
      // fails the check and bytes 6 and 7 are not read.
      const OdDgByteArray& bytes = child->recordBytes();
      EXPECT_TRUE(bytes.size() >= 8 && ((bytes[6] | (bytes[7] << 8)) & kComponentFlag))
          << out << ": child " << i << " record";
    }
    // The recursion gives nested containers their own brackets and passes the flag check down to
    // each level. Since the children are joined in iterator order, comparing the strings also
    // compares the order.
    out += (i ? "," : "") + shapeOf(*child, checkComponents);
  }
  return out + ")";
}

OdSmartPtr<OdDgLine2d> line2d(double x)
{
  OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
  l->setStartPoint(OdGePoint2d(x, 0));
  l->setEndPoint(OdGePoint2d(x + 1, 2));
  return l;
}
OdSmartPtr<OdDgLine3d> line3d(double x)
{
  OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
  l->setStartPoint(OdGePoint3d(x, 0, 0));
  l->setEndPoint(OdGePoint3d(x + 1, 2, 3));
  return l;
}
OdSmartPtr<OdDgShape2d> square2d(double x)
{
  OdSmartPtr<OdDgShape2d> s = OdDgShape2d::createObject();
  // Five vertices, the last repeating the first to close the shape. For x = 2 they are (2,0),
  // (3,0), (3,1), (2,1) and (2,0).
  const double xs[5] = {0, 1, 1, 0, 0}, ys[5] = {0, 0, 1, 1, 0};
  for (int i = 0; i < 5; ++i)
    s->addVertex(OdGePoint2d(x + xs[i], ys[i]));
  return s;
}
OdSmartPtr<OdDgShape3d> square3d(double x)
{
  OdSmartPtr<OdDgShape3d> s = OdDgShape3d::createObject();
  const double xs[5] = {0, 1, 1, 0, 0}, ys[5] = {0, 0, 1, 1, 0};
  for (int i = 0; i < 5; ++i)
    s->addVertex(OdGePoint3d(x + xs[i], ys[i], 1));
  return s;
}
OdSmartPtr<OdDgLineString2d> open2d(const OdGePoint2d& from, const OdGePoint2d& to)
{
  OdSmartPtr<OdDgLineString2d> s = OdDgLineString2d::createObject();
  s->addVertex(from);
  // The middle vertex lies halfway along x and one unit above the start. From (2,0) to (4,0) the
  // string runs (2,0), (3,1), (4,0), so it stays open with its ends where the next member of a
  // chain can meet them.
  s->addVertex(OdGePoint2d((from.x + to.x) / 2, from.y + 1));
  s->addVertex(to);
  return s;
}
// T is the 2D or the 3D text class. Both are given their origin as a 3D point, here with y and z
// at zero.
template <class T> OdSmartPtr<T> text(const char* what, double x)
{
  OdSmartPtr<T> t = T::createObject();
  t->setText(OdString(std::string(what)));
  t->setCharacterHeight(1.0);
  t->setCharacterWidth(1.0);
  t->setOrigin(OdGePoint3d(x, 0, 0));
  return t;
}

// How a container of one kind is made and given its children.
struct Kind
{
  const char* what;
  std::function<OdDgElementPtr()> make;
  // Runs either before or after the container joins the model, so a fill may not rely on the
  // container having an id or an owner yet.
  std::function<void(OdDgElement& container, bool resident)> fill;
  // The string shapeOf must give, both for the container in memory and for the one read back. It
  // has to be kept in step with what fill adds, in the same order.
  const char* shape;
};

const std::vector<Kind>& kinds()
{
  // Built once and kept, so references into it stay good. The test works out the index of a case
  // from its address in this vector, which needs the same storage on each call.
  static const std::vector<Kind> all = {
    {"2D cell",
     [] { return OdDgElementPtr(OdDgCellHeader2d::createObject()); },
     [](OdDgElement& c, bool) {
       // A cast to a reference throws std::bad_cast when make and fill do not agree on the class,
       // so a mismatched row fails at once.
       auto& cell = dynamic_cast<OdDgCellHeaderElement&>(c);
       cell.add(line2d(0).get());
       cell.add(square2d(2).get());
       // The inner cell gets its own children before it is added, so a whole subtree is handed
       // over in one call and has to arrive complete.
       OdSmartPtr<OdDgCellHeader2d> inner = OdDgCellHeader2d::createObject();
       inner->add(line2d(5).get());
       inner->add(line2d(7).get());
       cell.add(inner.get());
     },
     "OdDgCellHeader2d(OdDgLine2d,OdDgShape2d,OdDgCellHeader2d(OdDgLine2d,OdDgLine2d))"},
    {"3D cell",
     [] { return OdDgElementPtr(OdDgCellHeader3d::createObject()); },
     [](OdDgElement& c, bool) {
       auto& cell = dynamic_cast<OdDgCellHeaderElement&>(c);
       cell.add(square3d(0).get());
       OdSmartPtr<OdDgCellHeader3d> inner = OdDgCellHeader3d::createObject();
       inner->add(line3d(4).get());
       cell.add(inner.get());
       cell.add(line3d(9).get());
     },
     "OdDgCellHeader3d(OdDgShape3d,OdDgCellHeader3d(OdDgLine3d),OdDgLine3d)"},
    {"2D annotation cell",
     [] { return OdDgElementPtr(OdDgAnnotationCellHeader2d::createObject()); },
     [](OdDgElement& c, bool) {
       auto& cell = dynamic_cast<OdDgCellHeaderElement&>(c);
       cell.add(line2d(0).get());
       cell.add(line2d(3).get());
     },
     "OdDgAnnotationCellHeader2d(OdDgLine2d,OdDgLine2d)"},
    {"3D annotation cell with a scale",
     [] { return OdDgElementPtr(OdDgAnnotationCellHeader3d::createObject()); },
     [](OdDgElement& c, bool) {
       // Cast to the concrete class, since the scale is set through it. The shape string does not
       // show the scale: this row checks that a cell given one still keeps its child.
       auto& cell = dynamic_cast<OdDgAnnotationCellHeader3d&>(c);
       cell.add(line3d(0).get());
       cell.setAnnotationScale(2.0);
     },
     "OdDgAnnotationCellHeader3d(OdDgLine3d)"},
    {"2D text node",
     [] { return OdDgElementPtr(OdDgTextNode2d::createObject()); },
     [](OdDgElement& c, bool) {
       auto& node = dynamic_cast<OdDgTextNodeElement&>(c);
       node.add(text<OdDgText2d>("AB", 0).get());
       node.add(text<OdDgText2d>("C", 0).get());
     },
     "OdDgTextNode2d(OdDgText2d'AB',OdDgText2d'C')"},
    {"3D text node",
     [] { return OdDgElementPtr(OdDgTextNode3d::createObject()); },
     [](OdDgElement& c, bool) {
       auto& node = dynamic_cast<OdDgTextNodeElement&>(c);
       node.add(text<OdDgText3d>("X", 0).get());
       node.add(text<OdDgText3d>("YZ", 0).get());
       node.add(text<OdDgText3d>("W", 0).get());
     },
     "OdDgTextNode3d(OdDgText3d'X',OdDgText3d'YZ',OdDgText3d'W')"},
    {"complex chain",
     [] { return OdDgElementPtr(OdDgComplexString::createObject()); },
     [](OdDgElement& c, bool) {
       auto& chain = dynamic_cast<OdDgComplexCurve&>(c);
       OdSmartPtr<OdDgLine2d> first = OdDgLine2d::createObject();
       first->setStartPoint(OdGePoint2d(0, 0));
       // The line ends at (2,0), where the line string added next begins, so the members join end
       // to end.
       first->setEndPoint(OdGePoint2d(2, 0));
       chain.add(first.get());
       chain.add(open2d(OdGePoint2d(2, 0), OdGePoint2d(4, 0)).get());
     },
     "OdDgComplexString(OdDgLine2d,OdDgLineString2d)"},
    {"complex shape",
     [] { return OdDgElementPtr(OdDgComplexShape::createObject()); },
     [](OdDgElement& c, bool) {
       auto& chain = dynamic_cast<OdDgComplexCurve&>(c);
       chain.add(open2d(OdGePoint2d(0, 0), OdGePoint2d(4, 0)).get());
       OdSmartPtr<OdDgLine2d> back = OdDgLine2d::createObject();
       // Runs from the end of the line string at (4,0) back to its start at (0,0), which closes
       // the outline.
       back->setStartPoint(OdGePoint2d(4, 0));
       back->setEndPoint(OdGePoint2d(0, 0));
       chain.add(back.get());
     },
     "OdDgComplexShape(OdDgLineString2d,OdDgLine2d)"},
  };
  return all;
}

class CellSave : public dgntest::DefaultModelFixture
{
protected:
  CellSave() : DefaultModelFixture("vt_dgn_cellsave") {}

  static std::vector<OdDgElementId> modelElements(OdDgDatabase* d)
  {
    OdSmartPtr<OdDgModel> m = d->getDefaultModelId().openObject();
    // A default model that does not open gives an empty list, so a test fails on its count of
    // elements and not on a null pointer.
    if (!m.get())
      return {};
    return idsOf(m->createGraphicElementsIterator().get());
  }
};
} // namespace

TEST_F(CellSave, ContainersComeBackWithTheirChildrenInsideThem)
{
  for (const Kind& k : kinds())
    for (const bool childrenFirst : {true, false})
    {
      SCOPED_TRACE(std::string(k.what) + (childrenFirst ? ", children first" : ", model first"));
      // Called again for each case because the check below expects the container to be the sole
      // element of the model. One left by the case before would break it.
      SetUp();
      OdDgElementPtr container = k.make();
      if (!childrenFirst)
        model->addElement(container.get());
      k.fill(*container, !childrenFirst);
      if (childrenFirst)
        model->addElement(container.get());
      ASSERT_FALSE(container->elementId().isNull());
      // In memory already: one element of the model, holding the others.
      ASSERT_EQ(modelElements(db.get()), std::vector<OdDgElementId>{container->elementId()});
      // No flag check yet: before saving, this covers the classes, texts, order and owners of the
      // children.
      ASSERT_EQ(shapeOf(*container, false), k.shape);

      // The index of the row and a letter name each run: "0a" and "0b" for the 2D cell, "1a" and
      // "1b" for the next. k must stay a reference, since the index is the distance of its address
      // from the start of the vector.
      OdDgDatabasePtr back = saveAndRead(std::to_string(&k - kinds().data()) + (childrenFirst ? "a" : "b"));
      const std::vector<OdDgElementId> top = modelElements(back.get());
      EXPECT_EQ(top.size(), 1u);
      // The count above has already reported the failure, so an empty model skips to the next case
      // instead of ending the test.
      if (top.empty())
        continue;
      OdDgElementPtr read = top[0].openObject();
      ASSERT_TRUE(read.get());
      EXPECT_TRUE(read->ownerId() == back->getDefaultModelId());
      EXPECT_EQ(shapeOf(*read, true), k.shape);
      // The container itself is no component of anything.
      EXPECT_FALSE(read->header().flags & kComponentFlag);
    }
}

TEST_F(CellSave, ACellBesideOtherElementsKeepsItsChildrenAndTheirNeighboursStayAtModelLevel)
{
  OdSmartPtr<OdDgLine2d> before = line2d(-5);
  model->addElement(before.get());
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  // The cell joins while still empty and gets its children afterwards, two before its right-hand
  // neighbour joins and one after.
  model->addElement(cell.get());
  cell->add(line2d(0).get());
  cell->add(line2d(1).get());
  OdSmartPtr<OdDgShape2d> after = square2d(20);
  model->addElement(after.get());
  // A child given after a later element joined the model still goes inside.
  cell->add(square2d(3).get());

  OdDgDatabasePtr back = saveAndRead("mixed");
  const std::vector<OdDgElementId> top = modelElements(back.get());
  // Children leaking out to model level would raise this count, up to six if all three did.
  ASSERT_EQ(top.size(), 3u);
  std::vector<std::string> shapes;
  for (const OdDgElementId& id : top)
  {
    OdDgElementPtr e = id.openObject();
    ASSERT_TRUE(e.get());
    shapes.push_back(shapeOf(*e, true));
  }
  // The order is that in which the elements joined the model. The late square stands last inside
  // the cell, and the separate shape still follows the cell.
  const std::vector<std::string> expected = {"OdDgLine2d", "OdDgCellHeader2d(OdDgLine2d,OdDgLine2d,OdDgShape2d)",
                                             "OdDgShape2d"};
  EXPECT_EQ(shapes, expected);
}
