/*
 * Checks which line styles and line style definitions a compaction with kRemoveUnusedLineStyles
 * reports or erases. A test adds styles and definitions through the fixture's helpers, then gives
 * the styles' entry ids to lines, levels, texts, text and dimension styles, tables or dimensions.
 * With a result record compressDatabase reports; without one it erases. A style stays while
 * something in force names it, and a definition stays while a staying style reaches it, directly
 * or through the components of compounds. The helpers share the database and its two open tables,
 * so SetUp has to run before them.
 */
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_load/DgnFixtures.h"
#include "compaction/DgCompaction.h"
#include "database/DgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "linestyles/DgTableRecordClasses.h"
#include "tables/DgTables.h"
#include "dimensions/DgDimStyleRecord.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "dimensions/DgDimensionKinds.h"
#include "dimensions/DgDimensionTextItem.h"
#include "linkages/DgLinkageKinds.h"
#include "text/DgTextStyle.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"

using namespace dgtest;

namespace
{
// Keeps both tables open for writing during the whole test, so that the helpers can append to them
// without opening them again.
class LineStyleCompaction : public dbtest::FreshDatabase
{
protected:
  OdDgLineStyleTablePtr styles;
  // Held as a plain element: the helpers need its id as the owner of new records and the element
  // itself for odDgAppendTableRecord.
  OdDgElementPtr definitions;

  void SetUp() override
  {
    // The base class goes first, since the two lines after it already work on db.
    FreshDatabase::SetUp();
    styles = db->getLineStyleTable(kDgOpenForWrite);
    definitions = db->getLineStyleDefTable(kDgOpenForWrite);
  }

  // A style of the table; with a definition, flag bit 0 says the style
  // is defined by it.
  OdDgElementId addStyle(const char* name, const OdDgElementId& definition = OdDgElementId(), bool bit0 = true)
  {
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    db->addElement(style.get(), 0);
    // ASSERT macros need a function that returns void, so the helpers that return an id check with
    // EXPECT and go on after a failure.
    EXPECT_EQ(styles->add(style.get()), eOk);
    // Without a definition neither the definition id nor flag bit 0 is touched, so bit0 has an
    // effect only together with a definition.
    if (!definition.isNull())
    {
      style->setDefinitionId(definition);
      style->setFlagBit0(bit0);
    }
    return style->elementId();
  }

  // Lines, levels, decorations and table edges name a style by its entry id, while the result
  // record is asked by element id; this leads from the second to the first. The id has to be that
  // of a line style record, because the cast is used unchecked.
  OdUInt32 entryOf(const OdDgElementId& style)
  {
    return OdDgLineStyleTableRecord::cast(style.openObject().get())->getEntryId();
  }

  // A component of a compound: its type, and the definition it names by
  // handle, or (handle 0) by its number among the file's definitions of
  // its kind.
  struct Component
  {
    int type;
    OdUInt64 handle;
    // The default lets a component named by handle be written with two values, as in {type,
    // handle}.
    OdInt32 number = 0;
  };
  // A definition record (a compound without components, or of resource
  // `kind`); a compound one names the given definitions as components of
  // the given types.
  OdDgElementId addDefinition(const std::vector<Component>& components = {}, int kind = 2)
  {
    // The kind matters for a definition without components. With components the record's own data
    // is replaced by that of a compound, whose kind is fixed to 2 below.
    OdDgLineStyleDefTableRecordPtr made = OdDgLineStyleDefTableRecord::createWithResourceKind(kind);
    OdDgElementPtr e = made;
    if (!components.empty())
    {
      // The components go into a separate impl, whose written fields are then combined with the
      // record made above into a new element. That new element is the one added to the database,
      // and the first one is dropped.
      OdDgLineStyleDefTableRecordImpl impl;
      impl.setName(OdString("Compound"));
      // Set before resource() is asked for, since the cast on the next line expects the resource
      // of a compound.
      impl.setResourceKind(2);
      auto* compound = dynamic_cast<OdDgCompoundLineStyleResource*>(impl.resource());
      for (const auto& c : components)
      {
        OdDgCompoundComponentInfo info;
        info.setType(c.type);
        // Handle and number are both passed on as given. A handle of 0 is what makes compaction
        // look the definition up by type and number instead.
        info.handle = c.handle;
        info.setId(c.number);
        compound->addComponent(info);
      }
      // Comes after the last component and before writeFields, so that the written bytes cover the
      // whole list.
      impl.packResourceHandles();
      OdDgByteArray own;
      impl.writeFields(own);
      e = odDgCreateElementFromRecord(odDgRecordWithOwnData(*made, own));
    }
    db->addElement(e.get(), 0, definitions->elementId());
    odDgAppendTableRecord(definitions.get(), e.get());
    return e->elementId();
  }

