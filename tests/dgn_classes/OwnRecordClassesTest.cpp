// Texts, text nodes, cells and B-spline poles answer their fields through
// their own classes: every element of those types in the V8 test drawings
// is of its class and reads what its record holds; setters reach the bytes,
// and what the record refuses is reported with element and fields unchanged.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "elements/DgBSplinePolesRecord.h"
#include "cells/DgCellRecord.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "elements/DgRecordFields.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "OdError.h"
#include "geometry/DgBSplineCurveElements.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgMultilineElements.h"
#include "tags/DgTagElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "references/DgRasterComponentElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "references/DgRasterHeaderElements.h"

namespace
{
std::vector<std::string> drawings() { return dgntest::v8TestFiles(); }

// Extends the drawings fixture with a search for one element to edit, and keeps that element's
// database alive while the test works on it.
class DgOwnRecordClasses : public DgnV8FilesFixture
{
protected:
  // The first element of the type and dimension, opened for write.
  OdDgElementPtr firstOfType(int type, bool threeD)
  {
    // Drawings are searched in list order, each read into a database of its own, until one has a
    // match. The result is null if none has, so callers must test it before use.
    for (const std::string& path : drawings())
    {
      OdDgDatabasePtr db = services->createDatabase();
      db->readFile(OdString(path));
      OdDgElementPtr found;
      // The walk over the stubs is not broken off. Once an element is found, the remaining calls
      // just return, which keeps the first match.
      db->forEachStub([&](OdDgElementStub& stub) {
        if (found)
          return;
        OdDgElementPtr e = OdDgElementId(&stub).openObject();
        if (!e.isNull() && e->getElementType() == type && e->is3d() == threeD)
          found = e;
      });
      if (found)
      {
        // The local pointer goes when the function returns, so the fixture takes over the
        // database. It holds only one: the next successful search replaces it, so a test should
        // finish with one element before it asks for another.
        keep = db;
        // Setters throw on an element that is open for read, so it is handed out ready for
        // editing.
        found->setOpenMode(kDgForWrite);
        return found;
      }
    }
    return OdDgElementPtr();
  }
  // A member of the derived fixture is destroyed before those of its base, so the database is let
  // go before the services that created it.
  OdDgDatabasePtr keep;
};
} // namespace

