// Text node and B-spline pole fields of the V8 test drawings: every record
// reads, its fields are what a text node or a pole list can hold, and they
// write back as stored.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "elements/DgBSplinePolesRecord.h"
#include "cells/DgCellRecord.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
std::vector<std::string> drawings() { return dgntest::v8TestFiles(); }

// The base fixture supplies services and forEachOfType, which the tests below use to open the
// drawings and to walk their elements by type number.
class DgRecordFiles : public DgnV8FilesFixture
{
};

// Compares the record's bytes from offset at with the given ones. The length test stands first,
// since std::equal would otherwise read past the end of a short record: 20 bytes at offset 100
// need a record of at least 120. Bytes after the compared stretch do not matter.
bool sameBytes(const OdDgElement& e, std::size_t at, const std::vector<OdUInt8>& bytes)
{
  const OdDgByteArray& r = e.recordBytes();
  return at + bytes.size() <= r.size() && std::equal(bytes.begin(), bytes.end(), r.begin() + at);
}
} // namespace

TEST_F(DgRecordFiles, TextNodeFieldsReadAsTextNodesAndWriteBackAsStored)
{
  // The counters are checked after the walk. A walk that met no text nodes, or none in 3D, would
  // otherwise pass without having tested anything.
  int nodes = 0, threeD = 0;
  // An ASSERT inside the lambda returns from the lambda alone, so a node that does not read is
  // reported and its remaining checks are skipped, while the test function itself goes on to the
  // counts.
  forEachOfType(7, [&](OdDgElement& e) {
    OdDgTextNodeRecord node;
    ASSERT_TRUE(node.read(e));
    ++nodes;
    // The node has not been changed since read, so toBytes must give back exactly the bytes it was
    // read from.
    EXPECT_TRUE(sameBytes(e, OdDgTextNodeRecord::kFieldsAt, node.toBytes()));
    EXPECT_GE(node.getLineSpacing(), 0.0);
    EXPECT_GT(node.getCharacterHeight(), 0.0);
    EXPECT_GT(node.getCharacterWidth(), 0.0);
    EXPECT_TRUE(std::isfinite(node.getOrigin().x) && std::isfinite(node.getOrigin().y));
    // A 3D node holds its orientation as a quaternion, which is a rotation just when its squared
    // parts add up to 1; the tolerance leaves room for rounding. A 2D node has a plain angle
    // instead, checked for a sane size.
    if (node.is3d())
    {
      ++threeD;
      const OdGeQuaternion q = node.getOrientation();
      EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0, 1e-6);
    }
    else
      EXPECT_LE(std::fabs(node.getRotationAngle()), 1e3);
  });
  EXPECT_GT(nodes, 10);
  EXPECT_GT(threeD, 0);
}

TEST_F(DgRecordFiles, PoleListsHoldTheirCountedPolesAndWriteBackAsStored)
{
  int lists = 0;
  forEachOfType(21, [&](OdDgElement& e) {
    OdDgBSplinePolesRecord poles;
    ASSERT_TRUE(poles.read(e));
    ++lists;
    EXPECT_GT(poles.getNumPoles(), 1u);
    // Unlike the text node's constant kFieldsAt, the start of the pole fields is asked of the
    // element.
    EXPECT_TRUE(sameBytes(e, OdDgBSplinePolesRecord::fieldsAt(e), poles.toBytes()));
    for (OdUInt32 i = 0; i < poles.getNumPoles(); ++i)
      EXPECT_TRUE(std::isfinite(poles.getPole(i).x));
    // The count itself is the first index out of range: with 4 poles, 0 to 3 are good and
    // getPole(4) must throw.
    EXPECT_THROW(poles.getPole(poles.getNumPoles()), OdError);
  });
  EXPECT_GT(lists, 0);
}

namespace
{
// The first element of the type in the drawings, opened for write.
OdDgElementPtr firstOfType(OdDgHostAppServices* services, int type, bool threeD, OdDgDatabasePtr& keep)
{
  // Drawings are tried in list order, each in a database of its own. Without a match in any of
  // them the result is null and keep is left as it was, so callers test the element before using
  // it.
  for (const std::string& path : drawings())
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    OdDgElementPtr found;
    // The callback has no way to end the walk, so once an element is found the remaining stubs
    // return at once. This also keeps the first match from being replaced by a later one.
    db->forEachStub([&](OdDgElementStub& stub) {
      if (found)
        return;
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (!e.isNull() && e->getElementType() == type && e->is3d() == threeD)
        found = e;
    });
    if (found)
    {
      // Handing the database to the caller keeps a reference to it after the local pointer goes
      // out of scope.
      keep = db;
      // Record writes need this mode; on an element open for read, write throws.
      found->setOpenMode(kDgForWrite);
      return found;
    }
  }
  return OdDgElementPtr();
}

