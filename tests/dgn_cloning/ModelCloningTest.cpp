// Whole models cloned: the copy takes the header, the unit state and every
// element, each into the list it came from, and its name meets the names of
// the destination as the name-conflict mode says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "storage/DgIdMapping.h"
#include "module/DgModule.h"
#include "models/DgModelOperations.h"
#include "cells/DgSharedCellElements.h"
#include "elements/DgUnitDefinition.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"
#include "elements/DgCmColor.h"
#include "geometry/DgColorTableElement.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// Clones a model with wblockCloneObjects, into another database or within its own, and follows the
// mapping's id pair or the sorted model list to the copy. SetUp builds the source model "Plan"
// with a line in its graphic list and a reference attachment in its control list; wblock runs the
// clone and expectContentCopied checks both lists of the result. The tests then vary what is in
// the way or what the model refers to: a taken name, another unit kind, a shared cell, a line
// style, a colour and an ACS element.
std::string str(const OdString& s)
{
  return OdAnsiString(s).c_str();
}

// GoogleTest makes a new fixture object for each test, so a test may change the source model
// without affecting the others.
class ModelCloning : public ::testing::Test
{
protected:
  void SetUp() override
  {
    source = services->createDatabase();
    source->initialize();
    // An initialized database already has a model at index 0. It is renamed here instead of adding
    // a second one.
    model = source->modelAt(0);
    model->setName(OdString("Plan"));
    model->setDescription(OdString("ground floor"));
    line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(1, 2, 3));
    line->setEndPoint(OdGePoint3d(4, 5, 6));
    model->addElement(line.get());
    // Made through the class descriptor and cast back to the element type. The attachment stands
    // for the elements that go into the control list, as the line does for the graphic list.
    attachment = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create().get());
    model->addElement(attachment.get());
    // Checks that addElement sorted the two elements into different lists. A fatal failure here
    // keeps the test body from running, so the tests may rely on one element in each list.
    ASSERT_EQ(model->graphicElementIds().size(), 1u);
    ASSERT_EQ(model->controlElementIds().size(), 1u);
  }

  OdDgDatabasePtr fresh()
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    return db;
  }

  // The live models of `db`, by name.
  std::vector<OdDgModelPtr> models(OdDgDatabase* db)
  {
    std::vector<OdDgModelPtr> out;
    // The table can still list ids of erased models, such as one that was replaced, so these are
    // filtered out before opening.
    for (const OdDgElementId& id : db->getModelTable()->members())
      if (!id.isErased())
        out.push_back(OdDgModel::cast(id.openObject().get()));
    // Names sort by character code: "$0$Plan" comes before "Plan", and "|Plan" after it. Tests
    // that take entry 0 as the copy depend on this. Two models of equal name come in no fixed
    // order.
    std::sort(out.begin(), out.end(), [](const OdDgModelPtr& a, const OdDgModelPtr& b) {
      return str(a->getName()) < str(b->getName());
    });
    return out;
  }
  std::vector<std::string> names(OdDgDatabase* db)
  {
    std::vector<std::string> out;
    for (const OdDgModelPtr& m : models(db))
      out.push_back(str(m->getName()));
    return out;
  }

  // Wblocks the source model into `into`, placed by the mapping's mode.
  OdDgIdPair wblock(OdDgDatabase* into, int mode)
  {
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    // The target passed is the collection of non-model elements although a model is cloned. The
    // copy still ends up in the model table, which the first test checks through its owner.
    OdDgElementPtr collection = into->getNonModelElementCollection();
    into->wblockCloneObjects(source.get(), {model->elementId()}, collection.get(), mapping.get(), mode);
    // The pair starts with the source id as its key, and lookup fills in the value. The check is
    // an EXPECT because ASSERT cannot be used in a function that returns a value.
    OdDgIdPair pair(model->elementId());
    EXPECT_TRUE(mapping->lookup(pair));
    return pair;
  }

  // The line and the attachment of a clone of the source model.
  void expectContentCopied(OdDgModel& copy)
  {
    // A failed ASSERT leaves this helper but not the test that called it, so the caller continues
    // after the failure.
    ASSERT_EQ(copy.graphicElementIds().size(), 1u);
    ASSERT_EQ(copy.controlElementIds().size(), 1u);
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::cast(copy.graphicElementIds()[0].openObject().get());
    ASSERT_FALSE(l.isNull());
    // A different id shows that the line is a copy and not the source's own line listed a second
    // time. The owner check below ties it to the new model.
    EXPECT_NE(l->elementId(), line->elementId());
    EXPECT_EQ(l->getStartPoint(), OdGePoint3d(1, 2, 3));
    EXPECT_EQ(l->getEndPoint(), OdGePoint3d(4, 5, 6));
    EXPECT_EQ(l->ownerId(), copy.elementId());
    OdDgElementPtr a = copy.controlElementIds()[0].openObject();
    ASSERT_FALSE(a.isNull());
    EXPECT_TRUE(a->isKindOf(OdDgReferenceAttachmentHeader::desc()));
    EXPECT_NE(a->elementId(), attachment->elementId());
    EXPECT_EQ(a->ownerId(), copy.elementId());
  }

  // The module is declared first and therefore destroyed last, after the services, the database
  // and the elements.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr source;
  // A plain pointer to the model at index 0 of source. It does not keep the model alive, so it may
  // be used as long as source holds it.
  OdDgModel* model = nullptr;
  OdSmartPtr<OdDgLine3d> line;
  OdDgElementPtr attachment;
};
} // namespace