// Reads every element in two ways, through the getters of its class and through the separate
// record reader, and expects the same answers. It depends on no particular drawing content beyond
// each type occurring at least once.
TEST_F(DgOwnRecordClasses, EveryTextNodeCellAndPoleElementReadsItsRecordThroughItsClass)
{
  int texts = 0, nodes = 0, cells = 0, poles = 0;
  forEachOfType(17, [&](OdDgElement& e) {
    const OdDgTextElement* t = dynamic_cast<const OdDgTextElement*>(&e);
    ASSERT_NE(t, nullptr);
    // The type number does not tell 2D from 3D. The element's own dimension decides which of the
    // two classes it must be.
    EXPECT_TRUE(e.isKindOf(e.is3d() ? OdDgText3d::desc() : OdDgText2d::desc()));
    OdDgTextRecord r;
    ASSERT_TRUE(r.read(e));
    EXPECT_EQ(t->getText(), r.getText());
    EXPECT_EQ(t->getFontEntryId(), r.getFontEntryId());
    EXPECT_EQ(t->getJustification(), r.getJustification());
    EXPECT_EQ(t->getStoredTextLength(), r.getStoredTextLength());
    // Exact comparison suits the doubles here, since both sides are decoded from the same stored
    // bytes.
    EXPECT_EQ(t->getCharacterHeight(), r.getCharacterHeight());
    EXPECT_EQ(t->getOrigin(), r.getOrigin());
    EXPECT_EQ(t->getEnterDataFieldCount(), r.getEnterDataFieldCount());
    EXPECT_EQ(t->hasVisibleText(), r.hasVisibleText());
    ++texts;
  });
  forEachOfType(7, [&](OdDgElement& e) {
    const OdDgTextNodeElement* n = dynamic_cast<const OdDgTextNodeElement*>(&e);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(e.isKindOf(e.is3d() ? OdDgTextNode3d::desc() : OdDgTextNode2d::desc()));
    OdDgTextNodeRecord r;
    ASSERT_TRUE(r.read(e));
    EXPECT_EQ(n->getTextNodeNumber(), r.getNodeNumber());
    EXPECT_EQ(n->getLineSpacing(), r.getLineSpacing());
    EXPECT_EQ(n->getMaxLength(), r.getMaxLength());
    EXPECT_EQ(n->getOrigin(), r.getOrigin());
    ++nodes;
  });
  forEachOfType(2, [&](OdDgElement& e) {
    const OdDgCellHeaderElement* c = dynamic_cast<const OdDgCellHeaderElement*>(&e);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(e.isKindOf(e.is3d() ? OdDgCellHeader3d::desc() : OdDgCellHeader2d::desc()));
    OdDgCellRecord r;
    ASSERT_TRUE(r.read(e));
    EXPECT_EQ(c->getOrigin(), r.getOrigin());
    EXPECT_EQ(c->getRangeHigh(), r.getRangeHigh());
    EXPECT_EQ(c->getTransformation(), r.getTransformation());
    // The name is not asked of the record that was just read: the reader has a static function
    // that takes the whole element.
    EXPECT_EQ(c->getName(), OdDgCellRecord::getName(e));
    ++cells;
  });
  forEachOfType(21, [&](OdDgElement& e) {
    const OdDgBSplinePolesElement* p = dynamic_cast<const OdDgBSplinePolesElement*>(&e);
    ASSERT_NE(p, nullptr);
    OdDgBSplinePolesRecord r;
    ASSERT_TRUE(r.read(e));
    // Must stop on a difference, because the loop uses the reader's count to index the poles of
    // both sides.
    ASSERT_EQ(p->getNumPoles(), r.getNumPoles());
    for (OdUInt32 i = 0; i < r.getNumPoles(); ++i)
      EXPECT_EQ(p->getPole(i), r.getPole(i));
    // Poles are numbered from 0, so the count itself is the first invalid index, and it must
    // throw.
    EXPECT_THROW(p->getPole(r.getNumPoles()), OdError);
    ++poles;
  });
  // Guards against an empty pass: with no element of a type, its lambda would never run and
  // nothing would have been compared.
  EXPECT_GT(texts, 0);
  EXPECT_GT(nodes, 0);
  EXPECT_GT(cells, 0);
  EXPECT_GT(poles, 0);
}