// Puts the value into the record with its lowest byte first, whatever the byte order of the
// machine: 0x7FFFFFFF becomes FF FF FF 7F.
void putU32At(OdDgElement& e, std::size_t at, OdUInt32 v)
{
  const OdUInt8 b[4] = {static_cast<OdUInt8>(v), static_cast<OdUInt8>(v >> 8), static_cast<OdUInt8>(v >> 16),
                        static_cast<OdUInt8>(v >> 24)};
  // A failed ASSERT leaves this helper and not the test that called it.
  ASSERT_TRUE(e.patchRecord(at, b, 4));
}
} // namespace

TEST_F(DgRecordFiles, TextNodeSettersRefuseWhatTheRecordCannotHoldAndWritesReachTheRecord)
{
  OdDgDatabasePtr db;
  OdDgElementPtr e = firstOfType(services.get(), 7, false, db);
  ASSERT_FALSE(e.isNull());
  OdDgTextNodeRecord node;
  ASSERT_TRUE(node.read(*e));
  // Kept to show that the refused setters below leave the old value in place.
  const double height = node.getCharacterHeight();
  EXPECT_EQ(node.setLineSpacing(-1.0), eInvalidInput);
  EXPECT_EQ(node.setCharacterWidth(0.0), eInvalidInput);
  EXPECT_EQ(node.setCharacterHeight(-2.0), eInvalidInput);
  EXPECT_EQ(node.getCharacterHeight(), height);
  EXPECT_EQ(node.setCharacterHeight(0.012), eOk);
  // The stored multiplier is the height in units of 0.006, so 0.012 is stored as 2.0. The tab
  // interval and the fourfold height are both four times the height: 4 * 0.012 = 0.048.
  EXPECT_DOUBLE_EQ(node.getStoredHeightMultiplier(), 2.0);
  EXPECT_DOUBLE_EQ(node.getHeightMultiplier(), 0.012);
  EXPECT_DOUBLE_EQ(node.getDefaultTabInterval(), 0.048);
  EXPECT_DOUBLE_EQ(node.getFourfoldHeight(), 0.048);
  // The draw flag answers under both of its names.
  node.setSecondFlag(true);
  EXPECT_TRUE(node.getNodeDrawFlag());
  node.setNodeDrawFlag(false);
  EXPECT_FALSE(node.getSecondFlag());
  // A scale this close to 1 counts as no scale, so the flag stays off; 2.0 turns it on.
  node.setAnnotationScale(1.0 + 1e-12);
  EXPECT_FALSE(node.getAnnotationFlag());
  node.setAnnotationScale(2.0);
  EXPECT_TRUE(node.getAnnotationFlag());

  // This has to be a copy, because write changes the element's own bytes and a reference would
  // show the new ones.
  const OdDgByteArray before = e->recordBytes();
  node.setNodeNumber(4242);
  node.setOrigin(OdGePoint3d(1, 2, 3));
  // The record was read from a 2D node, so the z of 3 given to setOrigin is dropped.
  EXPECT_EQ(node.getOrigin().z, 0.0);
  ASSERT_EQ(node.write(*e), eOk);
  EXPECT_TRUE(e->isModified());
  OdDgTextNodeRecord back;
  ASSERT_TRUE(back.read(*e));
  EXPECT_EQ(back.getNodeNumber(), 4242u);
  EXPECT_DOUBLE_EQ(back.getCharacterHeight(), 0.012);
  EXPECT_EQ(back.getOrigin().y, 2.0);
  // Nothing outside the fields moved.
  const OdDgByteArray& after = e->recordBytes();
  // Equal sizes are asserted first, since the two compares below take their lengths from before
  // and would run past the end of a shorter record. They cover the stretches in front of kFieldsAt
  // and behind kFieldsAt + k2dSize.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + OdDgTextNodeRecord::kFieldsAt, after.begin()));
  EXPECT_TRUE(std::equal(before.begin() + OdDgTextNodeRecord::kFieldsAt + OdDgTextNodeRecord::k2dSize, before.end(),
                         after.begin() + OdDgTextNodeRecord::kFieldsAt + OdDgTextNodeRecord::k2dSize));

  // A 3D record does not go into a 2D node; a node without fields of its
  // own neither reads nor takes a write; an element opened for read refuses.
  EXPECT_EQ(OdDgTextNodeRecord(true).write(*e), eInvalidInput);
  OdDgElementPtr fresh = OdDgTextNode2d::createObject();
  EXPECT_FALSE(OdDgTextNodeRecord().read(*fresh));
  EXPECT_EQ(node.write(*fresh), eInvalidInput);
  // The switch to read comes last: from here on write throws and no longer returns a code, which
  // the checks above depend on.
  e->setOpenMode(kDgForRead);
  EXPECT_THROW(node.write(*e), OdError);
}