  // Puts a type 3 record into model 0 and gives it the line style value. The value is signed,
  // hence the casts around entryOf in the tests; it may also be a plain line code such as 3, which
  // names no style of the table.
  OdDgElementId addLine(OdInt32 lineStyle)
  {
    OdDgElementPtr e = odDgCreateElementFromRecord(record(3, 0x1000, 120, 0));
    db->addElement(e.get(), 0, db->modelAt(0)->elementId());
    // addElement names the model as owner, and this lists the line among the model's graphics; the
    // helpers for graphics do both.
    db->modelAt(0)->graphicElementIds().push_back(e->elementId());
    EXPECT_EQ(e->setLineStyleEntryId(lineStyle), eOk);
    return e->elementId();
  }

  // A dimension of the first kind in model 0, its stored fields made by a
  // first setting; null when no kind is registered.
  OdSmartPtr<OdDgDimension> addDimension()
  {
    OdSmartPtr<OdDgDimension> dimension;
    // The null check keeps the first object that casts to a dimension. Later rows are still walked
    // but create nothing.
    for (const OdDgDimensionKindRow& row : kOdDgDimensionKinds)
      if (dimension.isNull())
        dimension = OdDgDimension::cast(row.desc()->create().get());
    if (dimension.isNull())
      return dimension;
    dimension->set3dFlag(false);
    dimension->setScaleFactor(1.0);
    db->addElement(dimension.get(), 0, db->modelAt(0)->elementId());
    db->modelAt(0)->graphicElementIds().push_back(dimension->elementId());
    return dimension;
  }

  // Runs the line style step alone and returns what it would remove. As the record turns erasing
  // into reporting, a test can call this several times and go on building between the calls.
  OdDgCompressDatabaseResult report()
  {
    OdUInt32 flags = kRemoveUnusedLineStyles;
    OdDgCompressDatabaseResult result;
    db->compressDatabase(flags, &result);
    return result;
  }
};
} // namespace

// A line holds the style whose entry id it carries, and a level holds its override style while the
// override is switched on.
TEST_F(LineStyleCompaction, StylesNamedByElementsAndLevelsStay)
{
  const OdDgElementId byLine = addStyle("ByLine");
  const OdDgElementId byOverride = addStyle("ByOverride");
  const OdDgElementId byOffOverride = addStyle("ByOffOverride");
  const OdDgElementId unused = addStyle("Unused");
  addLine(static_cast<OdInt32>(entryOf(byLine)));
  addLine(3);                                             // a line code: no style
  OdDgElementPtr levels = db->getLevelTable(kDgOpenForWrite);
  OdDgElementPtr on = odDgCreateLevelRecord(OdString("On"), 70);
  OdDgElementPtr off = odDgCreateLevelRecord(OdString("Off"), 71);
  for (OdDgElement* l : {on.get(), off.get()})
  {
    db->addElement(l, 0, levels->elementId());
    odDgAppendTableRecord(levels.get(), l);
  }
  auto* onLevel = dynamic_cast<OdDgLevelTableRecord*>(on.get());
  auto* offLevel = dynamic_cast<OdDgLevelTableRecord*>(off.get());
  ASSERT_TRUE(onLevel && offLevel);
  // Both levels carry an override id and differ in the switch alone, so the different outcome for
  // the two styles comes from the switch.
  onLevel->setOverrideLineStyleEntryId(entryOf(byOverride));
  onLevel->setUseOverrideLineStyle(true);
  offLevel->setOverrideLineStyleEntryId(entryOf(byOffOverride));
  offLevel->setUseOverrideLineStyle(false);

  OdDgCompressDatabaseResult result = report();
  EXPECT_FALSE(result.hasElement(byLine));
  EXPECT_FALSE(result.hasElement(byOverride));
  // Comparing the flags rather than asking hasElement also shows that no other reason bit was
  // recorded.
  EXPECT_EQ(result.getElementFlags(byOffOverride), kRemoveUnusedLineStyles);
  EXPECT_EQ(result.getElementFlags(unused), kRemoveUnusedLineStyles);
  EXPECT_FALSE(unused.isErased());                        // reporting erases nothing

  // Without a result record they go at once.
  OdUInt32 flags = kRemoveUnusedLineStyles;
  db->compressDatabase(flags);
  EXPECT_TRUE(unused.isErased());
  EXPECT_TRUE(byOffOverride.isErased());
  EXPECT_FALSE(byLine.isErased());
  EXPECT_FALSE(byOverride.isErased());
}