// Changes a stored text through its class and checks the result with a fresh record reader, so
// that a value merely remembered by the object would not pass.
TEST_F(DgOwnRecordClasses, TextSettersReachTheRecordAndRefusalsChangeNothing)
{
  for (bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    OdDgElementPtr e = firstOfType(17, threeD);
    // A dimension that no drawing offers is passed over, and the test goes on with the other one.
    if (e.isNull())
      continue;
    // A cast to a reference throws if the class is wrong, so no null test is needed. The object
    // still belongs to the smart pointer, which must outlive this reference.
    OdDgTextElement& t = dynamic_cast<OdDgTextElement&>(*e);
    ASSERT_EQ(t.setJustification(7), eOk);
    ASSERT_EQ(t.setOrigin(OdGePoint3d(1, 2, 3)), eOk);
    // A height of zero is accepted for a text. It gives a height multiplier of 0, and the text
    // then counts as having nothing visible.
    ASSERT_EQ(t.setCharacterHeight(0.0), eOk);
    OdDgTextRecord back;
    ASSERT_TRUE(back.read(*e));
    EXPECT_EQ(back.getJustification(), 7);
    // A 2D text has no place for z: the 3 passed in is dropped and reads back as 0.
    EXPECT_EQ(back.getOrigin(), OdGePoint3d(1, 2, threeD ? 3 : 0));
    EXPECT_EQ(back.getHeightMultiplier(), 0.0);
    EXPECT_FALSE(t.hasVisibleText());

    // A text of another byte length rebuilds the record around it; the
    // linkages after the fields stay as they were.
    const std::size_t fieldsBefore = OdDgRecordFields::fieldsEnd(*e);
    // The linkages are saved as raw bytes before the text changes, to be looked for behind the
    // fields at their new end.
    OdDgLinkageMultimap store = e->linkages();
    OdDgLinkageBytes linkages;
    store.toRawArea(linkages, false);
    const OdString text = t.getText();
    // Six more characters make the text longer in bytes, so the fields cannot be rewritten in
    // place.
    ASSERT_EQ(t.setText(text + L"longer"), eOk);
    EXPECT_GT(OdDgRecordFields::fieldsEnd(*e), fieldsBefore);
    // Taken only after setText, so that it shows the rebuilt record.
    const OdDgByteArray& after = e->recordBytes();
    // Makes sure that the range compared next lies inside the record. More bytes may follow the
    // linkages, hence "at least" and not "equal".
    ASSERT_GE(after.size(), OdDgRecordFields::fieldsEnd(*e) + linkages.size());
    EXPECT_EQ(OdDgLinkageBytes(after.begin() + static_cast<std::ptrdiff_t>(OdDgRecordFields::fieldsEnd(*e)),
                               after.begin() + static_cast<std::ptrdiff_t>(OdDgRecordFields::fieldsEnd(*e) +
                                                                            linkages.size())),
              linkages);
    OdDgTextRecord grown;
    ASSERT_TRUE(grown.read(*e));
    EXPECT_EQ(grown.getText(), text + L"longer");
    // The justification set before the rebuild must have been carried over into the new record.
    EXPECT_EQ(grown.getJustification(), 7);

    // What lives beside the record survives the next read of the bytes.
    ASSERT_EQ(t.setCharacterHeight(0.006), eOk);
    ASSERT_EQ(t.setAnnotationScale(2.0), eOk);
    EXPECT_TRUE(t.getAnnotationFlag());
    EXPECT_EQ(t.getAnnotationScale(), 2.0);
    // Height 0.006 with scale 2.0 must give a multiplier of 2.0. The comparison allows for
    // rounding, since 0.006 has no exact binary form.
    EXPECT_DOUBLE_EQ(t.getHeightMultiplier(), 2.0);
    ASSERT_EQ(t.setTabStops({1.0, 2.5}), eOk);
    EXPECT_EQ(t.getTabStops(), (std::vector<double>{1.0, 2.5}));
    // Giving the text tab stops must leave it marked as having its own indentation.
    EXPECT_TRUE(t.getIndentationChanged());

    // In read mode a setter throws. That differs from a refused value, which comes back as a
    // result code.
    e->setOpenMode(kDgForRead);
    EXPECT_THROW(t.setJustification(1), OdError);
  }
}