TEST_F(ModelCloning, AModelWblockedIntoAnotherDatabaseBringsItsHeaderAndBothElementLists)
{
  OdDgDatabasePtr into = fresh();
  // Renaming the default model keeps its name clear of "Plan" and makes the sorted list of names
  // predictable.
  into->modelAt(0)->setName(OdString("Other"));
  const OdDgIdPair pair = wblock(into.get(), 1);
  ASSERT_EQ(names(into.get()), (std::vector<std::string>{"Other", "Plan"}));
  OdDgModelPtr copy = OdDgModel::cast(pair.value.openObject().get());
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy->database(), into.get());
  EXPECT_EQ(copy->ownerId(), into->getModelTable()->elementId());
  EXPECT_EQ(str(copy->getDescription()), "ground floor");
  expectContentCopied(*copy);
  // Entry ids stay apart: views and references name models by them.
  EXPECT_NE(copy->getEntryId(), into->modelAt(0)->getEntryId());
  // The source keeps what it had.
  EXPECT_EQ(model->graphicElementIds(), std::vector<OdDgElementId>{line->elementId()});
  EXPECT_EQ(line->ownerId(), model->elementId());
}

TEST_F(ModelCloning, AClonedModelsNameFollowsTheNameConflictMode)
{
  // For each mode, names is the sorted list expected afterwards, and onExisting tells whether the
  // mapping must lead to the model that was already there.
  const struct
  {
    int mode;
    std::vector<std::string> names;
    bool onExisting;
  } cases[] = {
      {1, {"Plan", "Plan"}, false},   // models are told apart by entry id: both stay
      {2, {"Plan"}, true},            // the existing model takes the clone's content
      {3, {"Plan", "|Plan"}, false},  // the source has no file name: an empty prefix
      {4, {"$0$Plan", "Plan"}, false},
      {5, {"Plan"}, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode);
    OdDgDatabasePtr into = fresh();
    OdDgModel* existing = into->modelAt(0);
    existing->setName(OdString("Plan"));
    // This line marks the existing model's own content. It must be erased when the clone takes
    // over that model, and be the sole graphic element left there when the clone is placed beside
    // it.
    OdSmartPtr<OdDgLine3d> old = OdDgLine3d::createObject();
    existing->addElement(old.get());
    const OdDgIdPair pair = wblock(into.get(), c.mode);
    EXPECT_EQ(names(into.get()), c.names);
    // When the clone replaces a model, the pair's value is the id the existing model had before,
    // so ids held elsewhere in the destination still lead to a live model.
    EXPECT_EQ(pair.value == existing->elementId(), c.onExisting);
    OdDgModelPtr copy = OdDgModel::cast(pair.value.openObject().get());
    ASSERT_FALSE(copy.isNull());
    expectContentCopied(*copy);
    if (c.onExisting)
    {
      EXPECT_TRUE(old->elementId().isErased());
      EXPECT_EQ(str(copy->getName()), "Plan");
      EXPECT_EQ(str(copy->getDescription()), "ground floor");
    }
    else
      EXPECT_EQ(existing->graphicElementIds(), std::vector<OdDgElementId>{old->elementId()});
  }
}

