// What a dimension names in its own fields and options (its style, text
// style, fonts, line styles, colours): a copy in another database names
// that database's records of the same names.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "database/DgDatabase.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimStyleRecord.h"
#include "dimensions/DgDimStyleTable.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "elements/DgElementCopy.h"
#include "dimensions/DgDimensionKinds.h"
#include "storage/DgIdMapping.h"
#include "NamedRecordsAcrossFixture.h"

namespace
{
// The dimension's own colour index, expected later as the text colour of a copy in the target.
constexpr OdUInt32 kElementColor = 4;
constexpr OdUInt32 kSymbolTerminator = 1;

// Builds one dimension in the source that names records in its fixed part and in four of its
// options. The helpers turn the numbers found in a copy back into names through the target's
// tables, so a number that is valid only in the source does not pass.
class DimensionCloneReferences : public NamedRecordsAcrossFixture
{
protected:
  void SetUp() override
  {
    NamedRecordsAcrossFixture::SetUp();
    if (HasFatalFailure())
      return;
    style = OdDgDimStyleTableRecord::createObject();
    style->setName(OdString("Plan"));
    source->getDimStyleTable(kDgOpenForWrite)->add(style.get());
    ASSERT_EQ(style->database(), source.get());
    // The target knows another style first: the copy gets another handle.
    OdDgDimStyleTableRecordPtr filler = OdDgDimStyleTableRecord::createObject();
    filler->setName(OdString("Filler"));
    target->getDimStyleTable(kDgOpenForWrite)->add(filler.get());

    dim = OdDgDimSizeArrow::createObject();
    dim->setColorIndex(kElementColor);
    // r is a separate record and f refers into it. The edits reach the dimension only when r is
    // handed back with setDimensionRecord.
    EDimension r = dim->dimensionRecord();
    EDimensionFixedPart& f = r.fixedPartForChange();
    // The references use different keys: the dimension style goes by handle, the text style and
    // line style by entry id, the font by its number.
    f.dimStyleHandle = style->elementId().getHandle();
    f.textStyleEntryId = notes->getEntryId();
    f.textFontEntryId = simplex->getNumber();
    f.lineStyle = rail->getEntryId();
    // The text colour follows the element's.
    f.textFlags &= ~1u;
    ASSERT_EQ(r.appendPoint(), eOk);
    ASSERT_EQ(r.appendPoint(), eOk);
    ASSERT_EQ(dim->setDimensionRecord(r), eOk);

    // The options carry font and line style numbers of their own, apart from the fixed part, so a
    // translation that stopped at the fixed part would leave these at the source's values.
    OdSmartPtr<OdDgDimOptionTolerance> tolerance = OdDgDimOptionTolerance::createObject();
    tolerance->setFontEntryId(simplex->getNumber());
    dim->setOption(tolerance.get());
    OdSmartPtr<OdDgDimOptionTerminators> terminators = OdDgDimOptionTerminators::createObject();
    // The character goes in beside the font number. A copy must change the font and keep the 'A'.
    terminators->setTerminatorSymbol(0, simplex->getNumber(), 'A');
    terminators->setTerminatorStyle(0, kSymbolTerminator);
    dim->setOption(terminators.get());
    OdSmartPtr<OdDgDimOptionTerminatorSymbology> symbology = OdDgDimOptionTerminatorSymbology::createObject();
    symbology->setUseStyle(true);
    symbology->setStyle(rail->getEntryId());
    dim->setOption(symbology.get());
    // This option is made by its type through the general factory and then cast. The cast gives
    // null for an object of another class, hence the check before use.
    OdSmartPtr<OdDgDimOptionSymbol> diameter =
        OdDgDimOptionSymbol::cast(OdDgDimOption::createObject(OdDgDimOption::kDiameterSymbol).get());
    ASSERT_FALSE(diameter.isNull());
    diameter->setSymbolFont(static_cast<OdInt32>(simplex->getNumber()));
    dim->setOption(diameter.get());
    // The dimension joins the model only after its record and options are complete.
    source->models().front()->addElement(dim.get());
    ASSERT_EQ(dim->database(), source.get());
  }

  // The copy the wblock clone of the dimension into the target's model made.
  OdSmartPtr<OdDgDimension> wblockCopy()
  {
    // The mapping is filled by the clone and then asked for the copy: the pair starts with the
    // source id alone, and lookup supplies the value. A null value gives a null result, so callers
    // assert on it before going on.
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    target->wblockCloneObjects(source.get(), {dim->elementId()}, target->modelAt(0)->elementId(), mapping.get());
    OdDgIdPair pair(dim->elementId());
    EXPECT_TRUE(mapping->lookup(pair));
    return OdDgDimension::cast(pair.value.isNull() ? nullptr : pair.value.openObject().get());
  }

  // What an option of the dimension holds.
  template <class Option> static OdSmartPtr<Option> option(const OdDgDimension& d, int type)
  {
    // A dimension without the option, or with one of another class, gives a null pointer; callers
    // assert on that before reading.
    OdSmartPtr<OdDgDimOption> o = d.getOption(type);
    return o.get() ? Option::cast(o.get()) : OdSmartPtr<Option>();
  }