// Underline, overline and background border count as uses of a line style when the text or text
// node owns the setting.
TEST_F(LineStyleCompaction, TextDecorationsKeepTheStylesTheyOwn)
{
  const OdDgElementId under = addStyle("Under"), over = addStyle("Over"), border = addStyle("Border");
  const OdDgElementId styleOwned = addStyle("StyleOwned"), unused = addStyle("Unused");
  OdDgModel* model = db->modelAt(0);
  // An underline and a background border of the text's own.
  OdSmartPtr<OdDgText3d> a = OdDgText3d::createObject();
  model->addElement(a.get());
  ASSERT_EQ(eOk, a->setText(OdString("a")));
  ASSERT_EQ(eOk, a->setUnderlineStyle(1, entryOf(under), 0));
  ASSERT_EQ(eOk, a->setBackground(entryOf(border), 0, 1, 2, OdGeVector2d(0.1, 0.1)));
  // An overline whose line style the text takes from its text style.
  OdSmartPtr<OdDgText2d> b = OdDgText2d::createObject();
  model->addElement(b.get());
  ASSERT_EQ(eOk, b->setText(OdString("b")));
  ASSERT_EQ(eOk, b->setOverlineStyle(1, entryOf(styleOwned), 0));
  // Cleared after setOverlineStyle: the underline above and the node below show that the setter
  // alone makes the style the text's own. With flags 29 and 34 off, the entry id given to the text
  // holds nothing and StyleOwned is reported.
  b->setOverrideFlag(29, false);
  b->setOverrideFlag(34, false);
  // A text node's own overline.
  OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
  model->addElement(node.get());
  ASSERT_EQ(eOk, node->setOverlineStyle(1, entryOf(over), 0));

  OdDgCompressDatabaseResult result = report();
  EXPECT_FALSE(result.hasElement(under));
  EXPECT_FALSE(result.hasElement(border));
  EXPECT_FALSE(result.hasElement(over));
  EXPECT_TRUE(result.hasElement(styleOwned));
  EXPECT_TRUE(result.hasElement(unused));
}