TEST_F(DgRecordFiles, PoleCountsAreBoundedByTheRecordAndWritesKeepTheCount)
{
  OdDgDatabasePtr db;
  // A 3D pole list is preferred, and a 2D one is taken if the drawings hold none.
  OdDgElementPtr e = firstOfType(services.get(), 21, true, db);
  if (e.isNull())
    e = firstOfType(services.get(), 21, false, db);
  ASSERT_FALSE(e.isNull());
  OdDgBSplinePolesRecord poles;
  ASSERT_TRUE(poles.read(*e));
  const OdGePoint3d first = poles.getPole(0);
  // Doubling is exact in binary floating point, so the scaled coordinates can be compared for
  // equality.
  poles.applyUnitScale(2.0);
  EXPECT_EQ(poles.getPole(0).x, first.x * 2.0);
  ASSERT_EQ(poles.write(*e), eOk);
  OdDgBSplinePolesRecord back;
  ASSERT_TRUE(back.read(*e));
  EXPECT_EQ(back.getPole(0).x, first.x * 2.0);

  // One pole more than the record has room for. setPoles takes the longer list and the refusal
  // comes from write, which keeps the record at its stored count. From then on poles counts one
  // more than back does.
  std::vector<OdGePoint3d> more(poles.getNumPoles() + 1);
  poles.setPoles(more);
  EXPECT_EQ(poles.write(*e), eInvalidInput);
  EXPECT_EQ(back.getNumPoles() + 1, poles.getNumPoles());

  // Counts the record's bytes cannot hold: refused, nothing allocated.
  const std::size_t at = OdDgBSplinePolesRecord::fieldsAt(*e);
  // The count is the first four bytes of the fields. The values are one moderately too large, the
  // largest signed and the largest unsigned 32-bit number; with the last, even count + 1 wraps to
  // 0. A refused read must leave the pole list empty.
  for (OdUInt32 count : {back.getNumPoles() + 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu})
  {
    putU32At(*e, at, count);
    OdDgBSplinePolesRecord bad;
    EXPECT_FALSE(bad.read(*e)) << count;
    EXPECT_EQ(bad.getNumPoles(), 0u);
  }
}

TEST_F(DgRecordFiles, CellFieldsReadAsCellsAndWriteBackAsStored)
{
  int cells = 0, named = 0, plain = 0;
  forEachOfType(2, [&](OdDgElement& e) {
    OdDgCellRecord cell;
    ASSERT_TRUE(cell.read(e)) << OdAnsiString(e.isA()->name()).c_str();
    ++cells;
    EXPECT_TRUE(sameBytes(e, OdDgCellRecord::kFieldsAt, cell.toBytes()));
    const OdGePoint3d lo = cell.getRangeLow(), hi = cell.getRangeHigh();
    // Low may equal high, as for a flat or empty range, but no axis may be turned round.
    EXPECT_TRUE(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z);
    const OdGeMatrix3d m = cell.getTransformation();
    for (unsigned r = 0; r < 3; ++r)
      for (unsigned c = 0; c < 3; ++c)
        EXPECT_TRUE(std::isfinite(m(r, c)));
    // The name is asked of the element and not of the fields read into cell, because it is held in
    // a linkage outside them.
    if (!OdDgCellRecord::getName(e).isEmpty())
      ++named;
    if (OdDgCellRecord::isPlainCell(e))
      ++plain;
  });
  EXPECT_GT(cells, 100);
  EXPECT_GT(named, 0);
  EXPECT_GT(plain, 0);
}

