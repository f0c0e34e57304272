// DGN tags into the drawing: free tags become texts of their values, tags
// of shared cell references and cells become attributes of the block
// references (with attribute definitions in the blocks they come from), and
// a tag met before its cell waits for it in the model walk.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "OdDbEntities.h"
#include "SharedCellsFixtures.h"
#include "cells/DgCellHeaderElements.h"
#include "model/DgnModelImport.h"
#include "registry/DgnCreatedObjects.h"
#include "tags/DgTagDefinitions.h"
#include "tags/DgTagElements.h"
#include "tags/DgnTagImport.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"
#include "text/DgnTextImport.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Builds small DGN models in memory, sends tags through the importer and checks which texts,
// attributes and attribute definitions reach the drawing. The fixture supplies one tag set with
// four definitions, and its helpers put tags and cells into the model and read the results back. A
// tag without a host goes to a text, a tag associated with a cell or shared cell reference to an
// attribute, and a tag inside a shared cell definition to an attribute definition. An attribute
// needs its block reference, so tests that expect one import the host first or leave the order to
// importModel.
const double kDegree = M_PI / 180.0;

class TagImport : public sharedcellstest::SharedCellFixture
{
protected:
  // The base fixture runs first because it provides the database used here. A tag names its
  // definition by the set's element id plus an entry id, so the set joins the database's table and
  // the entry ids are kept for the tests.
  void SetUp() override
  {
    SharedCellFixture::SetUp();
    set = OdDgTagDefinitionSet::createObject();
    set->setName(L"room");
    dgn->getTagDefinitionSetTable(kDgOpenForWrite)->add(set.get());
    nameEntry = set->addDefinition(kDgTagString, L"name")->getEntryId();
    numberEntry = set->addDefinition(kDgTagInt32, L"number")->getEntryId();
    OdDgTagDefinitionPtr area = set->addDefinition(kDgTagDouble, L"area");
    area->setPrompt(L"Floor area");
    areaEntry = area->getEntryId();
    codeEntry = set->addDefinition(kDgTagShort, L"code")->getEntryId();
  }

  // The element in the model's list of graphics, which the model walk
  // goes through.
  template <class T> OdSmartPtr<T> place(const OdSmartPtr<T>& element)
  {
    // Returns the element it was given, so a test can create and place it in one expression. The
    // helpers place an element before they use its element id, for instance as the host of a tag.
    OdDgModelPtr m = OdDgModel::cast(model.openObject().get());
    m->addElement(element.get());
    return element;
  }

  // A tag of the definition, not yet anywhere: 2 high, 1 wide at (10, 20).
  OdDgTagElementPtr newTag()
  {
    // The tag has no definition, value or host yet. Tests add it to a model or a cell first and
    // set those afterwards. With these sizes the width factor of a text comes out as 1 / 2 = 0.5.
    OdDgTagElementPtr tag = OdDgTagElement::createObject();
    tag->setOrigin(OdGePoint3d(10, 20, 0));
    tag->setHeight(2.0);
    tag->setWidth(1.0);
    return tag;
  }
  // The tag in the model, of the definition, with the string value,
  // belonging to `host` when given.
  OdDgTagElementPtr modelTag(OdUInt16 entry, const OdString& value, const OdDgElement* host = nullptr)
  {
    // The value is used for the string definition alone. For the other entries the argument is
    // ignored, and the test sets a number on the returned tag.
    OdDgTagElementPtr tag = place(newTag());
    tag->setTagDefinition(set->elementId(), entry);
    if (entry == nameEntry)
      tag->setStringValue(value);
    // The association is stored as an element id, so the host must already be in the model,
    // directly or inside another cell.
    if (host)
      tag->setAssociation(host->elementId());
    return tag;
  }

  // A 2D cell in the model at `origin` holding one line.
  OdSmartPtr<OdDgCellHeader2d> cell(const OdString& name, const OdGePoint3d& origin)
  {
    // The line is given in model coordinates, starting at the cell's origin, and not relative to
    // it. A test can therefore compare model positions before and after the import.
    OdSmartPtr<OdDgCellHeader2d> c = place(OdSmartPtr<OdDgCellHeader2d>(OdDgCellHeader2d::createObject()));
    c->setName(name);
    c->setOrigin(origin);
    OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
    l->setStartPoint(OdGePoint2d(origin.x, origin.y));
    l->setEndPoint(OdGePoint2d(origin.x + 5, origin.y + 5));
    c->add(l.get());
    return c;
  }