// Styles named by table records count as well, even though no text or dimension here uses those
// records. What decides is the switch beside the line style: a stored id whose switch is off holds
// nothing.
TEST_F(LineStyleCompaction, TextAndDimensionStylesKeepTheStylesTheirSwitchesShow)
{
  const OdDgElementId background = addStyle("Background"), switchedOff = addStyle("SwitchedOff");
  const OdDgElementId dimLine = addStyle("DimLine"), extension = addStyle("Extension");
  const OdDgElementId extensionOff = addStyle("ExtensionOff"), unused = addStyle("Unused");
  // A text style whose background switch is on and whose underline switch is off.
  CDGTextStyle style;
  style.setEntryId(1);
  style.setName(OdString("Deco"));
  OdDgTextStyleData data = style.data();
  data.backgroundLineStyle = entryOf(background);
  data.underlineLineStyle = entryOf(switchedOff);
  // Assigned rather than added to the flags, so the underline switch is off while the underline
  // line style above is still set.
  data.flags = OdDgTextStyleData::kBackground;
  style.setData(data);
  std::vector<OdUInt8> fields;
  ASSERT_EQ(style.writeFields(fields, OdDgRecord::kHeaderSize), eOk);
  // The record has to hold the header and the fields, rounded up to an even size: a sum of 201
  // becomes 202, and 202 stays as it is.
  std::size_t size = OdDgRecord::kHeaderSize + fields.size();
  size += size % 2;
  // Type 95 with subtype 3 is made into a text style table record, which the assertion on its
  // class confirms further down. The fields are then copied in right behind the header.
  auto r = record(95, 0, static_cast<OdUInt32>(size), 0, 3);
  std::copy(fields.begin(), fields.end(), r.begin() + OdDgRecord::kHeaderSize);
  OdDgElementPtr textStyle = odDgCreateElementFromRecord(r);
  OdDgElementPtr textStyles = db->getBuiltinTable(kDgTextStyleTable, kDgOpenForWrite);
  db->addElement(textStyle.get(), 0, textStyles->elementId());
  odDgAppendTableRecord(textStyles.get(), textStyle.get());
  ASSERT_TRUE(textStyle->isKindOf(OdDgTextStyleTableRecord::desc()));

  // Two dimension styles: their own line style, and the extension lines'
  // when its switch is on.
  for (bool on : {true, false})
  {
    const OdDgByteArray styleBytes = OdDgDimStyleTableRecord::newRecordBytes();
    OdDgElementPtr dimStyle = odDgCreateElementFromRecord(std::vector<OdUInt8>(styleBytes.begin(), styleBytes.end()));
    OdDgElementPtr dimStyles = db->getBuiltinTable(kDgDimStyleTable, kDgOpenForWrite);
    db->addElement(dimStyle.get(), 0, dimStyles->elementId());
    odDgAppendTableRecord(dimStyles.get(), dimStyle.get());
    OdDgDimStyleTableRecord* styleRecord = dynamic_cast<OdDgDimStyleTableRecord*>(dimStyle.get());
    ASSERT_TRUE(styleRecord);
    CDGDimStyle values;
    // The values are loaded from the record, changed, and written back with storeInto at the end
    // of the pass; compaction looks at the record, not at this object.
    ASSERT_EQ(eOk, values.loadFrom(*styleRecord));
    if (on)
      ASSERT_EQ(eOk, values.getDimLineSettings().setDimLineStyleEntryId(entryOf(dimLine)));
    ASSERT_EQ(eOk, values.getExtSettings().setUseExtensionLineStyle(on ? 1 : 0));
    ASSERT_EQ(eOk, values.getExtSettings().setExtensionLineStyle(entryOf(on ? extension : extensionOff)));
    ASSERT_EQ(eOk, values.storeInto(*styleRecord));
  }

  OdDgCompressDatabaseResult result = report();
  EXPECT_FALSE(result.hasElement(background));
  EXPECT_TRUE(result.hasElement(switchedOff));
  EXPECT_FALSE(result.hasElement(dimLine));
  EXPECT_FALSE(result.hasElement(extension));
  EXPECT_TRUE(result.hasElement(extensionOff));
  EXPECT_TRUE(result.hasElement(unused));
}