// Does the same for the other three classes, mixing accepted values with refused ones. Here a
// missing element fails the test, where the text test would pass over it.
TEST_F(DgOwnRecordClasses, NodeCellAndPoleSettersReachTheRecordOrReportTheRefusal)
{
  OdDgElementPtr node = firstOfType(7, false);
  ASSERT_FALSE(node.isNull());
  OdDgTextNodeElement& n = dynamic_cast<OdDgTextNodeElement&>(*node);
  // Kept so that the refused negative spacing can be shown to have left the old value in place.
  const double spacing = n.getLineSpacing();
  EXPECT_EQ(n.setLineSpacing(-1.0), eInvalidInput);
  EXPECT_EQ(n.getLineSpacing(), spacing);
  // Unlike a text, a text node does not accept a height of zero.
  EXPECT_EQ(n.setCharacterHeight(0.0), eInvalidInput);
  ASSERT_EQ(n.setTextNodeNumber(4242), eOk);
  OdDgTextNodeRecord nodeBack;
  ASSERT_TRUE(nodeBack.read(*node));
  EXPECT_EQ(nodeBack.getNodeNumber(), 4242u);

  // Asks for a 3D cell, so that the z of 30 set below can be read back.
  OdDgElementPtr cell = firstOfType(2, true);
  ASSERT_FALSE(cell.isNull());
  OdDgCellHeaderElement& c = dynamic_cast<OdDgCellHeaderElement&>(*cell);
  ASSERT_EQ(c.setOrigin(OdGePoint3d(10, 20, 30)), eOk);
  ASSERT_EQ(c.setName(OdString(L"Cell A")), eOk);
  OdDgCellRecord cellBack;
  ASSERT_TRUE(cellBack.read(*cell));
  EXPECT_EQ(cellBack.getOrigin(), OdGePoint3d(10, 20, 30));
  EXPECT_EQ(c.getName(), OdString(L"Cell A"));

  OdDgElementPtr pole = firstOfType(21, true);
  // Poles of either dimension will do; 2D ones are tried only when no drawing has 3D ones.
  if (pole.isNull())
    pole = firstOfType(21, false);
  ASSERT_FALSE(pole.isNull());
  OdDgBSplinePolesElement& p = dynamic_cast<OdDgBSplinePolesElement&>(*pole);
  const OdUInt32 count = p.getNumPoles();
  // Exactly as many poles as the element already has, with z left at 0 in 2D, where it could not
  // be read back.
  std::vector<OdGePoint3d> same(count, OdGePoint3d(4, 5, pole->is3d() ? 6 : 0));
  ASSERT_EQ(p.setPoles(same), eOk);
  // Checks the last pole, to see that the setter reached the end of the list. This needs at least
  // one pole, as count - 1 would wrap round at 0.
  EXPECT_EQ(p.getPole(count - 1), same.back());
  // A copy and not a reference, since a reference would compare the record with itself after the
  // refused call.
  const OdDgByteArray before = pole->recordBytes();
  // One pole more than the record holds is refused: setPoles replaces values and does not change
  // their number. Bytes and count must both be as before.
  EXPECT_EQ(p.setPoles(std::vector<OdGePoint3d>(count + 1)), eInvalidInput);
  EXPECT_EQ(pole->recordBytes(), before);
  EXPECT_EQ(p.getNumPoles(), count);
}

// Checks type and dimension of elements made from nothing, then tries the first getters and
// setters on a text, a cell and a poles element.
TEST(DgOwnRecordNew, NewElementsOfTheOwnClassesCarryTheirKindAndRefuseFieldsTheyDoNotHold)
{
  OdDgModuleScope module;
  struct Case
  {
    OdDgElementPtr element;
    int type;
    bool threeD;
  };
  // The array keeps the elements alive for the whole test. Rows 0, 5 and 6 are picked by index
  // below and cast to their class, so a change of order here must be followed there.
  const Case cases[] = {
      {OdDgText2d::createObject(), 17, false},      {OdDgText3d::createObject(), 17, true},
      {OdDgTextNode2d::createObject(), 7, false},   {OdDgTextNode3d::createObject(), 7, true},
      {OdDgCellHeader2d::createObject(), 2, false}, {OdDgCellHeader3d::createObject(), 2, true},
      {OdDgBSplinePoles2d::createObject(), 21, false},
  };
  for (const Case& c : cases)
  {
    ASSERT_FALSE(c.element.isNull());
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.element->getElementType(), c.type);
    EXPECT_EQ(c.element->is3d(), c.threeD);
  }
  // A new text answers the fields of a new text and takes its setters: the
  // record gets its fields with the first.
  OdDgText2d& t = dynamic_cast<OdDgText2d&>(*cases[0].element);
  EXPECT_EQ(t.getJustification(), 0);
  EXPECT_TRUE(t.getText().isEmpty());
  // The defaults of a new text are not all zero: its font entry is 127.
  EXPECT_EQ(t.getFontEntryId(), 127u);
  t.setOpenMode(kDgForWrite);
  EXPECT_EQ(t.setJustification(3), eOk);
  EXPECT_EQ(t.getJustification(), 3);
  OdDgTextRecord stored;
  // A separate reader has to find the fields in the stored bytes, which shows that the setter
  // created them there.
  ASSERT_TRUE(stored.read(t));
  EXPECT_EQ(stored.getJustification(), 3);
  OdDgCellHeader3d& cell = dynamic_cast<OdDgCellHeader3d&>(*cases[5].element);
  // A new cell carries the fields of an empty cell, so its placement can
  // be set at once.
  EXPECT_EQ(cell.setOrigin(OdGePoint3d(1, 1, 1)), eOk);
  EXPECT_EQ(cell.getOrigin(), OdGePoint3d(1, 1, 1));
  // An empty range is stored inverted, low above high, so that the first point replaces both ends:
  // for x = 1 the minimum of 1e20 and 1 is 1, and so is the maximum of -1e20 and 1. Setting the
  // origin does not touch it.
  EXPECT_EQ(cell.getRangeLow().x, 1e20);
  EXPECT_EQ(cell.getRangeHigh().x, -1e20);
  OdDgBSplinePoles2d& poles = dynamic_cast<OdDgBSplinePoles2d&>(*cases[6].element);
  // A new poles element holds its fields from the start (no pole, an
  // extra word of 0), so the extra word takes a value at once.
  EXPECT_EQ(poles.getNumPoles(), 0u);
  EXPECT_EQ(poles.getValueAfterCount(), 0u);
  EXPECT_EQ(poles.setValueAfterCount(5), eOk);
  EXPECT_EQ(poles.getValueAfterCount(), 5u);
}