  // Through the importer the element's class carries.
  void import(OdDgElement* element)
  {
    // queryX hands over a counted reference, and kOdRxAttach takes it without counting it again.
    OdRxObjectPtr protocol(element->queryX(OdDgnImportPE::desc()), kOdRxAttach);
    ASSERT_FALSE(protocol.isNull());
    static_cast<OdDgnImportPE*>(protocol.get())->runImport(element, owner.get());
  }

  // Calls the tag importer directly, so an OdError from the conversion reaches the test. The
  // import helper goes through runImport, which catches and counts it instead.
  void convert(OdDgElement* tag, OdDbBlockTableRecord* into = nullptr)
  {
    tagImporter()->convertElement(tag, into ? into : owner.get());
  }

  // Keeps the order of the input, which lets tests pick results by index. Objects of derived
  // classes pass the cast too.
  template <class T> static std::vector<OdSmartPtr<T>> of(const std::vector<OdDbEntityPtr>& all)
  {
    std::vector<OdSmartPtr<T>> out;
    for (const OdDbEntityPtr& e : all)
      if (T* typed = T::cast(e.get()))
        out.push_back(OdSmartPtr<T>(typed));
    return out;
  }
  // Plain texts only: attributes and their definitions derive from texts.
  std::vector<OdDbTextPtr> plainTexts() const
  {
    std::vector<OdDbTextPtr> out;
    for (const OdDbTextPtr& t : entitiesOf<OdDbText>())
      if (t->isA() == OdDbText::desc())
        out.push_back(t);
    return out;
  }
  // Attributes belong to their block reference and are not entities of the block that holds it, so
  // they have to be fetched through the reference's own ids.
  static std::vector<OdDbAttributePtr> attributesOf(const OdDbBlockReference* ref)
  {
    std::vector<OdDbAttributePtr> out;
    const OdDbObjectIdArray ids = ref->attributeIds();
    for (unsigned i = 0; i < ids.size(); ++i)
      out.push_back(OdDbAttribute::cast(ids[i].openObject().get()));
    return out;
  }
  // Tests of plain cells reach the block this way, through the reference, where those of shared
  // cells look it up by the cell's name.
  OdDbBlockTableRecordPtr blockOfReference(const OdDbBlockReference* ref) const
  {
    return OdDbBlockTableRecord::cast(ref->blockTableRecord().openObject(OdDb::kForWrite).get());
  }

  OdDgTagDefinitionSetPtr set;
  // Numbers within the set, meaningful only together with its element id. They are zero until
  // SetUp has added the definitions.
  OdUInt16 nameEntry = 0, numberEntry = 0, areaEntry = 0, codeEntry = 0;
};

// Reads values from tags that are in no model and have no definition: the value type set on the
// tag is enough to choose the format.
TEST_F(TagImport, ValuesReadAsTextByType)
{
  struct Case
  {
    OdUInt16 type;
    std::function<void(OdDgTagElement*)> set;
    const wchar_t* text;
  };
  // Doubles are written with six decimals, so 2.5 gives "2.500000". Binary data has no text form
  // and gives an empty string.
  const Case cases[] = {
      {kDgTagString, [](OdDgTagElement* t) { t->setStringValue(L"Room 12"); }, L"Room 12"},
      {kDgTagInt32, [](OdDgTagElement* t) { t->setLongValue(-7); }, L"-7"},
      {kDgTagDouble, [](OdDgTagElement* t) { t->setDoubleValue(2.5); }, L"2.500000"},
      // The stored word is signed: all bits set is minus one.
      {kDgTagShort, [](OdDgTagElement* t) { t->setShortValue(OdInt16(0xFFFF)); }, L"-1"},
      {kDgTagBinary, [](OdDgTagElement* t) { t->setBinaryData({1, 2}); }, L""},
  };
  for (const Case& c : cases)
  {
    OdDgTagElementPtr tag = newTag();
    // The type is set before the value, as the table's setters write the value alone.
    tag->setValueType(c.type);
    c.set(tag.get());
    EXPECT_EQ(getTagValueString(tag.get()), OdString(c.text)) << c.type;
  }
}