// A cell edge holds the line style it names itself. An id on an edge that is set to follow the
// table's default is passed over.
TEST_F(LineStyleCompaction, TablesKeepTheirEdgeStyles)
{
  const OdDgElementId edge = addStyle("Edge"), byDefault = addStyle("ByDefault"), unused = addStyle("Unused");
  OdDgTableElementPtr table = OdDgTableElement::createObject();
  // One row and one column give the table the cell at 0, 0 that the test then changes.
  table->insertRow(0);
  table->insertColumn(0);
  OdDgTableCellElementImplPtr cell = table->getCell(0, 0);
  ASSERT_FALSE(cell.isNull());
  // A copy of the edge's symbology, so the new entry id reaches the cell only when the copy is set
  // back.
  OdDgTableCellSymbology own = cell->getTopEdgeSymbology();
  own.setLineStyleEntryId(static_cast<OdInt32>(entryOf(edge)));
  cell->setTopEdgeSymbologyInternal(own);
  // An edge that takes the table's default names no style of its own.
  OdDgTableCellSymbology taken = cell->getLeftEdgeSymbology();
  taken.setLineStyleEntryId(static_cast<OdInt32>(entryOf(byDefault)));
  // Switched on after the id was set, so the edge carries the entry id of ByDefault and still does
  // not name it.
  taken.setLineStyleByDefault(true);
  cell->setLeftEdgeSymbologyInternal(taken);
  db->modelAt(0)->addElement(table.get());

  OdDgCompressDatabaseResult result = report();
  EXPECT_FALSE(result.hasElement(edge));
  EXPECT_TRUE(result.hasElement(byDefault));
  EXPECT_TRUE(result.hasElement(unused));
}

// This table gets no row and no column. While it stands in the model the whole step holds back:
// Unused is named by nothing and would otherwise be listed, yet it is neither reported nor erased.
TEST_F(LineStyleCompaction, ATableWhoseBodyIsUnreadKeepsEveryStyle)
{
  const OdDgElementId unused = addStyle("Unused");
  OdDgTableElementPtr table = OdDgTableElement::createObject();
  db->modelAt(0)->addElement(table.get());
  EXPECT_EQ(report().numElements(), 0u);
  OdUInt32 flags = kRemoveUnusedLineStyles;
  db->compressDatabase(flags);
  EXPECT_FALSE(unused.isErased());
}

// Follows definitions from the styles that stay. Kept is used by a line and leads to compound,
// which leads to leaf; the other four definitions are reached by no path that counts.
TEST_F(LineStyleCompaction, DefinitionsFollowTheStylesThatStay)
{
  const OdDgElementId leaf = addDefinition();
  const OdDgElementId pointSymbolOnly = addDefinition();
  // Names leaf and pointSymbolOnly in the same way, by handle, so the component type alone makes
  // the difference between them.
  const OdDgElementId compound = addDefinition({{kLsTypeLineCode, leaf.getHandle()}, {kLsTypePointSymbolV7, pointSymbolOnly.getHandle()}});
  const OdDgElementId ofRemovedStyle = addDefinition();
  const OdDgElementId ofBitClearStyle = addDefinition();
  const OdDgElementId orphan = addDefinition();
  const OdDgElementId kept = addStyle("Kept", compound);
  // No line uses this style, so it goes, and being named by it does not save ofRemovedStyle.
  addStyle("Removed", ofRemovedStyle);
  addStyle("BitClear", ofBitClearStyle, false);
  addLine(static_cast<OdInt32>(entryOf(kept)));
  // BitClear is used by a line and stays as a style. Its definition is reported all the same,
  // which separates the effect of bit 0 from that of an unused style.
  addLine(static_cast<OdInt32>(entryOf(styles->getAt(OdString("BitClear")))));

  OdDgCompressDatabaseResult result = report();
  EXPECT_FALSE(result.hasElement(compound));
  EXPECT_FALSE(result.hasElement(leaf));                  // reached through a type 5 component
  EXPECT_TRUE(result.hasElement(pointSymbolOnly));        // type 2 components are passed over
  EXPECT_TRUE(result.hasElement(ofRemovedStyle));         // its style goes in the same call
  EXPECT_TRUE(result.hasElement(ofBitClearStyle));        // bit 0 clear holds no definition
  EXPECT_TRUE(result.hasElement(orphan));
  EXPECT_TRUE(result.hasElement(styles->getAt(OdString("Removed"))));

  // Erasing: the removed style's definition goes with it.
  OdUInt32 flags = kRemoveUnusedLineStyles;
  db->compressDatabase(flags);
  EXPECT_TRUE(ofRemovedStyle.isErased());
  EXPECT_TRUE(orphan.isErased());
  EXPECT_FALSE(leaf.isErased());
  EXPECT_FALSE(compound.isErased());
}