TEST_F(DgRecordFiles, CellOriginRangeAndNameReachTheRecord)
{
  // The same steps run for a 2D and a 3D cell, which differ in whether z survives.
  for (bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    OdDgDatabasePtr db;
    OdDgElementPtr e = firstOfType(services.get(), 2, threeD, db);
    ASSERT_FALSE(e.isNull());
    OdDgCellRecord cell;
    ASSERT_TRUE(cell.read(*e));
    const OdDgByteArray before = e->recordBytes();
    // The origin is set before the scale, so the scale applies to it as well: (10, 20, 30) becomes
    // (20, 40, 60). A 2D cell has no z and reads back 0 there.
    cell.setOrigin(OdGePoint3d(10, 20, 30));
    cell.applyUnitScale(2.0);
    ASSERT_EQ(cell.write(*e), eOk);
    OdDgCellRecord back;
    ASSERT_TRUE(back.read(*e));
    EXPECT_EQ(back.getOrigin().x, 20.0);
    EXPECT_EQ(back.getOrigin().z, threeD ? 60.0 : 0.0);
    EXPECT_EQ(back.getRangeHigh().x, cell.getRangeHigh().x);
    // The component count and everything outside the fields stay.
    const OdDgByteArray& after = e->recordBytes();
    // The four bytes added to kFieldsAt are the component count, which write must leave alone.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + OdDgCellRecord::kFieldsAt + 4, after.begin()));
    EXPECT_EQ(OdDgCellRecord(!threeD).write(*e), eInvalidInput);

    const std::size_t strings = e->linkages().count(0x56D2);
    // Setting a name replaces the linkage that holds the old one, or adds one if there was none.
    // With 3 such linkages, a named cell still has 3 afterwards and an unnamed one has 4.
    const std::size_t hadName = OdDgCellRecord::getName(*e).isEmpty() ? 0 : 1;
    ASSERT_EQ(OdDgCellRecord::setName(*e, OdString(L"Renamed \u00c4")), eOk);
    EXPECT_EQ(OdDgCellRecord::getName(*e), OdString(L"Renamed \u00c4"));
    EXPECT_EQ(e->linkages().count(0x56D2), strings + 1 - hadName);
  }
  OdDgElementPtr fresh = OdDgCellHeader2d::createObject();
  // A new cell holds the fields of an empty cell: class map 1, identity,
  // origin 0; a record of the other dimension is still refused.
  OdDgCellRecord freshFields;
  ASSERT_TRUE(freshFields.read(*fresh));
  EXPECT_EQ(freshFields.getClassMap(), 1);
  EXPECT_EQ(freshFields.getTransformation(), OdGeMatrix3d::kIdentity);
  EXPECT_EQ(freshFields.getOrigin(), OdGePoint3d::kOrigin);
  EXPECT_EQ(OdDgCellRecord(true).write(*fresh), eInvalidInput);
  EXPECT_TRUE(OdDgCellRecord::getName(*fresh).isEmpty());
}

TEST_F(DgRecordFiles, TextFieldsReadAsTextsAndWriteBackAsStored)
{
  int texts = 0, visible = 0, fields = 0, threeD = 0;
  forEachOfType(17, [&](OdDgElement& e) {
    OdDgTextRecord text;
    ASSERT_TRUE(text.read(e));
    ++texts;
    EXPECT_TRUE(sameBytes(e, OdDgTextRecord::kFieldsAt, text.toBytes()));
    // The text fields end where the attributes start, or at the end of the record if that comes
    // first. In a record of 200 bytes with attributes from 160, they run from kFieldsAt to 160.
    EXPECT_EQ(text.toBytes().size(),
              std::min<std::size_t>(e.recordBytes().size(), e.header().attributeStart()) - OdDgTextRecord::kFieldsAt);
    if (text.hasVisibleText())
      ++visible;
    fields += static_cast<int>(text.getEnterDataFieldCount());
    for (OdUInt32 i = 0; i < text.getEnterDataFieldCount(); ++i)
    {
      OdDgTextEditField f;
      ASSERT_EQ(text.getEnterDataField(i, &f), eOk);
      // A field may start right behind the last character, so a start equal to the text length is
      // allowed.
      EXPECT_LE(f.startPosition, text.getStoredTextLength());
    }
    if (text.is3d())
    {
      ++threeD;
      const OdGeQuaternion q = text.getOrientation();
      EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0, 1e-6);
    }
  });
  EXPECT_GT(texts, 100);
  EXPECT_GT(visible, texts / 2);
  EXPECT_GT(fields, 0);
  EXPECT_GT(threeD, 0);
}