TEST_F(TagImport, FreeTagsBecomeTextsOfTheirValues)
{
  // The empty string is a filler here: for this entry modelTag sets no value, and the number
  // follows on the next line.
  OdDgTagElementPtr number = modelTag(numberEntry, OdString());
  number->setLongValue(-7);
  OdDgTagElementPtr area = modelTag(areaEntry, OdString());
  area->setDoubleValue(2.5);
  convert(number.get());
  convert(area.get());
  const std::vector<OdDbTextPtr> texts = plainTexts();
  // The texts come in the order of conversion, so index 0 is the number and index 1 the area.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->textString(), OdString(L"-7"));
  EXPECT_EQ(texts[1]->textString(), OdString(L"2.500000"));
  EXPECT_DOUBLE_EQ(texts[0]->height(), 2.0);
  // Width over height: 1.0 / 2.0.
  EXPECT_DOUBLE_EQ(texts[0]->widthFactor(), 0.5);
  // Justification 0 is left top: the origin is the alignment point.
  EXPECT_EQ(texts[0]->verticalMode(), OdDb::kTextTop);
  EXPECT_EQ(texts[0]->alignmentPoint(), OdGePoint3d(10, 20, 0));
  // The tag itself is no element of the drawing.
  EXPECT_TRUE(recordedFor(number.get()).isNull());
}

TEST_F(TagImport, HiddenEmptyAndBinaryFreeTagsBringNothing)
{
  // This tag has both a definition and a value, so the hidden flag alone keeps it out of the
  // drawing.
  OdDgTagElementPtr hidden = modelTag(nameEntry, L"secret");
  hidden->setHidden(1);
  OdDgTagElementPtr empty = modelTag(nameEntry, OdString());
  // Binary data reads as an empty string, so this tag ends like the empty one above.
  OdDgTagElementPtr binary = place(newTag());
  binary->setBinaryData({1, 2, 3});
  convert(hidden.get());
  convert(empty.get());
  convert(binary.get());
  EXPECT_TRUE(entities().empty());
}

TEST_F(TagImport, ATagInsideACellOfTheModelBringsNothing)
{
  OdSmartPtr<OdDgCellHeader2d> door = cell(L"DOOR", OdGePoint3d(0, 0, 0));
  // The tag is a child of the cell here and not associated with it. The cell itself is not
  // imported, so an empty drawing shows that the tag leaves no text of its own.
  OdDgTagElementPtr tag = newTag();
  door->add(tag.get());
  tag->setTagDefinition(set->elementId(), nameEntry);
  tag->setStringValue(L"inside");
  convert(tag.get());
  EXPECT_TRUE(entities().empty());
}

TEST_F(TagImport, SharedCellTagsBecomeDefinitionsAndAttributes)
{
  OdDgSharedCellDefinitionPtr def = definition(L"DESK");
  // The tag has to be inside the shared cell definition before importDefinitions runs, because
  // that call builds the block from the content it finds.
  OdDgTagElementPtr inDefinition = newTag();
  def->add(inDefinition.get());
  inDefinition->setTagDefinition(set->elementId(), nameEntry);
  inDefinition->setStringValue(L"default");
  importDefinitions();
  const OdDbBlockTableRecordPtr deskBlock = block(L"DESK");
  ASSERT_FALSE(deskBlock.isNull());
  // The definition's tag became the block's attribute definition.
  std::vector<OdDbAttributeDefinitionPtr> attdefs = of<OdDbAttributeDefinition>(contents(deskBlock.get()));
  ASSERT_EQ(attdefs.size(), 1u);
  EXPECT_EQ(attdefs[0]->tag(), OdString(L"name"));
  EXPECT_EQ(attdefs[0]->textString(), OdString(L"default"));
  EXPECT_FALSE(attdefs[0]->isInvisible());
  EXPECT_FALSE(attdefs[0]->isConstant());

  OdSmartPtr<OdDgSharedCellReference> ref = reference(L"DESK", OdGePoint3d(50, 0, 0));
  runReference(ref.get());
  // Two tags of the same definition sit on one reference. Neither replaces the other: the
  // reference gets two attributes, in the order of conversion.
  OdDgTagElementPtr tag = modelTag(nameEntry, L"Room 12", ref.get());
  OdDgTagElementPtr hidden = modelTag(nameEntry, L"Room 13", ref.get());
  hidden->setHidden(1);
  convert(tag.get());
  convert(hidden.get());

  const std::vector<OdDbBlockReferencePtr> refs = entitiesOf<OdDbBlockReference>();
  ASSERT_EQ(refs.size(), 1u);
  const std::vector<OdDbAttributePtr> attributes = attributesOf(refs[0].get());
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes[0]->tag(), OdString(L"name"));
  EXPECT_EQ(attributes[0]->textString(), OdString(L"Room 12"));
  EXPECT_FALSE(attributes[0]->isInvisible());
  // The attribute hangs on the reference itself and not on the space around it.
  EXPECT_EQ(attributes[0]->ownerId(), refs[0]->objectId());
  // A hidden tag still says its value, but the attribute does not show.
  EXPECT_EQ(attributes[1]->textString(), OdString(L"Room 13"));
  EXPECT_TRUE(attributes[1]->isInvisible());
  // The reference's tags add no second definition to the block, and no text.
  EXPECT_EQ(of<OdDbAttributeDefinition>(contents(deskBlock.get())).size(), 1u);
  EXPECT_TRUE(plainTexts().empty());
}