// Definitions are judged even when there is no style to remove. The count of 1 shows that the
// orphan is the whole result.
TEST_F(LineStyleCompaction, EveryStyleUsedStillReportsUnreachedDefinitions)
{
  const OdDgElementId orphan = addDefinition();
  const OdDgElementId style = addStyle("Used");
  addLine(static_cast<OdInt32>(entryOf(style)));
  OdDgCompressDatabaseResult result = report();
  EXPECT_FALSE(result.hasElement(style));
  EXPECT_TRUE(result.hasElement(orphan));
  EXPECT_EQ(result.numElements(), 1u);
}

// With an empty style table the step does nothing at all. The same kind of orphan is reported in
// the test above, where one style exists.
TEST_F(LineStyleCompaction, WithoutStylesNothingIsTouched)
{
  const OdDgElementId orphan = addDefinition();
  EXPECT_EQ(report().numElements(), 0u);
  EXPECT_FALSE(orphan.isErased());
}

TEST_F(LineStyleCompaction, CyclicDefinitionsEnd)
{
  // Two compounds naming each other, one kept by a style.
  const OdUInt64 next = db->getNextHandle();
  const OdDgElementId first = addDefinition({{kLsTypeCompound, next + 1}});
  const OdDgElementId second = addDefinition({{kLsTypeCompound, first.getHandle()}});
  ASSERT_EQ(second.getHandle(), next + 1);
  // Points into the loop without being named by anything. Naming a definition that stays does not
  // keep the one that names it.
  const OdDgElementId orphan = addDefinition({{kLsTypeCompound, first.getHandle()}});
  const OdDgElementId style = addStyle("Loop", second);
  addLine(static_cast<OdInt32>(entryOf(style)));
  OdDgCompressDatabaseResult result = report();
  // The call returned, so the walk round the loop ended, and neither member of the loop was
  // reported.
  EXPECT_EQ(result.numElements(), 1u);
  EXPECT_TRUE(result.hasElement(orphan));
}

// A component without handle names the definition its type and number
// find in the file: that one stays, the others no style reaches go.
TEST_F(LineStyleCompaction, ADefinitionNamedByTypeAndNumberStaysAndTheOthersGo)
{
  const OdDgElementId orphan = addDefinition();
  // Numbers count from 0 within one kind, in file order. The orphan before these two is of kind 2
  // and does not count, so firstCode is line code 0 and secondCode is line code 1.
  const OdDgElementId firstCode = addDefinition({}, OdDgLineStyleResource::kLineCode);
  const OdDgElementId secondCode = addDefinition({}, OdDgLineStyleResource::kLineCode);
  // Line code number 1: the second line code of the file.
  const OdDgElementId byNumber = addDefinition({{kLsTypeLineCode, 0, 1}});
  const OdDgElementId style = addStyle("Used", byNumber);
  addLine(static_cast<OdInt32>(entryOf(style)));
  const OdDgElementId unused = addStyle("Unused");
  OdDgCompressDatabaseResult result = report();
  EXPECT_TRUE(result.hasElement(unused));
  EXPECT_FALSE(result.hasElement(byNumber));
  EXPECT_FALSE(result.hasElement(secondCode));
  EXPECT_TRUE(result.hasElement(firstCode));
  EXPECT_TRUE(result.hasElement(orphan));
  // A number that finds no definition of the file names none of them.
  const OdDgElementId rscOnly = addDefinition({{kLsTypeLinePoint, 0, 7}});
  // The style is in use, so rscOnly stays although its component leads nowhere. The orphan is
  // still reported: a lookup without a match does not make the step keep all definitions.
  addLine(static_cast<OdInt32>(entryOf(addStyle("Rsc", rscOnly))));
  result = report();
  EXPECT_FALSE(result.hasElement(rscOnly));
  EXPECT_TRUE(result.hasElement(orphan));
}