TEST_F(ModelCloning, ADeepCloneInTheSameDatabaseAddsASecondModelWithCopiesOfTheElements)
{
  // Here the model table itself is the target, unlike the collection that wblock passes.
  const OdDgElementId table = source->getModelTable()->elementId();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  // Mode 4 renames the clone to "$0$Plan". That name sorts ahead of "Plan", so entry 0 of models()
  // is the copy.
  source->wblockCloneObjects(source.get(), {model->elementId()}, table, mapping.get(), 4);
  ASSERT_EQ(names(source.get()), (std::vector<std::string>{"$0$Plan", "Plan"}));
  OdDgModelPtr copy = models(source.get())[0];
  EXPECT_NE(copy->elementId(), model->elementId());
  EXPECT_NE(copy->getEntryId(), model->getEntryId());
  EXPECT_EQ(copy->ownerId(), table);
  expectContentCopied(*copy);
  // The source model's lists must not have gained the copies, which live in the same database.
  EXPECT_EQ(model->graphicElementIds(), std::vector<OdDgElementId>{line->elementId()});
  EXPECT_EQ(model->controlElementIds(), std::vector<OdDgElementId>{attachment->elementId()});
}

TEST_F(ModelCloning, TheCopyKeepsTheUnitKindItsHeaderValuesAreIn)
{
  // The origin is set before the unit kind changes, so the change has a value to convert.
  model->setGlobalOrigin(OdGePoint3d(1000, 2000, 0));
  ASSERT_EQ(model->setWorkingUnitKind(3), eOk);
  // Both values are read after the switch to kind 3. The copy must hold the same numbers together
  // with the same kind: numbers without the kind, or a second conversion, would place the content
  // elsewhere.
  const OdGePoint3d origin = model->getGlobalOrigin();
  const OdGePoint3d start = line->getStartPoint();
  ASSERT_NE(origin, OdGePoint3d(1000, 2000, 0));   // rescaled into master units
  OdDgDatabasePtr into = fresh();
  const OdDgIdPair pair = wblock(into.get(), 1);
  OdDgModelPtr copy = OdDgModel::cast(pair.value.openObject().get());
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy->getWorkingUnitKind(), 3);
  EXPECT_EQ(copy->getGlobalOrigin(), origin);
  OdSmartPtr<OdDgLine3d> l = OdDgLine3d::cast(copy->graphicElementIds()[0].openObject().get());
  ASSERT_FALSE(l.isNull());
  EXPECT_EQ(l->getStartPoint(), start);
  // Back in design units both are where the source's are.
  ASSERT_EQ(copy->setWorkingUnitKind(0), eOk);
  ASSERT_EQ(model->setWorkingUnitKind(0), eOk);
  // Compared with isEqualTo, which allows a tolerance, because both origins have been converted
  // twice and may carry rounding.
  EXPECT_TRUE(copy->getGlobalOrigin().isEqualTo(model->getGlobalOrigin()));
}

TEST_F(ModelCloning, SharedCellDefinitionsThatTheModelsElementsUseComeAlong)
{
  OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
  // The definition goes into the database, gets its name, and is then entered in the table where
  // it will be looked up by that name.
  source->addElement(def.get(), 0);
  def->setName(OdString("DOOR"));
  source->getSharedCellDefinitionTable()->add(def.get());
  OdDgSharedCellReferencePtr ref = OdDgSharedCellReference::createObject();
  model->addElement(ref.get());
  // The reference names its definition by text. The clone is given just the model's id, so the
  // definition can be found only by way of this element.
  ref->setDefinitionName(OdString("DOOR"));
  OdDgDatabasePtr into = fresh();
  // Makes sure the destination has no DOOR of its own, otherwise the lookup after the clone would
  // prove nothing.
  ASSERT_TRUE(into->getSharedCellDefinitionTable()->getAt(OdString("DOOR")).isNull());
  wblock(into.get(), 1);
  const OdDgElementId copied = into->getSharedCellDefinitionTable()->getAt(OdString("DOOR"));
  ASSERT_FALSE(copied.isNull());
  EXPECT_NE(copied, def->elementId());
}

namespace
{
// Returns the record so that callers can read its entry id once it is in the table. The result of
// add is checked with EXPECT because the function returns a value.
OdDgLineStyleTableRecordPtr addStyle(OdDgDatabase* db, const char* name)
{
  OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
  style->setName(OdString(name));
  db->addElement(style.get(), 0);
  EXPECT_EQ(db->getLineStyleTable(kDgOpenForWrite)->add(style.get()), eOk);
  return style;
}
} // namespace