TEST_F(DgRecordFiles, TextChangesGoInPlaceAndMalformedCountsAreRefused)
{
  OdDgDatabasePtr db;
  OdDgElementPtr e = firstOfType(services.get(), 17, false, db);
  ASSERT_FALSE(e.isNull());
  OdDgTextRecord text;
  ASSERT_TRUE(text.read(*e));
  const OdString original = text.getText();
  ASSERT_FALSE(original.isEmpty());
  // The same number of characters fits the record; two more do not (one
  // more may take the place of the padding byte).
  std::wstring same(static_cast<std::size_t>(original.getLength()), L'x');
  ASSERT_EQ(text.setText(OdString(same.c_str())), eOk);
  text.setCharacterHeight(0.03);
  ASSERT_EQ(text.write(*e), eOk);
  OdDgTextRecord back;
  ASSERT_TRUE(back.read(*e));
  EXPECT_EQ(back.getText(), OdString(same.c_str()));
  EXPECT_DOUBLE_EQ(back.getCharacterHeight(), 0.03);
  same += L"yy";
  // As with the pole list, the setter accepts text of any length tried here and write is what
  // refuses it. The element then still holds the text of the earlier write, which has the original
  // length.
  ASSERT_EQ(text.setText(OdString(same.c_str())), eOk);
  EXPECT_EQ(text.write(*e), eInvalidInput);
  ASSERT_TRUE(back.read(*e));
  EXPECT_EQ(back.getText().getLength(), original.getLength());
  OdDgTextEditField f;
  // The field count is one past the last valid index, and here the getter answers with a code
  // instead of throwing.
  EXPECT_EQ(back.getEnterDataField(back.getEnterDataFieldCount(), &f), eInvalidInput);

  // A blank text is no visible text; annotation scales follow their ratio.
  OdDgTextRecord blank;
  // This record was not read from an element. Its height of 1.0 makes the later annotation scale
  // visible, as a scale of 2.0 brings it to 2.0.
  blank.setCharacterHeight(1.0);
  blank.setCharacterWidth(1.0);
  blank.setText(OdString(L"   "));
  EXPECT_FALSE(blank.hasVisibleText());
  blank.setText(OdString(L" a "));
  EXPECT_TRUE(blank.hasVisibleText());
  blank.setAnnotationScale(2.0);
  EXPECT_TRUE(blank.getAnnotationFlag());
  EXPECT_DOUBLE_EQ(blank.getCharacterHeight(), 2.0);

  // A text length the record cannot hold is refused; a field count it
  // cannot hold drops the fields and keeps the text.
  const std::size_t countAt = OdDgTextRecord::kFieldsAt + 64;
  // Two bytes to overwrite, where they stand and whether the record must still read afterwards.
  struct Case
  {
    const char* label;
    std::size_t at;
    OdUInt16 value;
    bool reads;
  } cases[] = {{"text length", OdDgTextRecord::kFieldsAt + 6, 0xFFFF, false},
               {"field count", countAt, 0xFFFF, true},
               {"field count just past", countAt, 200, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    // The element is loaded from the drawing again for each case, so the bytes patched in one case
    // do not reach the next.
    OdDgElementPtr fresh = firstOfType(services.get(), 17, false, db);
    OdDgTextRecord before;
    ASSERT_TRUE(before.read(*fresh));
    // Low byte first, as in the record: 200 becomes C8 00.
    const OdUInt8 b[2] = {static_cast<OdUInt8>(c.value), static_cast<OdUInt8>(c.value >> 8)};
    ASSERT_TRUE(fresh->patchRecord(c.at, b, 2));
    OdDgTextRecord bad;
    EXPECT_EQ(c.reads, bad.read(*fresh));
    if (c.reads)
    {
      EXPECT_EQ(0u, bad.getEnterDataFieldCount());
      EXPECT_EQ(before.getText(), bad.getText());
    }
    else
      EXPECT_TRUE(bad.getText().isEmpty());
  }
}