// Two settings of the tag definition carry over to the attribute definition: not displayed becomes
// invisible, and confirm becomes verifiable.
TEST_F(TagImport, AHiddenDefinitionGivesAnInvisibleAttributeDefinition)
{
  OdDgTagDefinitionPtr hiddenDef = set->getByEntryId(numberEntry);
  hiddenDef->setDisplayed(false);
  hiddenDef->setConfirm(true);
  // Fetches the definition again to make sure the change reached the set and not just the object
  // in hand, since the import reads it from the set.
  ASSERT_FALSE(set->getByEntryId(numberEntry)->isDisplayed());
  OdDgSharedCellDefinitionPtr def = definition(L"LAMP");
  OdDgTagElementPtr tag = newTag();
  def->add(tag.get());
  tag->setTagDefinition(set->elementId(), numberEntry);
  tag->setLongValue(40);
  importDefinitions();
  std::vector<OdDbAttributeDefinitionPtr> attdefs = of<OdDbAttributeDefinition>(contents(block(L"LAMP").get()));
  ASSERT_EQ(attdefs.size(), 1u);
  EXPECT_TRUE(attdefs[0]->isInvisible());
  EXPECT_TRUE(attdefs[0]->isVerifiable());
  EXPECT_FALSE(attdefs[0]->isConstant());
  EXPECT_EQ(attdefs[0]->textString(), OdString(L"40"));
}

// A plain cell has no shared definition to bring an attribute definition along, so converting its
// tag must add one to the cell's block as well as the attribute to the reference.
TEST_F(TagImport, ACellTagGivesADefinitionInTheCellsBlockAndAnAttribute)
{
  OdSmartPtr<OdDgCellHeader2d> door = cell(L"DOOR", OdGePoint3d(100, 50, 0));
  OdDgTagElementPtr tag = modelTag(nameEntry, L"Front", door.get());
  import(door.get());
  // Comes after the cell's import, because the attribute needs the block reference made there.
  convert(tag.get());

  const std::vector<OdDbBlockReferencePtr> refs = entitiesOf<OdDbBlockReference>();
  ASSERT_EQ(refs.size(), 1u);
  const std::vector<OdDbAttributePtr> attributes = attributesOf(refs[0].get());
  ASSERT_EQ(attributes.size(), 1u);
  EXPECT_EQ(attributes[0]->tag(), OdString(L"name"));
  EXPECT_EQ(attributes[0]->textString(), OdString(L"Front"));
  // The reference lies directly in the model's block, so the attribute keeps the tag's model
  // position unchanged.
  EXPECT_EQ(attributes[0]->alignmentPoint(), OdGePoint3d(10, 20, 0));

  const OdDbBlockTableRecordPtr doorBlock = blockOfReference(refs[0].get());
  std::vector<OdDbAttributeDefinitionPtr> attdefs = of<OdDbAttributeDefinition>(contents(doorBlock.get()));
  ASSERT_EQ(attdefs.size(), 1u);
  EXPECT_EQ(attdefs[0]->tag(), OdString(L"name"));
  // The block holds its content in its own frame: placed by the reference
  // the definition is where the tag is.
  OdGePoint3d placed = attdefs[0]->alignmentPoint();
  // Takes the point from the block's frame to the model's. With a reference that only moves by the
  // cell's origin (100, 50), for example, the definition would be stored at (-90, -30) and come
  // back to (10, 20).
  placed.transformBy(refs[0]->blockTransform());
  EXPECT_TRUE(placed.isEqualTo(OdGePoint3d(10, 20, 0), OdGeTol(1e-9))) << placed.x << " " << placed.y;
  EXPECT_TRUE(plainTexts().empty());
}

