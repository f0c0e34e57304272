// Notes, label lines and centre marks of small DGN drawings made here: the
// multileader styles notes share, the attachment and line rules of their
// texts, the landing a note's last leg becomes, whole notes as
// multileaders and centre marks as one block reference.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CellsFixtures.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbMLeaderStyle.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimensionValues.h"
#include "dimensions/DgnNoteDimensionImport.h"
#include "importer/DgnImportRegistry.h"
#include "registry/DgnCreatedObjects.h"
#include "cells/DgCellHeaderElements.h"
#include "dimensions/DgDimensionStyleLinkages.h"
#include "linkages/DgDependencyKinds.h"
#include "linkages/DgLinkageKinds.h"
#include "text/DgTextElements.h"
#include "text/DgnTextImport.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Each test builds its elements in `model`, hands them to a converter with `space` as the target
// block, then reads the result back out of `space` or from the style dictionary of `drawing`.
// Styles stay in `drawing` for the length of a test, so the calls within one test build on each
// other and their order decides the numbers in the style names.
class NoteDimensions : public cellstest::CellFixture
{
protected:
  // A dimension of `kind` in the model through `points`, text size 1;
  // each point holds `pointText` as its own text when one is given.
  template <class Kind>
  OdSmartPtr<OdDgDimension> dimension(const std::vector<OdGePoint3d>& points, const OdString& pointText = OdString())
  {
    OdSmartPtr<OdDgDimension> dim = Kind::createObject();
    // The record is edited as a local value and takes effect through setDimensionRecord, so the
    // text size is in place before the points are appended.
    EDimension r = dim->dimensionRecord();
    EDimensionFixedPart& f = r.fixedPartForChange();
    f.textHeight = 1.0;
    f.textWidth = 1.0;
    EXPECT_EQ(dim->setDimensionRecord(r), eOk);
    for (const OdGePoint3d& p : points)
    {
      OdDgDimPoint point;
      point.setPoint(p);
      // An empty text leaves the flag of the point unset. The tests of leader-only notes rely on
      // this to get a note that draws no text.
      if (!pointText.isEmpty())
      {
        point.setPrimaryTextFlag(true);
        point.setPrimaryText(pointText);
      }
      dim->appendPoint(point);
    }
    // The element joins the model complete with its record and points. Callers still set modes and
    // append linkages on the returned pointer, which must happen before they convert it.
    model->addElement(dim.get());
    return dim;
  }

  std::vector<OdDbEntityPtr> entitiesOf(OdDbBlockTableRecord* block)
  {
    // Keeps the iterator's order, which the tests use to tell entities apart: the first leader
    // belongs to the note converted first, and the last entry is the newest entity.
    std::vector<OdDbEntityPtr> out;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      out.push_back(it->entity());
    return out;
  }

  OdString styleName(const OdDbObjectId& id)
  {
    // A null id, or one of another class, ends as a null style and gives the empty string. The
    // tables below therefore write L"" where they expect no style to be returned.
    OdDbMLeaderStylePtr style = OdDbMLeaderStyle::cast(id.openObject().get());
    return style.isNull() ? OdString() : style->getName();
  }

  void addStyle(const OdString& name, OdDbMLeaderStyle::ContentType type, double dogleg)
  {
    // The argument true makes the style dictionary when the drawing has none, and the dictionary
    // is opened for writing because setAt adds an entry to it.
    OdDbDictionaryPtr styles = drawing->getMLeaderStyleDictionaryId(true).safeOpenObject(OdDb::kForWrite);
    OdDbMLeaderStylePtr style = OdDbMLeaderStyle::createObject();
    style->setDatabaseDefaults(drawing);
    style->setContentType(type);
    style->setDoglegLength(dogleg);
    styles->setAt(name, style);
  }
};
} // namespace