TEST_F(ModelCloning, TheCopyNamesTheDestinationsLineStyleColourAndItsOwnAcsElement)
{
  OdDgLineStyleTableRecordPtr dashed = addStyle(source.get(), "DASHED");
  OdDgCmColor first, second;
  first.setRGB(1, 2, 3);
  second.setRGB(200, 100, 50);
  // In the source the colour second is added after first; in the destination below the order is
  // reversed. The same colour therefore has a different index in each database, and an index
  // copied unchanged would show the wrong colour.
  OdDgColorTable::addExtendedColor(source.get(), first);
  const OdUInt32 color = OdDgColorTable::addExtendedColor(source.get(), second);
  ASSERT_GE(color, 512u);
  model->setDefaultLineStyle(dashed->getEntryId());
  model->setDefaultColor(color);
  // The ACS element is the model's own line, so the copy must name the copied line and not this
  // one.
  model->setAcsElementId(line->elementId());

  OdDgDatabasePtr into = fresh();
  // The destination's numbers differ from the source's: its first style
  // and colour are others.
  const OdDgLineStyleTableRecordPtr other = addStyle(into.get(), "OTHER");
  // Both styles being the first of their database, they share an entry id. If the number were
  // copied as it is, the copy would name OTHER.
  ASSERT_EQ(other->getEntryId(), dashed->getEntryId());
  OdDgColorTable::addExtendedColor(into.get(), second);
  OdDgColorTable::addExtendedColor(into.get(), first);
  const OdDgIdPair pair = wblock(into.get(), 1);
  OdDgModelPtr copy = OdDgModel::cast(pair.value.openObject().get());
  ASSERT_FALSE(copy.isNull());

  // Goes from the copied number to the record and compares its name, since the number itself may
  // differ from the source's.
  const OdDgElementId style = into->getLineStyleTable()->getAt(copy->getDefaultLineStyle());
  ASSERT_FALSE(style.isNull());
  EXPECT_EQ(str(OdDgLineStyleTableRecord::cast(style.openObject().get())->getName()), "DASHED");
  OdDgCmColor there;
  ASSERT_TRUE(OdDgColorTable::getExtendedColor(into.get(), copy->getDefaultColor(), there));
  EXPECT_EQ(there.red(), 200);
  EXPECT_EQ(there.green(), 100);
  EXPECT_EQ(there.blue(), 50);
  EXPECT_NE(copy->getDefaultColor(), color);
  ASSERT_EQ(copy->graphicElementIds().size(), 1u);
  EXPECT_EQ(copy->getAcsElementId(), copy->graphicElementIds()[0]);
  // The source keeps its own values.
  EXPECT_EQ(model->getDefaultLineStyle(), dashed->getEntryId());
  EXPECT_EQ(model->getAcsElementId(), line->elementId());
}

TEST_F(ModelCloning, ACopyInTheSameDatabaseKeepsItsNumbersAndTakesTheCopiedAcsElement)
{
  OdDgLineStyleTableRecordPtr dashed = addStyle(source.get(), "DASHED");
  model->setDefaultLineStyle(dashed->getEntryId());
  model->setDefaultColor(5);
  model->setAcsElementId(line->elementId());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  // Within one database the style and colour numbers still name the same records and must stay,
  // while the ACS id must move to the copied line: the element it names is cloned, the records are
  // not.
  source->wblockCloneObjects(source.get(), {model->elementId()}, source->getModelTable()->elementId(),
                             mapping.get(), 4);
  OdDgModelPtr copy = models(source.get())[0];
  // Confirms that entry 0 is the copy before its values are compared; the original would pass the
  // two checks on numbers as well.
  ASSERT_NE(copy->elementId(), model->elementId());
  EXPECT_EQ(copy->getDefaultLineStyle(), dashed->getEntryId());
  EXPECT_EQ(copy->getDefaultColor(), 5u);
  ASSERT_EQ(copy->graphicElementIds().size(), 1u);
  EXPECT_EQ(copy->getAcsElementId(), copy->graphicElementIds()[0]);
  EXPECT_NE(copy->getAcsElementId(), line->elementId());
  EXPECT_EQ(model->getAcsElementId(), line->elementId());
}