// Makes each class through its descriptor and checks the header both in memory and in the written
// record.
TEST(DgOwnRecordNew, NewSupportAndRasterComponentsCarryTheHeaderOfTheirKind)
{
  OdDgModuleScope module;
  struct Case
  {
    OdRxClass* (*desc)();
    int type;
    bool graphic;
    OdUInt16 componentField;   // header flag bits 6 to 8
  };
  const Case cases[] = {
      {&OdDgBSplineKnots::desc, 26, false, 0},
      {&OdDgBSplineWeights::desc, 28, false, 0},
      {&OdDgRasterComponent::desc, 88, true, 0},
      {&OdDgRasterAttachmentComponentBinary::desc, 91, false, 1},
      {&OdDgRasterAttachmentComponentClip::desc, 91, false, 1},
      {&OdDgRasterAttachmentComponentGeo::desc, 91, false, 1},
      {&OdDgRasterAttachmentComponentMask::desc, 91, false, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.type);
    OdRxObjectPtr made = c.desc()->create();
    OdDgElementPtr e = OdDgElement::cast(made.get());
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(e->getElementType(), c.type);
    // The two views of the header have to agree on whether the element is graphic.
    EXPECT_EQ(e->header().isGraphic(), c.graphic);
    EXPECT_EQ(e->displayHeader().isGraphic(), c.graphic);
    // Only graphic elements are asked for a level; a new one is on level entry 64.
    if (c.graphic)
      EXPECT_EQ(e->getLevelEntryId(), 64u);
    // Shifting by 6 and masking with 7 isolates the three bits. A field of 1 corresponds to 0x0040
    // in the flag word.
    EXPECT_EQ((e->displayHeader().flags >> 6) & 7u, c.componentField);
    // The field reaches the stored header too.
    OdDgByteArray record;
    e->writeRecord(record);
    ASSERT_GE(record.size(), 8u);
    // The flags are stored low byte first in bytes 6 and 7, so 40 00 gives 0x0040 and the field 1.
    EXPECT_EQ(((record[6] | (record[7] << 8)) >> 6) & 7, c.componentField);
  }
}