TEST_F(TagImport, ATagOnACellNestedInAnotherIsPlacedInTheBlocksItSitsIn)
{
  // DOOR at (130, 60) inside ROOM at (100, 50); the tag at (10, 20) of the
  // model names the door.
  OdSmartPtr<OdDgCellHeader2d> room = cell(L"ROOM", OdGePoint3d(100, 50, 0));
  OdSmartPtr<OdDgCellHeader2d> door = OdDgCellHeader2d::createObject();
  door->setName(L"DOOR");
  door->setOrigin(OdGePoint3d(130, 60, 0));
  OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
  l->setStartPoint(OdGePoint2d(130, 60));
  l->setEndPoint(OdGePoint2d(135, 65));
  door->add(l.get());
  // The door goes into the room and not into the model's list, so importing the room brings it in
  // as a nested reference. It also precedes modelTag, which needs the door's element id.
  room->add(door.get());
  OdDgTagElementPtr tag = modelTag(nameEntry, L"Inner", door.get());
  import(room.get());
  convert(tag.get());

  const std::vector<OdDbBlockReferencePtr> refs = entitiesOf<OdDbBlockReference>();
  // Only the room's reference lies at the top. The door's has to be looked for inside the room's
  // block.
  ASSERT_EQ(refs.size(), 1u);
  const OdDbBlockTableRecordPtr roomBlock = blockOfReference(refs[0].get());
  const std::vector<OdDbBlockReferencePtr> inner = of<OdDbBlockReference>(contents(roomBlock.get()));
  ASSERT_EQ(inner.size(), 1u);
  const std::vector<OdDbAttributePtr> attributes = attributesOf(inner[0].get());
  ASSERT_EQ(attributes.size(), 1u);
  // The attribute lies in the room's block with the door: placed by the
  // room it is where the tag is.
  OdGePoint3d placed = attributes[0]->alignmentPoint();
  // One step is enough for the attribute: it shares the room's block with the door's reference, so
  // the door's own transform must not be applied to it.
  placed.transformBy(refs[0]->blockTransform());
  EXPECT_TRUE(placed.isEqualTo(OdGePoint3d(10, 20, 0), OdGeTol(1e-9))) << placed.x << " " << placed.y;
  // The definition lies in the door's block, placed by both references.
  const std::vector<OdDbAttributeDefinitionPtr> attdefs =
      of<OdDbAttributeDefinition>(contents(blockOfReference(inner[0].get()).get()));
  ASSERT_EQ(attdefs.size(), 1u);
  OdGePoint3d defined = attdefs[0]->alignmentPoint();
  // The right-hand matrix acts first: the door's reference takes the point into the room's frame,
  // then the room's takes it into the model.
  defined.transformBy(refs[0]->blockTransform() * inner[0]->blockTransform());
  EXPECT_TRUE(defined.isEqualTo(OdGePoint3d(10, 20, 0), OdGeTol(1e-9))) << defined.x << " " << defined.y;
  EXPECT_TRUE(plainTexts().empty());
}

// The attribute's name and the new attribute definition both come from the tag definition. Without
// it a plain cell's tag is dropped, and no text takes its place.
TEST_F(TagImport, WithoutADefinitionACellTagBringsNothing)
{
  OdSmartPtr<OdDgCellHeader2d> door = cell(L"DOOR", OdGePoint3d(0, 0, 0));
  import(door.get());
  OdDgTagElementPtr tag = modelTag(nameEntry, L"lost", door.get());
  // The tag names an entry its set no longer holds.
  ASSERT_TRUE(set->removeDefinition(set->getByEntryId(nameEntry).get()));
  convert(tag.get());
  const std::vector<OdDbBlockReferencePtr> refs = entitiesOf<OdDbBlockReference>();
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_TRUE(attributesOf(refs[0].get()).empty());
  EXPECT_TRUE(of<OdDbAttributeDefinition>(contents(blockOfReference(refs[0].get()).get())).empty());
  EXPECT_TRUE(plainTexts().empty());
}

// For a shared cell the attribute definition must come from the cell's own definition. DESK is
// imported without a tag, so its block has none, and the tag falls back to a text although its
// reference exists.
TEST_F(TagImport, ATagOnASharedCellWhoseDefinitionLacksItIsAText)
{
  definition(L"DESK");
  importDefinitions();
  OdSmartPtr<OdDgSharedCellReference> ref = reference(L"DESK", OdGePoint3d(50, 0, 0));
  runReference(ref.get());
  OdDgTagElementPtr tag = modelTag(nameEntry, L"kept", ref.get());
  convert(tag.get());
  EXPECT_TRUE(attributesOf(entitiesOf<OdDbBlockReference>().at(0).get()).empty());
  const std::vector<OdDbTextPtr> texts = plainTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->textString(), OdString(L"kept"));
}