TEST_F(NoteDimensions, NotesShareStylesByLandingAndHeight)
{
  // The first call in a fresh drawing makes number 0. The numbers passed are the landing length
  // 2.0, the text height 1.5 and the landing gap 0.25, as the three checks on the made style show.
  const OdDbObjectId text = getCustomMLeaderStyle(drawing, OdDbMLeaderStyle::kMTextContent, true, 2.0, 1.5, 0.25);
  EXPECT_EQ(styleName(text), OdString(L"CustomMLeaderStyle0"));
  OdDbMLeaderStylePtr made = OdDbMLeaderStyle::cast(text.openObject().get());
  EXPECT_DOUBLE_EQ(made->doglegLength(), 2.0);
  EXPECT_DOUBLE_EQ(made->textHeight(), 1.5);
  EXPECT_DOUBLE_EQ(made->landingGap(), 0.25);
  struct Case
  {
    const char* what;
    OdDbMLeaderStyle::ContentType type;
    bool create;
    double dogleg, height;
    const wchar_t* expected;
  };
  // The rows run in order against one drawing. The row for height 1.75 forbids creation, so it
  // returns nothing and uses up no number, which is why the row for landing 3.0 gets 1 and the
  // first style without content gets 2. Moving a row changes the names expected after it.
  const Case cases[] = {
      {"the same landing and height", OdDbMLeaderStyle::kMTextContent, true, 2.0 + 1e-11, 1.5, L"CustomMLeaderStyle0"},
      {"another height", OdDbMLeaderStyle::kMTextContent, false, 2.0, 1.75, L""},
      {"another landing", OdDbMLeaderStyle::kMTextContent, true, 3.0, 1.5, L"CustomMLeaderStyle1"},
      {"no content", OdDbMLeaderStyle::kNoneContent, true, 0.0, 0.0, L"CustomMLeaderStyle2"},
      {"no content again, any height", OdDbMLeaderStyle::kNoneContent, true, 0.0, 9.0, L"CustomMLeaderStyle2"},
  };
  // The gap passed here is 0.0 while style 0 was made with 0.25, and the first row still expects
  // style 0. The gap therefore has no part in the match; landing and height are compared, the
  // landing with a tolerance that lets 1e-11 pass.
  for (const Case& c : cases)
    EXPECT_EQ(styleName(getCustomMLeaderStyle(drawing, c.type, c.create, c.dogleg, c.height, 0.0)),
              OdString(c.expected))
        << c.what;
}

TEST_F(NoteDimensions, NewStylesNumberOnFromTheLargest)
{
  // Both prepared styles hold block content and a landing of 0, so they cannot serve the request
  // for a style without content below, but their names still count for the numbering.
  addStyle(L"CustomMLeaderStyle7", OdDbMLeaderStyle::kBlockContent, 0.0);
  // A rest that is no number counts as 0.
  addStyle(L"CustomMLeaderStyleX", OdDbMLeaderStyle::kBlockContent, 0.0);
  // The number comes from the names and not from how many styles there are: the largest rest is 7,
  // so the new style is 8, although just two custom names exist at this point.
  EXPECT_EQ(styleName(getCustomMLeaderStyle(drawing, OdDbMLeaderStyle::kNoneContent, true, 0.0, 0.0, 0.0)),
            OdString(L"CustomMLeaderStyle8"));
  // A block style of the landing matches whatever its height.
  EXPECT_EQ(styleName(getCustomMLeaderStyle(drawing, OdDbMLeaderStyle::kBlockContent, false, 0.0, 5.0, 0.0)),
            OdString(L"CustomMLeaderStyle7"));
}

TEST_F(NoteDimensions, AttachmentCodes)
{
  struct Case
  {
    OdUInt32 code;
    OdDbMLeaderStyle::TextAttachmentType multi, single;
  };
  // Codes 1 and 3 lean on the top or bottom line when there are several lines and fall back to the
  // middle for a single one. Codes 0 and 4 give the same result either way, code 7 differs between
  // the two, and 5, 6 and the out-of-range 99 end at the middle instead of failing.
  const Case cases[] = {
      {0, OdDbMLeaderStyle::kAttachmentTopOfTop, OdDbMLeaderStyle::kAttachmentTopOfTop},
      {1, OdDbMLeaderStyle::kAttachmentMiddleOfTop, OdDbMLeaderStyle::kAttachmentMiddle},
      {2, OdDbMLeaderStyle::kAttachmentMiddle, OdDbMLeaderStyle::kAttachmentMiddle},
      {3, OdDbMLeaderStyle::kAttachmentMiddleOfBottom, OdDbMLeaderStyle::kAttachmentMiddle},
      {4, OdDbMLeaderStyle::kAttachmentBottomLine, OdDbMLeaderStyle::kAttachmentBottomLine},
      {5, OdDbMLeaderStyle::kAttachmentMiddle, OdDbMLeaderStyle::kAttachmentMiddle},
      {6, OdDbMLeaderStyle::kAttachmentMiddle, OdDbMLeaderStyle::kAttachmentMiddle},
      {7, OdDbMLeaderStyle::kAttachmentBottomOfBottom, OdDbMLeaderStyle::kAttachmentAllLine},
      {99, OdDbMLeaderStyle::kAttachmentMiddle, OdDbMLeaderStyle::kAttachmentMiddle},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(convertNoteAttachment(c.code, true), c.multi) << c.code;
    EXPECT_EQ(convertNoteAttachment(c.code, false), c.single) << c.code;
  }
}