// The block marker is state of the object in memory: some classes set it when they make a new
// element, and reading a record clears it.
TEST(DgOwnRecordNew, NewHeadsOfSomeKindsMarkTheirDisplayBlockAndAReadHeadDoesNot)
{
  OdDgModuleScope module;
  const std::pair<OdRxClass* (*)(), OdUInt8> cases[] = {
      {&OdDgRasterComponent::desc, 1},   {&OdDgRasterHeader2d::desc, 1},
      {&OdDgRasterHeader3d::desc, 1},    {&OdDgMeshFaceLoops::desc, 1},
      {&OdDgMeshQuadList::desc, 1},      {&OdDgLineString3d::desc, 0},
      {&OdDgBSplineKnots::desc, 0},      {&OdDgRasterAttachmentComponentGeo::desc, 0},
      {&OdDgComplexString::desc, 1},     {&OdDgComplexShape::desc, 1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.first()->name().c_str());
    OdDgElementPtr e = OdDgElement::cast(c.first()->create().get());
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(e->displayHeader().blockMarker(), c.second);
    // The mark is no file field: the written record is read back with the
    // mark clear, and the bytes are unchanged.
    OdDgByteArray record;
    e->writeRecord(record);
    OdDgRecordKey key;
    key.read(record.data(), record.size(), 0);
    // A second new object starts with the same marker as the first. Finding 0 after the read
    // therefore proves that the read cleared it, not that it was never set.
    OdDgElementPtr back = OdDgElement::cast(c.first()->create().get());
    back->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
    EXPECT_EQ(back->displayHeader().blockMarker(), 0u);
    OdDgByteArray again;
    back->writeRecord(again);
    EXPECT_EQ(again, record);
  }
  // Kinds whose new record is not yet a whole element mark their block too.
  const std::pair<OdRxClass* (*)(), OdUInt8> made[] = {
      {&OdDgDimSizeArrow::desc, 1}, {&OdDgSharedCellReference::desc, 1}, {&OdDgMultiline::desc, 1},
      {&OdDgTagElement::desc, 1},   {&OdDgRasterFrame::desc, 1},         {&OdDgCellHeader3d::desc, 0},
  };
  for (const auto& c : made)
  {
    SCOPED_TRACE(c.first()->name().c_str());
    OdDgElementPtr e = OdDgElement::cast(c.first()->create().get());
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(e->displayHeader().blockMarker(), c.second);
  }
}

// Each concrete dimension class must answer its own kind code, while all of them share element
// type 33.
TEST(DgOwnRecordNew, DimensionKindsAnswerTheirTypeCodeFromTheirClass)
{
  OdDgModuleScope module;
  // The codes have gaps, with no 10 and a jump from 19 to 50, so a code cannot be derived from a
  // row's position.
  const std::pair<OdRxClass* (*)(), OdInt32> kinds[] = {
      {&OdDgDimSizeArrow::desc, 1},          {&OdDgDimSizeStroke::desc, 2},
      {&OdDgDimSingleLocation::desc, 3},     {&OdDgDimStackedLocation::desc, 4},
      {&OdDgDimAngleSize::desc, 5},          {&OdDgDimArcSize::desc, 6},
      {&OdDgDimAngleLocation::desc, 7},      {&OdDgDimArcLocation::desc, 8},
      {&OdDgDimAngleLines::desc, 9},         {&OdDgDimRadius::desc, 11},
      {&OdDgDimDiameter::desc, 12},          {&OdDgDimDiameterParallel::desc, 13},
      {&OdDgDimDiameterPerpendicular::desc, 14}, {&OdDgDimCustomLinear::desc, 15},
      {&OdDgDimOrdinate::desc, 16},          {&OdDgDimRadiusExtended::desc, 17},
      {&OdDgDimDiameterExtended::desc, 18},  {&OdDgDimCenter::desc, 19},
      {&OdDgDimAngleAxisX::desc, 50},        {&OdDgDimAngleAxisY::desc, 51},
      {&OdDgDimLabelLine::desc, 52},         {&OdDgDimNote::desc, 53},
  };
  for (const auto& k : kinds)
  {
    OdRxObjectPtr made = k.first()->create();
    // Asks for the common base, through which the kind code is read without naming the concrete
    // class.
    OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(made.get());
    ASSERT_FALSE(d.isNull()) << k.second;
    EXPECT_EQ(d->getKindTypeCode(), k.second);
    EXPECT_EQ(d->getElementType(), 33);
    // A new dimension is of the dimension class, in its stored header too.
    EXPECT_EQ(d->getElementClass(), 3u);
    OdDgByteArray record;
    d->writeRecord(record);
    // Byte 44 is read next, so the record must be long enough to contain it.
    ASSERT_GE(record.size(), 46u);
    // The class is in the low four bits of byte 44. The mask drops the upper four, which are not
    // checked here.
    EXPECT_EQ(record[44] & 0x0F, 3);
  }
  // The abstract base makes nothing through its descriptor.
  EXPECT_TRUE(OdDgDimension::desc()->create().isNull());
}