// Unlike a plain cell, a shared cell has its attribute definition in the block since
// importDefinitions. The tag definition can then be missing: the attribute keeps the value and has
// an empty name.
TEST_F(TagImport, ASharedCellTagWithoutItsDefinitionIsStillAnAttribute)
{
  OdDgSharedCellDefinitionPtr def = definition(L"DESK");
  OdDgTagElementPtr inDefinition = newTag();
  def->add(inDefinition.get());
  inDefinition->setTagDefinition(set->elementId(), numberEntry);
  importDefinitions();
  OdSmartPtr<OdDgSharedCellReference> ref = reference(L"DESK", OdGePoint3d(50, 0, 0));
  runReference(ref.get());
  OdDgTagElementPtr tag = modelTag(numberEntry, OdString(), ref.get());
  tag->setLongValue(12);
  // The order matters: the definition is still there while the block is built and is gone when the
  // tag is converted.
  ASSERT_TRUE(set->removeDefinition(set->getByEntryId(numberEntry).get()));
  convert(tag.get());
  const std::vector<OdDbBlockReferencePtr> refs = entitiesOf<OdDbBlockReference>();
  ASSERT_EQ(refs.size(), 1u);
  const std::vector<OdDbAttributePtr> attributes = attributesOf(refs[0].get());
  ASSERT_EQ(attributes.size(), 1u);
  EXPECT_TRUE(attributes[0]->tag().isEmpty());
  EXPECT_EQ(attributes[0]->textString(), OdString(L"12"));
}

// The walk meets the tag while its cell has no block reference yet. It must hold the tag back and
// finish it once the cell is in, with the same result as in the other order.
TEST_F(TagImport, ATagMetBeforeItsCellWaitsForIt)
{
  // The tag comes first in the model, its cell after it.
  OdDgTagElementPtr tag = place(newTag());
  tag->setTagDefinition(set->elementId(), nameEntry);
  tag->setStringValue(L"Back");
  OdSmartPtr<OdDgCellHeader2d> door = cell(L"DOOR", OdGePoint3d(30, 40, 0));
  tag->setAssociation(door->elementId());
  OdDgModelPtr walked = OdDgModel::cast(model.openObject().get());
  importModel(walked.get(), owner.get(), true, kNoImportView, false);

  const std::vector<OdDbBlockReferencePtr> refs = entitiesOf<OdDbBlockReference>();
  ASSERT_EQ(refs.size(), 1u);
  const std::vector<OdDbAttributePtr> attributes = attributesOf(refs[0].get());
  ASSERT_EQ(attributes.size(), 1u);
  EXPECT_EQ(attributes[0]->textString(), OdString(L"Back"));
  EXPECT_EQ(of<OdDbAttributeDefinition>(contents(blockOfReference(refs[0].get()).get())).size(), 1u);
  // No text either: a waiting tag must not be written once as a fallback and again as an
  // attribute.
  EXPECT_TRUE(plainTexts().empty());
}

// The cell is in the model but was never imported. A direct conversion has no later moment at
// which the cell could turn up, so the tag becomes a text at once.
TEST_F(TagImport, OutsideAModelWalkATagWithoutItsCellIsAText)
{
  OdSmartPtr<OdDgCellHeader2d> door = cell(L"DOOR", OdGePoint3d(30, 40, 0));
  OdDgTagElementPtr tag = modelTag(nameEntry, L"Alone", door.get());
  convert(tag.get());
  const std::vector<OdDbTextPtr> texts = plainTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->textString(), OdString(L"Alone"));
}

TEST_F(TagImport, AWaitingTagWhoseCellNeverComesIsAText)
{
  OdDgTagElementPtr tag = place(newTag());
  tag->setTagDefinition(set->elementId(), nameEntry);
  tag->setStringValue(L"Orphan");
  OdSmartPtr<OdDgCellHeader2d> door = cell(L"DOOR", OdGePoint3d(30, 40, 0));
  tag->setAssociation(door->elementId());
  // Imported within another element already: the walk passes it over.
  addConsumedElement(door->elementId());
  OdDgModelPtr walked = OdDgModel::cast(model.openObject().get());
  importModel(walked.get(), owner.get(), true, kNoImportView, false);
  EXPECT_TRUE(entitiesOf<OdDbBlockReference>().empty());
  const std::vector<OdDbTextPtr> texts = plainTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->textString(), OdString(L"Orphan"));
}