  // Scans the table for the font with this number. An unknown number gives an empty name, which
  // fails a comparison with "simplex".
  static OdString fontName(OdDgDatabase* db, OdUInt32 number)
  {
    for (const OdDgElementId& id : db->getFontTable()->childIds())
      if (OdDgFontTableRecordPtr f = OdDgFontTableRecord::cast(id.openObject().get()))
        if (f->getNumber() == number)
          return f->getName();
    return OdString();
  }
  // The line style table is asked by entry id directly, so no scan is needed. As with fonts, an
  // unknown number gives an empty name.
  static OdString lineStyleName(OdDgDatabase* db, OdUInt32 entryId)
  {
    OdDgElementId id = db->getLineStyleTable()->getAt(entryId);
    OdDgLineStyleTableRecordPtr s = OdDgLineStyleTableRecord::cast(id.isNull() ? nullptr : id.openObject().get());
    return s.isNull() ? OdString() : s->getName();
  }

  // Every font and line style the copy names is a record of the target of
  // the source's name; the text colour is given.
  void expectNumberedRecordsOfTheTarget(const OdDgDimension& copy)
  {
    // The fixed part is copied out, so it stays valid after the temporary record is gone.
    const EDimensionFixedPart f = copy.dimensionRecord().fixedPart();
    EXPECT_EQ(fontName(target.get(), f.textFontEntryId), OdString("simplex"));
    EXPECT_EQ(lineStyleName(target.get(), f.lineStyle), OdString("Rail"));
    // In the source, bit 0 is clear and the text takes the element's colour. In the target, the
    // copy has bit 0 set and holds the colour itself, here 4.
    EXPECT_EQ(f.textFlags & 1u, 1u);
    EXPECT_EQ(f.textColor, kElementColor);

    // A fatal assertion ends this helper only; the calling test carries on with its own checks.
    auto tolerance = option<OdDgDimOptionTolerance>(copy, OdDgDimOption::kTolerance);
    ASSERT_FALSE(tolerance.isNull());
    EXPECT_EQ(fontName(target.get(), tolerance->getFontEntryId()), OdString("simplex"));
    auto terminators = option<OdDgDimOptionTerminators>(copy, OdDgDimOption::kTerminators);
    ASSERT_FALSE(terminators.isNull());
    EXPECT_EQ(fontName(target.get(), terminators->getArrowSymbolFont()), OdString("simplex"));
    EXPECT_EQ(terminators->getArrowSymbolChar(), static_cast<OdUInt32>('A'));
    auto symbology = option<OdDgDimOptionTerminatorSymbology>(copy, OdDgDimOption::kTerminatorSymbology);
    ASSERT_FALSE(symbology.isNull());
    // The target already holds a "Rail", so its exact number can be expected. Fonts are compared
    // by name, which accepts whichever record of that name the copy uses.
    EXPECT_EQ(symbology->getStyle(), railThere->getEntryId());
    auto diameter = option<OdDgDimOptionSymbol>(copy, OdDgDimOption::kDiameterSymbol);
    ASSERT_FALSE(diameter.isNull());
    EXPECT_EQ(fontName(target.get(), static_cast<OdUInt32>(diameter->getSymbolFont())), OdString("simplex"));
  }

  OdDgDimStyleTableRecordPtr style;
  OdSmartPtr<OdDgDimension> dim;
};
} // namespace

TEST_F(DimensionCloneReferences, CollectionReportsTheStyleTextStyleFontsAndLineStyles)
{
  // The simplex font is named in the fixed part and in three options, so it may be reported more
  // than once. The test asks only that each expected id is present.
  std::vector<OdDgElementId> reported;
  dim->collectReferences([&reported](const OdDgElementId& id) { reported.push_back(id); });
  for (const OdDgElementId& expected : {style->elementId(), notes->elementId(), simplex->elementId(), rail->elementId()})
    EXPECT_NE(std::find(reported.begin(), reported.end(), expected), reported.end());
  // Outside a database nothing is named.
  OdSmartPtr<OdDgDimension> loose = OdDgDimSizeArrow::createObject();
  // The callback fails the test as soon as it is called, so silence is what passes.
  loose->collectReferences([](const OdDgElementId&) { ADD_FAILURE() << "reported outside a database"; });
}