// A dimension point keeps its own line style (third value, flag bit 3)
// only while its switch is on; its colour and weight values name no style.
TEST_F(LineStyleCompaction, ADimensionPointKeepsItsLineStyleWhileItsSwitchIsOn)
{
  const OdDgElementId pointOn = addStyle("PointOn"), pointOff = addStyle("PointOff");
  const OdDgElementId asColour = addStyle("AsColour"), asWeight = addStyle("AsWeight");
  const OdSmartPtr<OdDgDimension> dimension = addDimension();
  // addDimension gives null when no dimension kind is registered, and the lines below would then
  // have nothing to append to.
  ASSERT_FALSE(dimension.isNull());
  const struct
  {
    OdDgElementId style;
    bool on;
  } points[] = {{pointOn, true}, {pointOff, false}};
  for (const auto& p : points)
  {
    OdSmartPtr<OdDgDimensionPointLinkageImpl> point = OdDgDimensionPointLinkageImpl::createObject();
    // Entry ids of real styles stand in for colour and weight. If compaction took these values for
    // line styles, AsColour and AsWeight would be missing from the report.
    point->setValue1(static_cast<OdInt32>(entryOf(asColour)));
    point->setValue2(static_cast<OdInt32>(entryOf(asWeight)));
    point->setValue3(static_cast<OdInt32>(entryOf(p.style)));
    point->setHasValue3(p.on);
    // Both points hang on the same dimension, so one switch that is on does not speak for the
    // other point.
    ASSERT_EQ(odDgAppendLinkage(*dimension, *point), eOk);
  }
  OdDgCompressDatabaseResult result = report();
  EXPECT_FALSE(result.hasElement(pointOn));
  EXPECT_TRUE(result.hasElement(pointOff));
  EXPECT_TRUE(result.hasElement(asColour));
  EXPECT_TRUE(result.hasElement(asWeight));
}

// A dimension text item's decoration keeps its line style while the item's
// attribute flags say the style is its own (bits 21, 26, 29).
TEST_F(LineStyleCompaction, ADimensionTextItemKeepsTheDecorationStylesItOwns)
{
  const OdDgElementId border = addStyle("Border"), under = addStyle("Under"), over = addStyle("Over");
  const OdDgElementId underNotOwn = addStyle("UnderNotOwn"), unused = addStyle("Unused");
  const OdSmartPtr<OdDgDimension> dimension = addDimension();
  ASSERT_FALSE(dimension.isNull());
  // No flag is set on this item by hand. The report shows that after the three setters its border,
  // underline and overline count as its own.
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> owned = OdDgDimensionTextItemLinkageImpl::createObject();
  owned->setLineGroup1(entryOf(border), 0, 0, 0, 0.0, 0.0);
  owned->setLineGroup2(0, entryOf(under), 0);
  owned->setLineGroup3(0, entryOf(over), 0);
  ASSERT_EQ(odDgAppendLinkage(*dimension, *owned), eOk);
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> notOwn = OdDgDimensionTextItemLinkageImpl::createObject();
  // The entry id is the second argument in line groups 2 and 3 but the first in line group 1.
  notOwn->setLineGroup2(0, entryOf(underNotOwn), 0);
  // Cleared after the setter, so the item carries the entry id of UnderNotOwn while bit 26 says
  // that the underline's line style is not its own.
  notOwn->setBlockFlagA(26, false);
  ASSERT_EQ(odDgAppendLinkage(*dimension, *notOwn), eOk);
  OdDgCompressDatabaseResult result = report();
  EXPECT_FALSE(result.hasElement(border));
  EXPECT_FALSE(result.hasElement(under));
  EXPECT_FALSE(result.hasElement(over));
  EXPECT_TRUE(result.hasElement(underNotOwn));
  EXPECT_TRUE(result.hasElement(unused));
}