TEST_F(TagImport, SlantsUpTo85DegreesBecomeTheOblique)
{
  struct Case
  {
    double slant;
    double oblique;
  };
  // 100 degrees is past the limit and gives no oblique at all, rather than one cut to 85. 350 is
  // first taken as 350 - 360 = -10, and 85 itself still counts as allowed.
  const Case cases[] = {{100 * kDegree, 0.0}, {-10 * kDegree, -10 * kDegree}, {350 * kDegree, -10 * kDegree},
                        {85 * kDegree, 85 * kDegree}};
  for (const Case& c : cases)
  {
    OdDgTagElementPtr tag = modelTag(nameEntry, L"slanted");
    tag->setSlant(c.slant);
    convert(tag.get());
    // The drawing is not emptied between the cases, so the texts pile up and the last one belongs
    // to the current case.
    const std::vector<OdDbTextPtr> texts = plainTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NEAR(texts.back()->oblique(), c.oblique, 1e-9) << c.slant;
  }
}

// Negative sizes stand for mirroring: the text gets the absolute height 2 and the width factor 3 /
// 2 = 1.5, and the signs turn into its two mirror flags.
TEST_F(TagImport, PlacementFollowsJustificationMirrorRotationAndOffset)
{
  OdDgTagElementPtr tag = modelTag(nameEntry, L"placed");
  tag->setHeight(-2.0);
  tag->setWidth(-3.0);
  tag->setRotation2d(90 * kDegree);
  tag->setJustification(7); // centre, middle
  // With the tag turned by 90 degrees the two readings differ: added in the model's directions the
  // offset gives (15, 20), while turned with the tag it would give (10, 25).
  tag->setOffset(OdGeVector3d(5, 0, 0));
  tag->setOffsetUsed(true);
  convert(tag.get());
  const std::vector<OdDbTextPtr> texts = plainTexts();
  ASSERT_EQ(texts.size(), 1u);
  const OdDbTextPtr& t = texts[0];
  EXPECT_DOUBLE_EQ(t->height(), 2.0);
  EXPECT_DOUBLE_EQ(t->widthFactor(), 1.5);
  EXPECT_TRUE(t->isMirroredInX());
  EXPECT_TRUE(t->isMirroredInY());
  EXPECT_NEAR(t->rotation(), 90 * kDegree, 1e-12);
  EXPECT_EQ(t->horizontalMode(), OdDb::kTextCenter);
  EXPECT_EQ(t->verticalMode(), OdDb::kTextVertMid);
  // The offset moves the text in the model's directions, not the tag's.
  EXPECT_TRUE(t->alignmentPoint().isEqualTo(OdGePoint3d(15, 20, 0), OdGeTol(1e-9)));
}

// The same string takes all three routes. The caret becomes a degree sign in a text and in an
// attribute definition, while an attribute keeps the characters as stored.
TEST_F(TagImport, ResourceFontCharactersInTextsAndDefinitionsButNotInAttributes)
{
  // No font record for the number: the resource font draws it.
  const OdUInt32 noFont = 250;
  OdDgTagElementPtr free = modelTag(nameEntry, L"30^");
  free->setFontEntryId(noFont);
  convert(free.get());
  const std::vector<OdDbTextPtr> texts = plainTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->textString(), OdString(L"30\u00B0"));

  OdDgSharedCellDefinitionPtr def = definition(L"DESK");
  OdDgTagElementPtr inDefinition = newTag();
  def->add(inDefinition.get());
  inDefinition->setTagDefinition(set->elementId(), nameEntry);
  inDefinition->setStringValue(L"30^");
  inDefinition->setFontEntryId(noFont);
  importDefinitions();
  std::vector<OdDbAttributeDefinitionPtr> attdefs = of<OdDbAttributeDefinition>(contents(block(L"DESK").get()));
  ASSERT_EQ(attdefs.size(), 1u);
  EXPECT_EQ(attdefs[0]->textString(), OdString(L"30\u00B0"));

  // DESK's block has its attribute definition by now, so the tag on this reference becomes an
  // attribute and not a text.
  OdSmartPtr<OdDgSharedCellReference> ref = reference(L"DESK", OdGePoint3d(50, 0, 0));
  runReference(ref.get());
  OdDgTagElementPtr onReference = modelTag(nameEntry, L"30^", ref.get());
  onReference->setFontEntryId(noFont);
  convert(onReference.get());
  const std::vector<OdDbAttributePtr> attributes = attributesOf(entitiesOf<OdDbBlockReference>().at(0).get());
  ASSERT_EQ(attributes.size(), 1u);
  EXPECT_EQ(attributes[0]->textString(), OdString(L"30^"));
}