TEST_F(DimensionCloneReferences, AWblockedDimensionNamesTheTargetsStyleTextStyleFontsAndLineStyles)
{
  OdSmartPtr<OdDgDimension> copy = wblockCopy();
  ASSERT_FALSE(copy.isNull());
  ASSERT_EQ(copy->database(), target.get());
  // The style it links is a dimension style of the target's, of its name.
  const OdUInt64 handle = copy->dimensionRecord().fixedPart().dimStyleHandle;
  // The handle and the id are asserted in turn, because each later step opens what the one before
  // it found.
  ASSERT_NE(handle, 0u);
  const OdDgElementId styleThere = target->getElementId(handle);
  ASSERT_FALSE(styleThere.isNull());
  OdDgDimStyleTableRecordPtr linked = OdDgDimStyleTableRecord::cast(styleThere.openObject().get());
  ASSERT_FALSE(linked.isNull());
  EXPECT_EQ(linked->getName(), OdString("Plan"));
  // Lookup by name must give the very record the handle links, so the copy does not point at a
  // second style beside the one in the table.
  EXPECT_EQ(target->getDimStyleTable()->getAt(OdString("Plan")), styleThere);
  EXPECT_EQ(copy->getDimStyleEntryId(), linked->getEntryId());
  // Its text style is the target's "Notes".
  EXPECT_EQ(copy->getTextStyleEntryId(), notesThere->getEntryId());
  expectNumberedRecordsOfTheTarget(*copy);

  // The source keeps its own numbers, and its text colour follows its
  // element's still.
  const EDimensionFixedPart f = dim->dimensionRecord().fixedPart();
  // The source is read again after the clone, which shows that translation touched the copy alone.
  EXPECT_EQ(f.textStyleEntryId, notes->getEntryId());
  EXPECT_EQ(f.textFontEntryId, simplex->getNumber());
  EXPECT_EQ(f.lineStyle, rail->getEntryId());
  EXPECT_EQ(f.textFlags & 1u, 0u);
}

TEST_F(DimensionCloneReferences, TheCopyKeepsTheTargetsNumbersThroughItsStoredRecord)
{
  OdSmartPtr<OdDgDimension> copy = wblockCopy();
  ASSERT_FALSE(copy.isNull());
  // A reading of the copy's stored bytes gives what it was given.
  copy->prepareForSave();
  // The reading goes into a new dimension outside any database, so its values can come only from
  // the bytes. They are taken after prepareForSave, which has to run first for the record to hold
  // the copy's present state.
  OdSmartPtr<OdDgDimension> fromBytes = OdDgDimSizeArrow::createObject();
  const OdDgByteArray bytes = copy->recordBytes();
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), copy->recordSubType());
  // The key is read from the bytes and the subtype; whether the element is 3d is set separately,
  // from the copy.
  key.threeD = copy->is3d();
  fromBytes->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  const EDimensionFixedPart f = fromBytes->dimensionRecord().fixedPart();
  EXPECT_EQ(f.textStyleEntryId, notesThere->getEntryId());
  // The new dimension has no database of its own, so its number is looked up in the target's font
  // table.
  EXPECT_EQ(fontName(target.get(), f.textFontEntryId), OdString("simplex"));
  EXPECT_EQ(f.lineStyle, railThere->getEntryId());
  auto tolerance = option<OdDgDimOptionTolerance>(*fromBytes, OdDgDimOption::kTolerance);
  ASSERT_FALSE(tolerance.isNull());
  EXPECT_EQ(fontName(target.get(), tolerance->getFontEntryId()), OdString("simplex"));
}

TEST_F(DimensionCloneReferences, AnElementCloneNamesTheTargetsFontsAndLineStyles)
{
  // This path clones the single element with a map for the target and names no model to own it,
  // unlike wblockCopy. The numbered records must come out the same on both paths.
  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = odDgWblockClone(*dim, map);
  OdSmartPtr<OdDgDimension> copy = OdDgDimension::cast(clone.get());
  ASSERT_FALSE(copy.isNull());
  expectNumberedRecordsOfTheTarget(*copy);
  // The style it links came along.
  const OdDgElementId styleThere = target->getElementId(copy->dimensionRecord().fixedPart().dimStyleHandle);
  ASSERT_FALSE(styleThere.isNull());
  // The handle in the copy and the map's entry for the source style must lead to one id, so the
  // linked style is the one this clone brought over.
  EXPECT_EQ(styleThere, map.lookup(style->elementId()));
}

TEST_F(DimensionCloneReferences, ACopyInsideItsOwnDatabaseKeepsItsNumbers)
{
  // Source and destination are the same database, so the numbers already fit. The copy links the
  // same style by the same handle rather than a duplicate of it.
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  source->deepCloneObjects({dim->elementId()}, source->modelAt(0)->elementId(), mapping.get());
  OdDgIdPair pair(dim->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  OdSmartPtr<OdDgDimension> copy = OdDgDimension::cast(pair.value.openObject().get());
  ASSERT_FALSE(copy.isNull());
  ASSERT_NE(copy.get(), dim.get());
  const EDimensionFixedPart f = copy->dimensionRecord().fixedPart();
  EXPECT_EQ(f.dimStyleHandle, style->elementId().getHandle());
  EXPECT_EQ(f.textStyleEntryId, notes->getEntryId());
  EXPECT_EQ(f.textFontEntryId, simplex->getNumber());
  EXPECT_EQ(f.lineStyle, rail->getEntryId());
  // Bit 0 stays clear: inside one database the text goes on following the element's colour, where
  // a copy in the target has the colour written out.
  EXPECT_EQ(f.textFlags & 1u, 0u);
}