TEST_F(NoteDimensions, WhatCountsAsSeveralLines)
{
  // In these literals \\P is the paragraph break of multi-line text, in either letter case. The
  // rows with two breaks count as several lines and those with one or none do not, so A\PB is not
  // multi-line although it shows two lines.
  const struct
  {
    const wchar_t* contents;
    bool multi;
  } cases[] = {
      {L"ONE\\PTWO\\P", true}, {L"one\\ptwo\\p", true}, {L"ONE\\P", false},
      {L"A\\PB", false},       {L"ONE", false},         {L"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isMultiLineNoteText(c.contents), c.multi) << OdString(c.contents).c_str();
}

TEST_F(NoteDimensions, LastLegAlongTheLandingBecomesIt)
{
  struct Case
  {
    const char* what;
    std::vector<OdGePoint3d> points;
    OdUInt32 frame;
    std::size_t kept;
    bool found;
    double dogleg;
  };
  // A last leg from (5,5) to (9,5) is 4 long; with frame 0 the gap of 0.5 is added twice, giving
  // 5, while frame 2 takes the bare length 3. When a leg becomes the landing its end point is
  // dropped, so 3 points leave 2. Repeated end points go first: five points shrink to three, and
  // the leg then left, (5,5) to (8,8), is sloped and stays.
  const Case cases[] = {
      {"two points", {{0, 0, 0}, {5, 5, 0}}, 0, 2, false, -1.0},
      {"a horizontal last leg, frame 0", {{0, 0, 0}, {5, 5, 0}, {9, 5, 0}}, 0, 2, true, 4.0 + 2 * 0.5},
      {"a horizontal last leg, frame 2", {{0, 0, 0}, {5, 5, 0}, {2, 5, 0}}, 2, 2, true, 3.0},
      {"a sloped last leg", {{0, 0, 0}, {5, 5, 0}, {9, 6, 0}}, 0, 3, false, -1.0},
      {"repeated last points", {{0, 0, 0}, {5, 5, 0}, {8, 8, 0}, {8, 8, 0}, {8, 8, 0}}, 0, 3, false, -1.0},
      {"repeats down to two", {{0, 0, 0}, {5, 5, 0}, {5, 5, 0}}, 0, 2, false, -1.0},
  };
  for (const Case& c : cases)
  {
    // Both outputs start with the value the function should not leave by accident. `found` starts
    // true to prove that it is cleared when there is no landing, and -1 shows that `dogleg` stays
    // untouched in that case.
    double dogleg = -1.0;
    bool found = true;
    EXPECT_EQ(trimNoteLanding(c.points, 0.5, c.frame, dogleg, found), c.kept) << c.what;
    EXPECT_EQ(found, c.found) << c.what;
    EXPECT_DOUBLE_EQ(dogleg, c.dogleg) << c.what;
  }
}

TEST_F(NoteDimensions, TextBecomesMultiLineText)
{
  OdDbTextPtr text = OdDbText::createObject();
  text->setDatabaseDefaults(drawing);
  text->setTextString(L"LABEL");
  text->setPosition(OdGePoint3d(3, 4, 0));
  text->setHeight(2.5);
  text->setRotation(0.5);
  text->setColorIndex(3);
  // The source text has the drawing's defaults but was not put into a block. The conversion itself
  // appends the new entity to the block passed in, which the owner check below confirms.
  const OdDbObjectId id = convertTextToMText(text, space);
  OdDbMTextPtr mtext = OdDbMText::cast(id.openObject().get());
  ASSERT_FALSE(mtext.isNull());
  EXPECT_EQ(mtext->ownerId(), space->objectId());
  EXPECT_EQ(mtext->contents(), OdString(L"LABEL"));
  EXPECT_EQ(mtext->location(), OdGePoint3d(3, 4, 0));
  EXPECT_DOUBLE_EQ(mtext->textHeight(), 2.5);
  EXPECT_NEAR(mtext->rotation(), 0.5, 1e-12);
  // With the bottom left attachment the insertion point (3, 4) remains the lower left corner of
  // the label, so the text does not shift when its class changes.
  EXPECT_EQ(mtext->attachment(), OdDbMText::kBottomLeft);
  EXPECT_EQ(mtext->colorIndex(), 3);
}

TEST_F(NoteDimensions, NoteWithoutTextIsALeaderOnly)
{
  // The last leg from (5,5) to (9,5) is horizontal and would become the landing of a note with
  // text. Here it has to survive as an ordinary leg, which the three vertices and the dogleg of 0
  // show.
  OdSmartPtr<OdDgDimension> note = dimension<OdDgDimNote>({{0, 0, 0}, {5, 5, 0}, {9, 5, 0}});
  noteDimensionImporter()->convertElement(note.get(), space);
  OdSmartPtr<OdDgDimension> second = dimension<OdDgDimNote>({{20, 0, 0}, {25, 5, 0}});
  noteDimensionImporter()->convertElement(second.get(), space);
  std::vector<OdDbMLeaderPtr> leaders;
  for (const OdDbEntityPtr& e : entitiesOf(space))
    if (OdDbMLeader* leader = OdDbMLeader::cast(e.get()).get())
      leaders.push_back(leader);
  // The count is asserted before indexing. The leaders stand in the order of conversion, so index
  // 0 is the note with three points.
  ASSERT_EQ(leaders.size(), 2u);
  EXPECT_EQ(leaders[0]->contentType(), OdDbMLeaderStyle::kNoneContent);
  // The leader runs through every point; without text nothing is a landing.
  ASSERT_EQ(leaders[0]->numLeaderLines(), 1);
  ASSERT_EQ(leaders[0]->numVertices(0), 3);
  EXPECT_EQ(leaders[0]->firstVertex(0), OdGePoint3d(0, 0, 0));
  EXPECT_EQ(leaders[0]->lastVertex(0), OdGePoint3d(9, 5, 0));
  EXPECT_DOUBLE_EQ(leaders[0]->doglegLength(0), 0.0);
  // The drawing held no custom style before, hence number 0. The second note asks for the same
  // content type and landing and must find this style instead of adding number 1.
  EXPECT_EQ(styleName(leaders[0]->MLeaderStyle()), OdString(L"CustomMLeaderStyle0"));
  EXPECT_EQ(leaders[1]->MLeaderStyle(), leaders[0]->MLeaderStyle()) << "a second leader-only note shares the style";
}

TEST_F(NoteDimensions, NoteWithFewerThanTwoPointsBringsNothing)
{
  // One point makes no leader line. The conversion has to return quietly, without an exception and
  // without an empty multileader in the block.
  OdSmartPtr<OdDgDimension> note = dimension<OdDgDimNote>({{0, 0, 0}});
  noteDimensionImporter()->convertElement(note.get(), space);
  EXPECT_TRUE(entitiesOf(space).empty());
}

TEST_F(NoteDimensions, CentreMarkIsOneReferenceAtItsPoint)
{
  // Point 0 is the centre at (10, 20). The other two points lie 2 units from it along X and Y.
  OdSmartPtr<OdDgDimension> mark = dimension<OdDgDimCenter>({{10, 20, 0}, {12, 20, 0}, {10, 22, 0}});
  // Turned a quarter about Z (a 2D rotation matrix).
  OdGeMatrix3d turn = OdGeMatrix3d::rotation(3.14159265358979323846 / 2, OdGeVector3d::kZAxis);
  mark->setRotationMatrix(turn);
  centerMarkDimensionImporter()->convertElement(mark.get(), space);
  const std::vector<OdDbEntityPtr> entities = entitiesOf(space);
  ASSERT_EQ(entities.size(), 1u);
  OdDbBlockReferencePtr reference = OdDbBlockReference::cast(entities[0].get());
  ASSERT_FALSE(reference.isNull());
  EXPECT_TRUE(reference->position().isEqualTo(OdGePoint3d(10, 20, 0)));
  OdDbBlockTableRecordPtr block = reference->blockTableRecord().openObject();
  ASSERT_FALSE(block.isNull());
  // Names beginning with *D are those of anonymous dimension blocks, so the mark is kept like the
  // picture of a dimension and adds no named block for the user.
  EXPECT_TRUE(block->getName().left(2) == L"*D");
  EXPECT_FALSE(entitiesOf(block).empty());
  // What the reference draws lies where the mark is drawn: around point 0.
  OdRxObjectPtrArray pieces;
  // Exploding applies the reference's placement to the block's content, so the pieces lie in
  // drawing coordinates. Content already drawn around (10, 20) and then inserted at (10, 20) would
  // land around (20, 40), and the middle computed below would show it.
  ASSERT_EQ(reference->explode(pieces), eOk);
  OdGeExtents3d drawn;
  for (const OdRxObjectPtr& piece : pieces)
  {
    OdGeExtents3d e;
    // Pieces that cannot report extents are passed over. If none could, `drawn` would stay
    // invalid, which is why it is checked before its corners are used.
    if (static_cast<OdDbEntity*>(piece.get())->getGeomExtents(e) == eOk)
      drawn.addExt(e);
  }
  ASSERT_TRUE(drawn.isValidExtents());
  const OdGePoint3d middle = drawn.minPoint() + (drawn.maxPoint() - drawn.minPoint()) / 2.0;
  EXPECT_NEAR(middle.x, 10.0, 1e-6);
  EXPECT_NEAR(middle.y, 20.0, 1e-6);
}

namespace
{
// The label line's single text, when it brought one.
OdDbMTextPtr labelOf(const std::vector<OdDbEntityPtr>& entities)
{
  // Returns the first multi-line text in block order, so a caller that converts several labels has
  // to clear the block in between. The result is null when no such text is found.
  for (const OdDbEntityPtr& e : entities)
    if (OdDbMText* text = OdDbMText::cast(e.get()).get())
      return text;
  return OdDbMTextPtr();
}

// The blocks of the drawing that are not erased.
int liveBlocks(OdDbDatabase* drawing)
{
  int count = 0;
  // The table iterator skips erased records by default, so an erased scratch block no longer
  // counts. A new drawing already has blocks of its own; callers compare the count before and
  // after a conversion and not with a fixed number.
  OdDbSymbolTablePtr blocks = drawing->getBlockTableId().openObject();
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step())
    ++count;
  return count;
}
} // namespace

TEST_F(NoteDimensions, LabelLineJoinsItsTextsOnTheLine)
{
  struct Case
  {
    const char* what;
    OdUInt32 mode;
    const wchar_t* separator;
  };
  const Case cases[] = {{"mode 0", 0, L"\\P"}, {"mode 1", 1, L"\\P"}, {"mode 6", 6, L"  "}, {"mode 7", 7, L"  "}};
  for (const Case& c : cases)
  {
    // All rows write into the same block. The entities of the previous row are erased first, or
    // labelOf would return the old text and the row would check the wrong label. They were opened
    // for reading, so each is opened again for writing through its id.
    for (const OdDbEntityPtr& e : entitiesOf(space))
    {
      OdDbEntityPtr w = e->objectId().openObject(OdDb::kForWrite);
      w->erase();
    }
    OdSmartPtr<OdDgDimension> label = dimension<OdDgDimLabelLine>({{0, 0, 0}, {10, 0, 0}});
    // The mode belongs to the label line tool class and not to the base class the fixture returns,
    // hence the cast. It must be set before the conversion, which chooses the separator by it.
    dynamic_cast<OdDgDimToolLabelLine*>(label.get())->setLabelLineMode(c.mode);
    const int blocksBefore = liveBlocks(drawing);
    labelLineDimensionImporter()->convertElement(label.get(), space);
    EXPECT_EQ(liveBlocks(drawing), blocksBefore) << c.what << ": the scratch block goes";
    OdDbMTextPtr text = labelOf(entitiesOf(space));
    ASSERT_FALSE(text.isNull()) << c.what;
    EXPECT_EQ(text->attachment(), OdDbMText::kMiddleCenter) << c.what;
    EXPECT_EQ(text->lineSpacingStyle(), OdDbMText::kExactly) << c.what;
    const OdString contents = text->contents();
    // find returns -1 when the separator is missing. Modes 0 and 1 stack the texts with a
    // paragraph break, modes 6 and 7 put them side by side with two spaces between.
    EXPECT_GE(contents.find(c.separator), 0) << c.what << ": " << contents.c_str();
    // The labelled line runs along y = 0, so a text centred on it has y = 0 too. The position is
    // checked for modes 0 and 1 and left open for 6 and 7.
    if (c.mode <= 1)
      EXPECT_NEAR(text->location().y, 0.0, 1e-9) << c.what << ": on the labelled line";
  }
}

TEST_F(NoteDimensions, RefusedLabelLineLeavesNoBlockBehind)
{
  OdSmartPtr<OdDgDimension> label = dimension<OdDgDimLabelLine>({{0, 0, 0}, {10, 0, 0}});
  OdDgDimGeometrySettings geometry;
  // The settings are read from the label first, so writing them back changes the lift alone.
  label->getDimGeometry(geometry);
  // A lift of five text heights: a spacing factor of 6, more than texts
  // take.
  geometry.setTextLift(5.0);
  label->setDimGeometry(geometry);
  const int blocksBefore = liveBlocks(drawing);
  // The error reaches the caller, yet the conversion must take back what it had begun: neither a
  // text in `space` nor a scratch block in the table may remain.
  EXPECT_THROW(labelLineDimensionImporter()->convertElement(label.get(), space), OdError);
  EXPECT_TRUE(entitiesOf(space).empty());
  EXPECT_EQ(liveBlocks(drawing), blocksBefore);
}

TEST_F(NoteDimensions, TextNodeImporterComesBackAfterANote)
{
  for (bool explode : {false, true})
  {
    SCOPED_TRACE(explode ? "ExplodeTextNodes on" : "ExplodeTextNodes off");
    OdRxVariantPtr value = OdRxVariant::createObject(OdVariant(explode));
    importer.properties()->putAt(OdString("ExplodeTextNodes"), value.get());
    // The importer of text nodes is attached to the class and not to one element, so a change made
    // during a note would affect text nodes imported after it. The property and the attached
    // importer are set to agree before the note is converted.
    attachTextNodeImportPEs(explode);
    OdSmartPtr<OdDgDimension> note = dimension<OdDgDimNote>({{0, 0, 0}, {5, 5, 0}});
    EXPECT_TRUE(importNoteText(note.get(), space).isNull());
    noteDimensionImporter()->convertElement(note.get(), space);
    // Compares object identity: the importer attached after the note has to be the very one that
    // belongs to the current setting, in both directions.
    OdRxObjectPtr attached(OdDgTextNode2d::desc()->getX(OdDgnImportPE::desc()));
    EXPECT_EQ(attached.get(), explode ? textNode2dExplodeImporter() : textNode2dImporter());
  }
}


TEST_F(NoteDimensions, NoteCellIsACellWithTheNoteLinkage)
{
  // Two cells: one with the note linkage, one without; and a line.
  auto addCell = [&](bool noteLinkage) {
    // The cell goes into the model before anything refers to it, because the dependency linkages
    // below name elements by the handle of their element id.
    OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
    model->addElement(cell.get());
    if (noteLinkage)
      EXPECT_EQ(odDgAppendLinkage(*cell, *OdDgNoteLinkageImpl::createObject()), eOk);
    return cell;
  };
  OdSmartPtr<OdDgCellHeader2d> noteCell = addCell(true);
  OdSmartPtr<OdDgCellHeader2d> plainCell = addCell(false);
  OdSmartPtr<OdDgLine2d> other = line(OdGePoint2d(0, 0), OdGePoint2d(1, 1));
  model->addElement(other.get());
  struct Case
  {
    const char* what;
    std::vector<OdDgElement*> named;
    bool found;
  };
  // A line is no cell and so no candidate, which leaves the earlier note cell in place. The plain
  // cell does replace it and is then turned down for lack of the note linkage, so the last row
  // finds nothing. The linkage is thus judged on the last cell named, not used to search for a
  // fitting one.
  const Case cases[] = {
      {"no dependency", {}, false},
      {"the note cell", {noteCell.get()}, true},
      {"a cell without the note linkage", {plainCell.get()}, false},
      {"a line", {other.get()}, false},
      // A later linkage takes the place of an earlier candidate.
      {"the note cell, then a line", {noteCell.get(), other.get()}, true},
      {"the note cell, then the plain cell", {noteCell.get(), plainCell.get()}, false},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgDimension> note = dimension<OdDgDimNote>({{0, 0, 0}, {5, 5, 0}});
    // Appends one linkage per named element, in the order of the row; the last two rows depend on
    // that order.
    for (OdDgElement* named : c.named)
    {
      OdSmartPtr<OdDgDepLinkageElementIdImpl> dependency = OdDgDepLinkageElementIdImpl::createObject();
      dependency->append(OdUInt64(named->elementId().getHandle()));
      EXPECT_EQ(odDgAppendLinkage(*note, *dependency), eOk) << c.what;
    }
    const OdDgElementId found = findNoteCell(note.get());
    EXPECT_EQ(found.isNull(), !c.found) << c.what;
    if (c.found)
      EXPECT_EQ(found, noteCell->elementId()) << c.what;
  }
}

TEST_F(NoteDimensions, NoteTakesItsCellTextAndTheCellIsNotImportedAgain)
{
  // The note itself has no point text here. Its text sits in a text node inside a cell, and the
  // note reaches that cell through a dependency linkage holding the cell's handle.
  OdSmartPtr<OdDgTextNode2d> node = OdDgTextNode2d::createObject();
  node->setDatabaseDefaults(dgn.get(), false);
  for (const wchar_t* s : {L"FIRST", L"SECOND"})
  {
    OdSmartPtr<OdDgText2d> t = OdDgText2d::createObject();
    t->setDatabaseDefaults(dgn.get(), false);
    ASSERT_EQ(t->setText(s), eOk);
    ASSERT_EQ(t->setCharacterHeight(2.0), eOk);
    ASSERT_EQ(t->setCharacterWidth(2.0), eOk);
    node->add(t.get());
  }
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  cell->add(node.get());
  model->addElement(cell.get());
  ASSERT_EQ(odDgAppendLinkage(*cell, *OdDgNoteLinkageImpl::createObject()), eOk);
  OdSmartPtr<OdDgDimension> note = dimension<OdDgDimNote>({{0, 0, 0}, {5, 5, 0}, {9, 5, 0}});
  OdSmartPtr<OdDgDepLinkageElementIdImpl> dependency = OdDgDepLinkageElementIdImpl::createObject();
  // The cell must already be in the model and carry the note linkage at conversion time;
  // findNoteCell passes over a cell without it.
  dependency->append(OdUInt64(cell->elementId().getHandle()));
  ASSERT_EQ(odDgAppendLinkage(*note, *dependency), eOk);

  noteDimensionImporter()->convertElement(note.get(), space);
  const std::vector<OdDbEntityPtr> entities = entitiesOf(space);
  ASSERT_EQ(entities.size(), 1u) << "the text stays inside the multileader";
  OdDbMLeaderPtr leader = OdDbMLeader::cast(entities[0].get());
  ASSERT_FALSE(leader.isNull());
  EXPECT_EQ(leader->contentType(), OdDbMLeaderStyle::kMTextContent);
  const OdString contents = leader->textContents();
  EXPECT_GE(contents.find(L"FIRST"), 0) << contents.c_str();
  EXPECT_GE(contents.find(L"SECOND"), 0) << contents.c_str();
  EXPECT_TRUE(isConsumedElement(cell->elementId())) << "the cell import skips the note's cell";
  // Met later in the model, the cell brings nothing.
  OdRxObjectPtr protocol(cell->queryX(OdDgnImportPE::desc()), kOdRxAttach);
  static_cast<OdDgnImportPE*>(protocol.get())->runImport(cell.get(), space);
  EXPECT_EQ(entitiesOf(space).size(), 1u);
}

TEST_F(NoteDimensions, NoteWithItsOwnTextTakesIt)
{
  OdSmartPtr<OdDgDimension> note =
      dimension<OdDgDimNote>({OdGePoint3d(0, 0, 0), OdGePoint3d(5, 5, 0)}, OdString(L"OWN TEXT"));
  // Checks the premise before the import: if the note drew no text of its own, a missing text in
  // the multileader would say nothing about the converter.
  OdDgObjectArray pieces;
  note->subExplode(pieces);
  bool hasText = false;
  for (const OdRxObjectPtr& piece : pieces)
    hasText = hasText || OdDgText2d::cast(piece.get()) || OdDgText3d::cast(piece.get()) ||
              OdDgTextNode2d::cast(piece.get()) || OdDgTextNode3d::cast(piece.get());
  ASSERT_TRUE(hasText) << "the note draws its point text";
  noteDimensionImporter()->convertElement(note.get(), space);
  const std::vector<OdDbEntityPtr> entities = entitiesOf(space);
  // One entity means the point text went into the multileader and no loose text was left beside
  // it.
  ASSERT_EQ(entities.size(), 1u);
  OdDbMLeaderPtr leader = OdDbMLeader::cast(entities[0].get());
  ASSERT_FALSE(leader.isNull());
  EXPECT_EQ(leader->contentType(), OdDbMLeaderStyle::kMTextContent);
  EXPECT_GE(leader->textContents().find(L"OWN TEXT"), 0) << leader->textContents().c_str();
}

// A note on a curved leader has no dogleg: it comes complete as one
// multileader on a spline leader (its layout brought up to date once more).
TEST_F(NoteDimensions, ACurvedNoteIsASplineLeaderWithoutDogleg)
{
  OdSmartPtr<OdDgDimension> note = dimension<OdDgDimNote>(
      {OdGePoint3d(0, 0, 0), OdGePoint3d(3, 4, 0), OdGePoint3d(6, 5, 0)}, OdString(L"CURVED"));
  OdDgDimToolNote* tool = dynamic_cast<OdDgDimToolNote*>(note.get());
  ASSERT_NE(tool, nullptr);
  // The flag is set on the note tool class before the conversion and read back, so a straight
  // leader in the result points to the import and not to the setup.
  tool->setNoteCurvedLeaderFlag(true);
  ASSERT_TRUE(tool->getNoteCurvedLeaderFlag());
  noteDimensionImporter()->convertElement(note.get(), space);
  const std::vector<OdDbEntityPtr> entities = entitiesOf(space);
  ASSERT_EQ(entities.size(), 1u);
  OdDbMLeaderPtr leader = OdDbMLeader::cast(entities[0].get());
  ASSERT_FALSE(leader.isNull());
  EXPECT_EQ(leader->leaderLineType(), OdDbMLeaderStyle::kSplineLeader);
  EXPECT_EQ(leader->contentType(), OdDbMLeaderStyle::kMTextContent);
  EXPECT_GE(leader->textContents().find(L"CURVED"), 0) << leader->textContents().c_str();
}

TEST_F(NoteDimensions, ACentredCodeHangsOnTheLastLineOnlyWhereTheNotePlacesItsTextAbove)
{
  // A note's own text (no cell) with both attachment codes 2: a note that
  // draws its text above (placement 1) hangs it on its last line; one
  // centred (0) or of an extended placement (2, 3) keeps it centred.
  struct Case
  {
    OdUInt32 placement;
    OdDbMLeaderStyle::TextAttachmentType expected;
  } cases[] = {{1, OdDbMLeaderStyle::kAttachmentAllLine},
               {0, OdDbMLeaderStyle::kAttachmentMiddle},
               {2, OdDbMLeaderStyle::kAttachmentMiddle},
               {3, OdDbMLeaderStyle::kAttachmentMiddle}};
  double x = 0.0;
  for (const Case& c : cases)
  {
    // The note is built by hand because its placement has to go into the dimension record, which
    // the fixture's helper does not offer.
    OdSmartPtr<OdDgDimension> note = OdDgDimNote::createObject();
    EDimension r = note->dimensionRecord();
    r.fixedPartForChange().textHeight = 1.0;
    r.fixedPartForChange().textWidth = 1.0;
    r.setExtendedMode(c.placement);
    ASSERT_EQ(note->setDimensionRecord(r), eOk);
    ASSERT_EQ(note->getExtendedMode(), c.placement);
    OdDgDimToolNote* tool = dynamic_cast<OdDgDimToolNote*>(note.get());
    ASSERT_NE(tool, nullptr);
    // Code 2 alone converts to the middle attachment for one line and for several. The last-line
    // attachment expected for placement 1 therefore comes from a further rule that looks at the
    // placement.
    tool->setNoteFirstAttachment(2);
    tool->setNoteSecondAttachment(2);
    for (const OdGePoint3d& p : {OdGePoint3d(x, 0, 0), OdGePoint3d(x + 5, 5, 0)})
    {
      OdDgDimPoint point;
      point.setPoint(p);
      point.setPrimaryTextFlag(true);
      point.setPrimaryText(L"ONE LINE");
      note->appendPoint(point);
    }
    x += 20.0;
    model->addElement(note.get());
    // Entities of the earlier rows stay in the block, so the row checks for a growth of one and
    // takes the last entity as its own leader. The step of 20 in x keeps the notes, each 5 wide,
    // apart.
    const std::size_t before = entitiesOf(space).size();
    noteDimensionImporter()->convertElement(note.get(), space);
    const std::vector<OdDbEntityPtr> entities = entitiesOf(space);
    ASSERT_EQ(entities.size(), before + 1) << c.placement;
    OdDbMLeaderPtr leader = OdDbMLeader::cast(entities.back().get());
    ASSERT_FALSE(leader.isNull());
    ASSERT_EQ(leader->contentType(), OdDbMLeaderStyle::kMTextContent) << c.placement;
    // Both sides are compared because a multileader keeps one attachment for leaders from the left
    // and another for those from the right.
    EXPECT_EQ(leader->textAttachmentType(OdDbMLeaderStyle::kLeftLeader), c.expected) << c.placement;
    EXPECT_EQ(leader->textAttachmentType(OdDbMLeaderStyle::kRightLeader), c.expected) << c.placement;
  }
}