TEST_F(TagImport, ATrueTypeFontKeepsTheCaret)
{
  OdDgFontTablePtr fonts = dgn->getFontTable(kDgOpenForWrite);
  OdDgFontTableRecordPtr f = OdDgFontTableRecord::createObject();
  f->setName(L"DejaVu Sans");
  f->setType(2);
  const OdDgElementId fontId = fonts->add(f.get());
  // No number is set by hand: it is read back from the stored record, because a tag names its font
  // by this number and not by the record's element id.
  const OdUInt32 number = OdDgFontTableRecord::cast(fontId.openObject().get())->getNumber();
  OdDgTagElementPtr tag = modelTag(nameEntry, L"30^");
  tag->setFontEntryId(number);
  convert(tag.get());
  const std::vector<OdDbTextPtr> texts = plainTexts();
  ASSERT_EQ(texts.size(), 1u);
  // The counterpart of the test above: the number leads to a font record here, so the caret stays
  // a caret.
  EXPECT_EQ(texts[0]->textString(), OdString(L"30^"));
}

TEST_F(TagImport, ATagWhoseSetIsNoTagSetFailsAndTheRunCountsIt)
{
  // An element that really exists but is of another class, so the set's id opens and the failure
  // comes from the type of what it opens to.
  OdSmartPtr<OdDgLine3d> line = place(OdSmartPtr<OdDgLine3d>(OdDgLine3d::createObject()));
  OdDgTagElementPtr tag = modelTag(nameEntry, L"astray");
  tag->setTagDefinitionId(line->elementId(), nameEntry);
  try
  {
    // Called directly, the conversion lets the error out. The failure after it catches the case
    // where nothing is thrown.
    convert(tag.get());
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
  import(tag.get());
  EXPECT_TRUE(entities().empty());
  // Run through the importer attached to the class, the same error does not reach the caller. It
  // is recorded under the name of the element's class, and the drawing stays empty.
  EXPECT_EQ(importer.elementErrors().count(OdDgTagElement::desc()->name()), 1u);
}

TEST_F(TagImport, A3dTagIsTurnedAsA3dTextOfTheSameOrientation)
{
  // A quarter turn about x, then about the new z: the text leaves the
  // model's plane.
  const OdGeQuaternion q(0.5, 0.5, 0.5, 0.5);
  OdDgTagElementPtr tagged = newTag();
  // The tag is made 3D before it is placed and given its rotation, which is why it is built step
  // by step and not with modelTag.
  tagged->set3dFlag(true);
  place(tagged);
  tagged->setTagDefinition(set->elementId(), nameEntry);
  tagged->setStringValue(L"turned");
  tagged->setRotation3d(q);
  tagged->setJustification(2); // left, base line: placed by its position
  convert(tagged.get());

  // A plain 3D text with the same size, rotation, origin and justification serves as the
  // yardstick, so the test need not spell out the expected normal and angle.
  OdSmartPtr<OdDgText3d> text = place(OdSmartPtr<OdDgText3d>(OdDgText3d::createObject()));
  ASSERT_EQ(eOk, text->setText(L"turned"));
  ASSERT_EQ(eOk, text->setCharacterHeight(2.0));
  ASSERT_EQ(eOk, text->setCharacterWidth(1.0));
  ASSERT_EQ(eOk, text->setRotation(q));
  text->setOrigin(OdGePoint3d(10, 20, 0));
  text->setJustification(2);
  text3dImporter()->convertElement(text.get(), owner.get());

  const std::vector<OdDbTextPtr> texts = plainTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[0]->normal().isEqualTo(texts[1]->normal(), OdGeTol(1e-9)));
  // Guards the comparison above: two texts left flat in the model's plane would have equal normals
  // as well.
  EXPECT_FALSE(texts[0]->normal().isEqualTo(OdGeVector3d::kZAxis, OdGeTol(1e-6)));
  EXPECT_NEAR(texts[0]->rotation(), texts[1]->rotation(), 1e-9);
  EXPECT_TRUE(texts[0]->position().isEqualTo(OdGePoint3d(10, 20, 0), OdGeTol(1e-9)));
}

TEST_F(TagImport, TheRegistrationAttachesTheTagImporter)
{
  OdDgTagElementPtr tag = modelTag(nameEntry, L"registered");
  OdRxObjectPtr protocol(tag->queryX(OdDgnImportPE::desc()), kOdRxAttach);
  // Compares the pointers themselves: the class carries the very object that tagImporter()
  // returns, so the convert and import helpers of the fixture end in the same importer.
  EXPECT_EQ(protocol.get(), static_cast<OdRxObject*>(tagImporter()));
}
} // namespace
