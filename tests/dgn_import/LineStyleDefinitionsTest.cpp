// DGN line styles as drawing line-style definitions: the definition a
// linetype carries with its option flags and units, and the tree of
// components made from the style's resources (stroke patterns with their
// strokes, points with their base pattern and symbol placements, symbols
// as blocks of geometry, compounds, internal line codes), their names and
// identifiers; on the real drawings, a definition for every style that has
// one, reaching the DXF copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "DgnImport.h"
#include "OdAnsiString.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDgnLSModifiers.h"
#include "OdDbDgnLineStyles.h"
#include "OdDbDictionary.h"
#include "OdDbEntity.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "../dgn_rsc/RscLineStyleFixtures.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "ImportTestKit.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgUnitDefinition.h"
#include "geometry/DgLinearElements.h"
#include "importer/DgnImportRegistry.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "linestyles/DgTableRecordClasses.h"
#include "linetypes/OdDgnImportLineStyle.h"
#include "rsc/DgLineStyleResources.h"
#include "rsc/DgLineStyleRscMap.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"

using namespace TD_DGN_IMPORT;

namespace
{
const double kPi = 3.14159265358979323846;

class LineStyleDefinitions : public importtest::DgnAndDrawing
{
protected:
  void SetUp() override
  {
    DgnAndDrawing::SetUp();
    if (!OdDgnImportPE::desc())
    {
      OdDgnImportPE::rxInit();
      ownsProtocolClass = true;
    }
    registerElementImportPEs(false);
    pushImportContext(&importer, false);
    dgn->setFilename(L"/data/plan.dgn");
    definitions = dgn->getLineStyleDefTable(kDgOpenForWrite);
    styles = dgn->getLineStyleTable(kDgOpenForWrite);
    // Round unit figures: 1000 UORs per storage unit (the metre), master
    // units of a tenth of it, so 100 UORs per master unit.
    OdDgModelPtr model = OdDgModel::cast(dgn->getDefaultModelId().openObject().get());
    ASSERT_FALSE(model.isNull());
    OdDgStorageUnitDefinition storage = model->getStorageUnit();
    storage.numerator = storage.denominator = 1.0;
    storage.uorPerStorage = 1000.0;
    model->setStorageUnit(storage);
    UnitDefinition master = model->getMasterUnit();
    master.numerator = 10.0;
    master.denominator = 1.0;
    model->setMasterUnit(master);
  }
  void TearDown() override
  {
    DgnAndDrawing::TearDown();
    if (OdDgnImportPE::desc())
      unregisterElementImportPEs();
    if (ownsProtocolClass)
      OdDgnImportPE::rxUninit();
  }

  // A definition record of the kind, filled by `fill` with its resource,
  // under a chosen handle (0: the next one).
  template <class Resource, class Fill>
  OdDgElementId define(int kind, const char* description, Fill fill, OdUInt64 handle = 0)
  {
    OdDgLineStyleDefTableRecordImpl impl;
    impl.setName(OdString(description));
    impl.setResourceKind(kind);
    Resource* resource = dynamic_cast<Resource*>(impl.resource());
    EXPECT_NE(resource, nullptr);
    resource->setDescription(OdString(description));
    fill(*resource);
    impl.packResourceHandles();
    OdDgLineStyleDefTableRecordPtr made = OdDgLineStyleDefTableRecord::createWithResourceKind(kind);
    OdDgByteArray own;
    impl.writeFields(own);
    OdDgElementPtr e = odDgCreateElementFromRecord(odDgRecordWithOwnData(*made, own));
    dgn->addElement(e.get(), handle, definitions->elementId());
    odDgAppendTableRecord(definitions.get(), e.get());
    return e->elementId();
  }
  OdDgElementId lineCode(const char* description, const std::vector<OdDgLineCodeStrokeInfo>& strokes,
                         OdUInt64 handle = 0, OdUInt32 options = 0, double phase = 0.0, OdUInt32 iterations = 0)
  {
    return define<OdDgLineCodeResource>(
        OdDgLineStyleResource::kLineCode, description,
        [&](OdDgLineCodeResource& code) {
          for (const OdDgLineCodeStrokeInfo& s : strokes)
            code.addStroke(s);
          for (int bit : {0, 3, 4, 5})
            code.setOptionBit(bit, (options >> bit & 1) != 0);
          code.setPhase(phase);
          code.setOptionValue(iterations);
        },
        handle);
  }
  // A style of the file drawn from a definition record.
  OdDgLineStyleTableRecordPtr fileStyle(const char* name, const OdDgElementId& definition)
  {
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    dgn->addElement(style.get(), 0);
    EXPECT_EQ(styles->add(style.get()), eOk);
    style->setDefinitionId(definition);
    style->setFlagBit0(true);
    style->setUnitsType(1);
    return style;
  }
  // A style that names a definition of the RSC map.
  OdDgLineStyleTableRecordPtr rscStyle(const char* name)
  {
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    dgn->addElement(style.get(), 0);
    EXPECT_EQ(styles->add(style.get()), eOk);
    return style;
  }
  // A 2D cell of lines (x1, y1, x2, y2) kept with the definitions, as
  // files keep the geometry of their point symbols.
  OdDgElementId symbolCell(const std::vector<std::vector<double>>& lines)
  {
    OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
    dgn->addElement(cell.get(), 0, definitions->elementId());
    for (const std::vector<double>& l : lines)
    {
      OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
      line->setStartPoint(OdGePoint2d(l[0], l[1]));
      line->setEndPoint(OdGePoint2d(l[2], l[3]));
      cell->add(line.get());
    }
    static_cast<OdDgLineStyleDefTable*>(definitions.get())->addSymbolCell(cell.get());
    return cell->elementId();
  }
  OdDgElementId pointSymbol(const char* description, const OdDgElementId& cell, double scale, OdUInt64 handle = 0)
  {
    return define<OdDgPointSymbolResource>(
        OdDgLineStyleResource::kPointSymbol, description,
        [&](OdDgPointSymbolResource& symbol) {
          symbol.setScale(scale);
          symbol.setSymbolHandle(cell.getHandle());
          symbol.setFlagBit0(true);
        },
        handle);
  }

  OdDbLSDefinitionPtr definitionOf(const OdDbLinetypeTableRecord* linetype)
  {
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(linetype->extensionDictionary().openObject().get());
    if (dictionary.isNull())
      return OdDbLSDefinitionPtr();
    return OdDbLSDefinition::cast(dictionary->getAt(L"DGNLSDEF").openObject().get());
  }
  OdDbDictionaryPtr components()
  {
    OdDbDictionaryPtr named = OdDbDictionary::cast(drawing->getNamedObjectsDictionaryId().openObject().get());
    return OdDbDictionary::cast(named->getAt(L"ACAD_DGNLINESTYLECOMP").openObject().get());
  }
  OdString componentName(const OdDbObjectId& id) { return components()->nameAt(id); }
  template <class T>
  OdSmartPtr<T> open(const OdDbObjectId& id)
  {
    return T::cast(id.openObject().get());
  }
  OdDbLinetypeTableRecordPtr linetype(const OdString& name)
  {
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(drawing->getLinetypeTableId().openObject().get());
    return OdDbLinetypeTableRecord::cast(table->getAt(name).openObject().get());
  }
  static OdString named(const char* kind, OdUInt64 handle)
  {
    OdString text;
    text.format(L"plan.dgn-%hs-%u", kind, OdUInt32(handle));
    return text;
  }
  OdUInt64 freeHandle(OdUInt64 step) { return dgn->getHandleSeed() + 0x100 + step; }

  OdDgElementPtr definitions;
  OdDgLineStyleTablePtr styles;
  bool ownsProtocolClass = false;
};

OdDgLineCodeStrokeInfo stroke(double length, bool dash, OdUInt8 flags = 0, double startWidth = 0.0,
                              double endWidth = 0.0, OdUInt8 widthFlags = 0, OdUInt8 cap = 0)
{
  OdDgLineCodeStrokeInfo s;
  s.length = length;
  s.strokeFlags = OdUInt8(flags | (dash ? 1 : 0));
  s.startWidth = startWidth;
  s.endWidth = endWidth;
  s.widthFlags = widthFlags;
  s.capCode = cap;
  return s;
}

OdGeExtents3d blockExtents(const OdDbObjectId& blockId)
{
  OdGeExtents3d box;
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObject().get());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
  {
    OdGeExtents3d one;
    if (it->entity()->getGeomExtents(one) == eOk)
      box.addExt(one);
  }
  return box;
}

// The sixteen bytes as one little-endian number's low 64 bits: enough to
// see that identifiers follow each other.
OdUInt64 low64(const OdUInt8* id)
{
  OdUInt64 v = 0;
  for (int i = 7; i >= 0; --i)
    v = v << 8 | id[i];
  return v;
}
} // namespace

TEST_F(LineStyleDefinitions, AFileLineCodeGivesADefinitionWithItsFlagsUnitsAndStrokePattern)
{
  const OdUInt64 handle = freeHandle(0);
  const OdDgElementId code = lineCode("dash gap", {stroke(3000, true), stroke(1000, false)}, handle);
  OdDgLineStyleTableRecordPtr style = fileStyle("Dash:Gap", code);
  style->setFlagB3(true);
  style->setFlagB7(true);
  style->setFlagBit1(true);
  OdDgLineStyleTableRecordPtr plain = fileStyle("Plain", lineCode("one stroke", {stroke(500, true)}));
  plain->setUnitsType(0);

  OdDgnImportLineStyleContext context(dgn.get(), drawing.get());
  OdDbLinetypeTableRecordPtr made = context.importLineStyle(style.get());
  ASSERT_FALSE(made.isNull());
  // The dash array is in storage units, the definition keeps UORs.
  ASSERT_EQ(made->numDashes(), 2);
  EXPECT_DOUBLE_EQ(made->dashLengthAt(0), 3.0);
  EXPECT_DOUBLE_EQ(made->dashLengthAt(1), -1.0);
  OdDbLSDefinitionPtr definition = definitionOf(made.get());
  ASSERT_FALSE(definition.isNull());
  EXPECT_TRUE(definition->fileStyle());
  EXPECT_EQ(definition->unitsType(), 1);
  EXPECT_DOUBLE_EQ(definition->unitsScale(), 0.01);  // 100 UORs per master unit
  EXPECT_TRUE(definition->styleOption3());
  EXPECT_FALSE(definition->styleOption5());
  EXPECT_TRUE(definition->styleOption7());
  EXPECT_TRUE(definition->styleFlag1());
  EXPECT_EQ(definition->name(), OdString(L"Dash Gap"));
  EXPECT_DOUBLE_EQ(definition->scale(), OdDbLSDefinition::createObject()->scale());
  OdDbLSStrokePatternComponentPtr pattern = open<OdDbLSStrokePatternComponent>(definition->topComponent());
  ASSERT_FALSE(pattern.isNull());
  EXPECT_EQ(pattern->componentType(), 3);
  EXPECT_EQ(pattern->description(), OdString(L"dash gap"));
  EXPECT_EQ(std::memcmp(pattern->componentId(), definition->componentId(), 16), 0);
  EXPECT_EQ(code.getHandle(), handle);
  EXPECT_EQ(componentName(pattern->objectId()), named("StrokePattern", handle));
  ASSERT_EQ(pattern->numStrokes(), 2u);
  EXPECT_TRUE(pattern->strokeAt(0)->dash);
  EXPECT_DOUBLE_EQ(pattern->strokeAt(0)->length, 3000.0);
  EXPECT_FALSE(pattern->strokeAt(1)->dash);
  EXPECT_DOUBLE_EQ(pattern->strokeAt(1)->length, 1000.0);

  // One stroke draws solid, yet the style keeps its definition; units
  // type 0 means master units already.
  OdDbLinetypeTableRecordPtr solid = context.importLineStyle(plain.get());
  ASSERT_FALSE(solid.isNull());
  EXPECT_EQ(solid->numDashes(), 0);
  OdDbLSDefinitionPtr solidDefinition = definitionOf(solid.get());
  ASSERT_FALSE(solidDefinition.isNull());
  EXPECT_DOUBLE_EQ(solidDefinition->unitsScale(), 1.0);
  // A second conversion finds the linetype and makes nothing new.
  const OdUInt32 before = components()->numEntries();
  EXPECT_EQ(context.importLineStyle(style.get())->objectId(), made->objectId());
  EXPECT_EQ(components()->numEntries(), before);
  // Another context, another style of the same record: a component of its
  // own under a name of its own; the first keeps its name.
  OdDgnImportLineStyleContext later(dgn.get(), drawing.get());
  OdDbLinetypeTableRecordPtr again = later.importLineStyle(fileStyle("Again", code).get());
  ASSERT_FALSE(again.isNull());
  const OdDbObjectId againTop = definitionOf(again.get())->topComponent();
  EXPECT_NE(againTop, pattern->objectId());
  EXPECT_EQ(componentName(againTop), named("StrokePattern", handle) + L"-1");
  EXPECT_EQ(componentName(pattern->objectId()), named("StrokePattern", handle));
}

TEST_F(LineStyleDefinitions, StrokesKeepTheirFlagsWidthsTapersAndCaps)
{
  struct Case
  {
    bool dash;
    OdUInt8 flags;
    double start, end;
    OdUInt8 widthFlags;
    double expectedEnd;
    bool no3, no4, option1, option2;
  };
  // Width flags bit 2 lets a stroke widen, bit 3 narrow; gaps never carry
  // the inverted bits 3 and 4.
  const Case cases[] = {
    {true, 0x00, 1, 3, 0x0, 1, true, true, false, false},
    {true, 0x18, 1, 3, 0x4, 3, false, false, false, false},
    {true, 0x02, 3, 1, 0x0, 3, true, true, true, false},
    {true, 0x04, 3, 1, 0x9, 1, true, true, false, true},
    {false, 0x18, 2, 2, 0x2, 2, false, false, false, false},
  };
  std::vector<OdDgLineCodeStrokeInfo> strokes;
  for (const Case& c : cases)
    strokes.push_back(stroke(10, c.dash, c.flags, c.start, c.end, c.widthFlags, OdUInt8(strokes.size())));
  OdDgLineStyleTableRecordPtr style = fileStyle("Widths", lineCode("widths", strokes));
  OdDgnImportLineStyleContext context(dgn.get(), drawing.get());
  OdDbLinetypeTableRecordPtr made = context.importLineStyle(style.get());
  ASSERT_FALSE(made.isNull());
  OdDbLSStrokePatternComponentPtr pattern =
      open<OdDbLSStrokePatternComponent>(definitionOf(made.get())->topComponent());
  ASSERT_FALSE(pattern.isNull());
  ASSERT_EQ(pattern->numStrokes(), OdUInt32(std::size(cases)));
  for (OdUInt32 i = 0; i < pattern->numStrokes(); ++i)
  {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    const OdDbLSStroke* s = pattern->strokeAt(i);
    EXPECT_EQ(s->dash, c.dash);
    EXPECT_DOUBLE_EQ(s->startWidth, c.start);
    EXPECT_DOUBLE_EQ(s->endWidth, c.expectedEnd);
    EXPECT_EQ(s->noStrokeOption3, c.no3);
    EXPECT_EQ(s->noStrokeOption4, c.no4);
    EXPECT_EQ(s->strokeOption1, c.option1);
    EXPECT_EQ(s->strokeOption2, c.option2);
    EXPECT_EQ(s->widthMode, c.widthFlags & 3);
    EXPECT_EQ(s->capMode, OdInt32(i));
  }
}

TEST_F(LineStyleDefinitions, APhaseIsAFractionACentreOrADistanceByTheOptions)
{
  struct Case
  {
    OdUInt32 options;
    OdInt32 mode;
    bool asFraction, asDistance;
  };
  const Case cases[] = {{0x01, 1, true, false}, {0x21, 1, true, false}, {0x20, 2, false, false},
                        {0x00, 0, false, true}, {0x18, 0, false, true}};
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.options);
    const std::string name = "Phase" + std::to_string(n++);
    OdDgLineStyleTableRecordPtr style = fileStyle(
        name.c_str(), lineCode("phase", {stroke(4, true), stroke(2, false)}, 0, c.options, 0.25, 7));
    OdDgnImportLineStyleContext context(dgn.get(), drawing.get());
    OdDbLinetypeTableRecordPtr made = context.importLineStyle(style.get());
    ASSERT_FALSE(made.isNull());
    OdDbLSStrokePatternComponentPtr pattern =
        open<OdDbLSStrokePatternComponent>(definitionOf(made.get())->topComponent());
    ASSERT_FALSE(pattern.isNull());
    EXPECT_EQ(pattern->phaseMode(), c.mode);
    EXPECT_DOUBLE_EQ(pattern->phaseFraction(), c.asFraction ? 0.25 : 0.0);
    EXPECT_DOUBLE_EQ(pattern->phase(), c.asDistance ? 0.25 : 0.0);
    EXPECT_EQ(pattern->maxIterations(), 7);
    EXPECT_EQ(pattern->lineCodeOption3(), (c.options & 0x8) != 0);
    EXPECT_EQ(pattern->lineCodeOption4(), (c.options & 0x10) != 0);
  }
}

TEST_F(LineStyleDefinitions, PointSymbolsBecomeBlocksPlacedByTheirFlags)
{
  const OdDgElementId cell = symbolCell({{0, 0, 4, 0}, {0, 0, 0, 2}});
  const OdDgElementId plain = pointSymbol("plain", cell, 1.0);
  const OdDgElementId half = pointSymbol("double scale", cell, 2.0);
  const OdDgElementId base = lineCode("base", {stroke(20, true), stroke(10, false)});
  struct Placement
  {
    OdUInt16 flags;
    OdUInt16 stroke;
    OdUInt16 vertexMask;  // 0: on the stroke
    bool useHalf;
  };
  // Bit 2 the start, bit 4 the end, bit 3 every vertex; otherwise the
  // stroke the symbol names.
  const Placement placements[] = {
    {0x0004 | 0x0400 | 0x0800, 0, 4, false},
    {0x0010 | 0x4000 | 0x0040, 0, 16, false},
    {0x0008 | 0x8000 | 0x0020 | 0x0002, 0, 8, true},
    {0x0100 | 0x0200 | 0x0001, 1, 0, true},
  };
  const OdDgElementId point = define<OdDgLinePointResource>(
      OdDgLineStyleResource::kLinePoint, "points",
      [&](OdDgLinePointResource& p) {
        p.setLineCodeType(kLsTypeLineCode);
        p.setLineCodeHandle(base.getHandle());
        for (const Placement& placement : placements)
        {
          OdDgLinePointSymbolInfo s;
          s.setType(kLsTypePointSymbolV8);
          s.handle = (placement.useHalf ? half : plain).getHandle();
          s.strokeNumber = placement.stroke;
          s.flags = placement.flags;
          s.setOffset(1.5, -0.5);
          s.rotation = 90.0;  // degrees as stored
          p.addSymbol(s);
        }
      });
  OdDgLineStyleTableRecordPtr style = fileStyle("Points", point);
  OdDgnImportLineStyleContext context(dgn.get(), drawing.get());
  OdDbLinetypeTableRecordPtr made = context.importLineStyle(style.get());
  ASSERT_FALSE(made.isNull());
  // The dash array is the base line code's.
  ASSERT_EQ(made->numDashes(), 2);
  EXPECT_DOUBLE_EQ(made->dashLengthAt(0), 0.02);
  OdDbLSPointComponentPtr points = open<OdDbLSPointComponent>(definitionOf(made.get())->topComponent());
  ASSERT_FALSE(points.isNull());
  EXPECT_EQ(points->componentType(), 4);
  EXPECT_EQ(componentName(points->objectId()), named("Point", point.getHandle()));
  OdDbLSStrokePatternComponentPtr basePattern = open<OdDbLSStrokePatternComponent>(points->baseStrokeComponent());
  ASSERT_FALSE(basePattern.isNull());
  EXPECT_EQ(basePattern->numStrokes(), 2u);
  ASSERT_EQ(points->numSymbols(), OdUInt32(std::size(placements)));
  for (const Placement& placement : placements)
  {
    SCOPED_TRACE(placement.flags);
    const OdDbLSSymbolPlacement* p = placement.vertexMask ? points->findSymbolAtVertex(placement.vertexMask)
                                                          : points->findSymbolAtStroke(placement.stroke);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->vertexMask, placement.vertexMask);
    EXPECT_EQ(p->strokeNumber, placement.vertexMask ? -1 : OdInt32(placement.stroke));
    EXPECT_EQ(p->noFlag8, (placement.flags & 0x100) == 0);
    EXPECT_EQ(p->noFlag9, (placement.flags & 0x200) == 0);
    EXPECT_EQ(p->noFlag10, (placement.flags & 0x400) == 0);
    EXPECT_EQ(p->flag11, (placement.flags & 0x800) != 0);
    EXPECT_EQ(p->flag14, (placement.flags & 0x4000) != 0);
    EXPECT_EQ(p->flag15, (placement.flags & 0x8000) != 0);
    EXPECT_EQ(p->symbolMode, placement.flags & 3);
    EXPECT_EQ(p->strokeMode, (placement.flags & 0x40) ? 1 : ((placement.flags & 0x20) ? 2 : 0));
    EXPECT_DOUBLE_EQ(p->xOffset, 1.5);
    EXPECT_DOUBLE_EQ(p->yOffset, -0.5);
    EXPECT_NEAR(p->angle, kPi / 2, 1e-12);
    OdDbLSSymbolComponentPtr symbol = open<OdDbLSSymbolComponent>(p->symbolComponent);
    ASSERT_FALSE(symbol.isNull());
    EXPECT_EQ(symbol->componentType(), 1);
    EXPECT_TRUE(symbol->symbolFlag0());
    EXPECT_EQ(componentName(symbol->objectId()), named("Symbol", (placement.useHalf ? half : plain).getHandle()));
  }
  // Two placements share each symbol: one component each.
  const OdDbObjectId plainId = points->findSymbolAtVertex(4)->symbolComponent;
  const OdDbObjectId halfId = points->findSymbolAtVertex(8)->symbolComponent;
  EXPECT_EQ(points->findSymbolAtVertex(16)->symbolComponent, plainId);
  EXPECT_EQ(points->findSymbolAtStroke(1)->symbolComponent, halfId);
  OdDbLSSymbolComponentPtr whole = open<OdDbLSSymbolComponent>(plainId);
  OdDbLSSymbolComponentPtr halved = open<OdDbLSSymbolComponent>(halfId);
  EXPECT_DOUBLE_EQ(halved->symbolScale(), 2.0);
  EXPECT_DOUBLE_EQ(halved->symbolScale2(), 2.0);
  EXPECT_DOUBLE_EQ(whole->symbolScale(), 1.0);
  // The same cell, drawn at half its size for the symbol of scale 2.
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(whole->symbolBlock().openObject().get());
  ASSERT_FALSE(block.isNull());
  EXPECT_TRUE(block->isAnonymous());
  EXPECT_NE(whole->symbolBlock(), halved->symbolBlock());
  const OdGeExtents3d full = blockExtents(whole->symbolBlock()), small = blockExtents(halved->symbolBlock());
  ASSERT_TRUE(full.isValidExtents());
  ASSERT_TRUE(small.isValidExtents());
  const double fullWidth = full.maxPoint().x - full.minPoint().x;
  EXPECT_GT(fullWidth, 0.0);
  EXPECT_NEAR(small.maxPoint().x - small.minPoint().x, fullWidth / 2, 1e-9);
  EXPECT_NEAR(small.maxPoint().y - small.minPoint().y, (full.maxPoint().y - full.minPoint().y) / 2, 1e-9);
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    EXPECT_EQ(it->entity()->colorIndex(), 0);  // by block
}

TEST_F(LineStyleDefinitions, ALinePointWithoutItsBasePatternRidesOnTheSolidInternalCode)
{
  const OdDgElementId cell = symbolCell({{0, 0, 1, 1}});
  const OdDgElementId symbol = pointSymbol("dot", cell, 1.0);
  const OdDgElementId point = define<OdDgLinePointResource>(
      OdDgLineStyleResource::kLinePoint, "orphan", [&](OdDgLinePointResource& p) {
        p.setLineCodeType(kLsTypeLineCode);
        p.setLineCodeId(40);  // no line code at that position
        OdDgLinePointSymbolInfo s;
        s.setType(kLsTypePointSymbolV8);
        s.handle = symbol.getHandle();
        p.addSymbol(s);
      });
  OdDgnImportLineStyleContext context(dgn.get(), drawing.get());
  OdDbLinetypeTableRecordPtr made = context.importLineStyle(fileStyle("Orphan", point).get());
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(made->numDashes(), 0);
  OdDbLSPointComponentPtr points = open<OdDbLSPointComponent>(definitionOf(made.get())->topComponent());
  ASSERT_FALSE(points.isNull());
  OdDbLSInternalComponentPtr base = open<OdDbLSInternalComponent>(points->baseStrokeComponent());
  ASSERT_FALSE(base.isNull());
  EXPECT_EQ(componentName(base->objectId()), OdString(L"DGN0"));
  EXPECT_EQ(base->componentType(), 6);
  EXPECT_EQ(base->lineCode(), 0);
  EXPECT_FALSE(base->hardwareStyle());
  EXPECT_TRUE(base->description().isEmpty());
  ASSERT_EQ(base->numStrokes(), 1u);
  EXPECT_TRUE(base->strokeAt(0)->dash);
  EXPECT_EQ(base->strokeAt(0)->length, std::numeric_limits<double>::max());
  EXPECT_EQ(points->numSymbols(), 1u);
}

TEST_F(LineStyleDefinitions, CompoundsAreMadeOnceAndNameInternalCodesByTheTopBit)
{
  const OdUInt64 inner = freeHandle(10), outer = freeHandle(11);
  const OdDgElementId code = lineCode("code", {stroke(6, true), stroke(2, false)});
  auto component = [](int kind, OdUInt64 handle, OdUInt32 id, double offset) {
    OdDgCompoundComponentInfo c;
    c.setType(kind);
    c.handle = handle;
    c.id = OdInt32(id);
    c.offset = offset;
    return c;
  };
  // The inner compound lists itself; the outer lists the inner.
  define<OdDgCompoundLineStyleResource>(
      OdDgLineStyleResource::kCompound, "inner",
      [&](OdDgCompoundLineStyleResource& c) {
        c.addComponent(component(kLsTypeCompound, inner, 0, 0.0));
        c.addComponent(component(kLsTypeNone, 0, 0x80000003u, 2.0));
        c.addComponent(component(kLsTypeNone, 0, 0x80000008u, -1.0));
        c.addComponent(component(kLsTypeNone, 0, 5u, 4.0));
        c.addComponent(component(kLsTypeLineCode, code.getHandle(), 0, 0.5));
        c.addComponent(component(kLsTypeLinePoint, 0, 77, 9.0));  // nothing there: skipped
      },
      inner);
  const OdDgElementId top = define<OdDgCompoundLineStyleResource>(
      OdDgLineStyleResource::kCompound, "outer",
      [&](OdDgCompoundLineStyleResource& c) { c.addComponent(component(kLsTypeCompound, inner, 0, 3.0)); }, outer);
  ASSERT_EQ(top.getHandle(), outer);
  OdDgnImportLineStyleContext context(dgn.get(), drawing.get());
  OdDbLinetypeTableRecordPtr made = context.importLineStyle(fileStyle("Nest", top).get());
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(made->numDashes(), 0);  // compounds draw continuous as linetypes
  OdDbLSCompoundComponentPtr outerPart = open<OdDbLSCompoundComponent>(definitionOf(made.get())->topComponent());
  ASSERT_FALSE(outerPart.isNull());
  EXPECT_EQ(outerPart->componentType(), 2);
  EXPECT_EQ(outerPart->description(), OdString(L"outer"));
  EXPECT_EQ(componentName(outerPart->objectId()), named("Compound", outer));
  ASSERT_EQ(outerPart->numComponents(), 1u);
  EXPECT_DOUBLE_EQ(outerPart->offsetAt(0), 3.0);
  OdDbLSCompoundComponentPtr innerPart = open<OdDbLSCompoundComponent>(outerPart->componentAt(0));
  ASSERT_FALSE(innerPart.isNull());
  EXPECT_EQ(componentName(innerPart->objectId()), named("Compound", inner));
  struct Part
  {
    const wchar_t* name;  // null: not an internal code
    double offset;
  };
  const Part parts[] = {{nullptr, 0.0}, {L"DGN3", 2.0}, {L"DGN0", -1.0}, {L"DGN0", 4.0}, {nullptr, 0.5}};
  ASSERT_EQ(innerPart->numComponents(), OdUInt32(std::size(parts)));
  EXPECT_EQ(innerPart->componentAt(0), innerPart->objectId());  // itself, through the map
  for (OdUInt32 i = 0; i < innerPart->numComponents(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(innerPart->offsetAt(i), parts[i].offset);
    if (parts[i].name)
      EXPECT_EQ(componentName(innerPart->componentAt(i)), OdString(parts[i].name));
  }
  EXPECT_FALSE(open<OdDbLSStrokePatternComponent>(innerPart->componentAt(4)).isNull());
  // A part of a compound is a hardware code: its number with bit 31.
  OdDbLSInternalComponentPtr three = open<OdDbLSInternalComponent>(innerPart->componentAt(1));
  ASSERT_FALSE(three.isNull());
  EXPECT_EQ(three->lineCode(), 3);
  EXPECT_TRUE(three->hardwareStyle());
  EXPECT_EQ(OdUInt32(three->hardwareLineCode()), 0x80000003u);
  EXPECT_TRUE(three->description().isEmpty());
  int compounds = 0;
  for (OdDbDictionaryIteratorPtr it = components()->newIterator(); !it->done(); it->next())
    compounds += OdDbLSCompoundComponent::cast(it->getObject().get()).isNull() ? 0 : 1;
  EXPECT_EQ(compounds, 2);
}

TEST_F(LineStyleDefinitions, InternalCodesCarryTheirScreenPatternAsAnInternalComponent)
{
  // Entry ids 1 to 7 without RSC styles of their names.
  importLineStyles(importer, dgn.get(), drawing.get());
  for (OdUInt32 code = 1; code <= 7; ++code)
  {
    SCOPED_TRACE(code);
    OdString name;
    name.format(L"DGN%u", code);
    OdDbLinetypeTableRecordPtr made = linetype(name);
    ASSERT_FALSE(made.isNull());
    OdDbLSDefinitionPtr definition = definitionOf(made.get());
    ASSERT_FALSE(definition.isNull());
    EXPECT_TRUE(definition->styleOption3());
    EXPECT_FALSE(definition->fileStyle());
    OdDbLSInternalComponentPtr internal = open<OdDbLSInternalComponent>(definition->topComponent());
    ASSERT_FALSE(internal.isNull());
    EXPECT_EQ(componentName(internal->objectId()), name);
    EXPECT_EQ(internal->description(), name);
    EXPECT_EQ(internal->lineCode(), OdInt32(code));
    EXPECT_FALSE(internal->hardwareStyle());
    EXPECT_EQ(internal->hardwareLineCode(), OdInt32(code));
    // The strokes are the screen pattern at a thousandth of a unit per
    // pixel, dashes where the pattern has dashes or dots.
    const InternalLineCodePattern pattern = internalLineCodePattern(code);
    ASSERT_EQ(internal->numStrokes(), OdUInt32(pattern.dashes.size()));
    for (OdUInt32 i = 0; i < internal->numStrokes(); ++i)
    {
      EXPECT_NEAR(internal->strokeAt(i)->length, std::fabs(pattern.dashes[i]) * 0.001, 1e-15);
      EXPECT_EQ(internal->strokeAt(i)->dash, pattern.dashes[i] >= 0);
    }
  }
}

TEST_F(LineStyleDefinitions, EveryComponentTakesTheNextIdentifier)
{
  const OdDgElementId cell = symbolCell({{0, 0, 1, 0}});
  const OdDgElementId symbol = pointSymbol("s", cell, 1.0);
  const OdDgElementId base = lineCode("b", {stroke(2, true), stroke(1, false)});
  const OdDgElementId point = define<OdDgLinePointResource>(
      OdDgLineStyleResource::kLinePoint, "p", [&](OdDgLinePointResource& p) {
        p.setLineCodeType(kLsTypeLineCode);
        p.setLineCodeHandle(base.getHandle());
        OdDgLinePointSymbolInfo s;
        s.setType(kLsTypePointSymbolV8);
        s.handle = symbol.getHandle();
        p.addSymbol(s);
      });
  OdDgnImportLineStyleContext context(dgn.get(), drawing.get());
  OdUInt8 seed[16];
  std::memcpy(seed, context.componentSeed(), 16);
  OdDbLinetypeTableRecordPtr made = context.importLineStyle(fileStyle("Ids", point).get());
  ASSERT_FALSE(made.isNull());
  OdDbLSPointComponentPtr points = open<OdDbLSPointComponent>(definitionOf(made.get())->topComponent());
  ASSERT_FALSE(points.isNull());
  // The point first, then its base pattern, then its symbol.
  const OdDbObjectId order[] = {points->objectId(), points->baseStrokeComponent(), points->symbolAt(0)->symbolComponent};
  for (std::size_t i = 0; i < std::size(order); ++i)
  {
    SCOPED_TRACE(i);
    OdDbLSComponentPtr component = open<OdDbLSComponent>(order[i]);
    ASSERT_FALSE(component.isNull());
    EXPECT_EQ(low64(component->componentId()) - low64(seed), OdUInt64(i));
    EXPECT_EQ(std::memcmp(component->componentId() + 8, seed + 8, 8), 0);
  }
  EXPECT_EQ(low64(context.componentSeed()) - low64(seed), 3u);
}

TEST_F(LineStyleDefinitions, RscStylesNumberTheirComponentsWithTheirFileNameAndNeverTakeAGivenName)
{
  using namespace rsctest;
  const std::string file = "vt_lsdef_" + std::to_string(::getpid()) + ".rsc";
  TempFile rsc(file, buildLineStyleFile({
                         {kLsLC, {{1, rsctest::lineCode({{4.0, true}, {2.0, false}})}, {2, rsctest::lineCode({{1.0, true}, {1.0, false}})}}},
                         {kLsNM, {{1, nameTable({{kLsLC, 1, "Rail"}, {kLsLC, 2, "Tie"}})}}},
                     }));
  odDgReleaseRscLineStyleMap();
  OdDgLineStyleDefRscMap::loadFile(rsc.od());
  const OdDgLineStyleTableRecordPtr rail = rscStyle("Rail"), tie = rscStyle("Tie");
  const OdString base(file.c_str());
  auto expected = [&](int n) {
    OdString text;
    text.format(L"%ls-StrokePattern-%d", base.c_str(), n);
    return text;
  };
  OdDbObjectId railTop;
  {
    OdDgnImportLineStyleContext context(dgn.get(), drawing.get());
    OdDbLinetypeTableRecordPtr made = context.importLineStyle(rail.get());
    ASSERT_FALSE(made.isNull());
    OdDbLSDefinitionPtr definition = definitionOf(made.get());
    ASSERT_FALSE(definition.isNull());
    EXPECT_FALSE(definition->fileStyle());
    EXPECT_EQ(definition->unitsType(), OdDbLSDefinition::createObject()->unitsType());
    railTop = definition->topComponent();
    EXPECT_EQ(componentName(railTop), expected(1));
  }
  // A second context numbers from 1 again: the name the first one gave
  // stays with its component, the new component takes the next free one.
  OdDgnImportLineStyleContext context(dgn.get(), drawing.get());
  OdDbLinetypeTableRecordPtr made = context.importLineStyle(tie.get());
  ASSERT_FALSE(made.isNull());
  const OdDbObjectId tieTop = definitionOf(made.get())->topComponent();
  EXPECT_EQ(componentName(tieTop), expected(2));
  EXPECT_EQ(components()->getAt(expected(1)), railTop);
  EXPECT_EQ(open<OdDbLSStrokePatternComponent>(railTop)->strokeAt(0)->length, 4.0);
  EXPECT_EQ(open<OdDbLSStrokePatternComponent>(tieTop)->strokeAt(0)->length, 1.0);
  odDgReleaseRscLineStyleMap();
}

TEST_F(LineStyleDefinitions, UnitsThatWouldDivideByZeroAndSymbolsOfScaleZeroCountAsOne)
{
  // So few UORs that a master unit holds next to none of them: dividing
  // by that would give a units scale of 1e13.
  OdDgModelPtr model = OdDgModel::cast(dgn->getDefaultModelId().openObject().get());
  OdDgStorageUnitDefinition storage = model->getStorageUnit();
  storage.uorPerStorage = 1e-12;
  model->setStorageUnit(storage);
  ASSERT_DOUBLE_EQ(model->getStorageUnit().uorPerStorage, 1e-12);
  const OdDgElementId cell = symbolCell({{0, 0, 2, 0}});
  // A stored scale of 0, which the setter refuses but a file may hold: the
  // symbol is drawn at its own size, not divided by 0.
  const OdDgElementId zero = define<OdDgPointSymbolResource>(
      OdDgLineStyleResource::kPointSymbol, "zero", [&](OdDgPointSymbolResource& symbol) {
        symbol.setSymbolHandle(cell.getHandle());
        symbol.applyScale(0.0);
      });
  const OdDgElementId one = pointSymbol("one", cell, 1.0);
  const OdDgElementId point = define<OdDgLinePointResource>(
      OdDgLineStyleResource::kLinePoint, "p", [&](OdDgLinePointResource& p) {
        for (const OdDgElementId& s : {zero, one})
        {
          OdDgLinePointSymbolInfo info;
          info.setType(kLsTypePointSymbolV8);
          info.handle = s.getHandle();
          info.strokeNumber = OdUInt16(s == zero ? 0 : 1);
          p.addSymbol(info);
        }
      });
  OdDgnImportLineStyleContext context(dgn.get(), drawing.get());
  OdDbLinetypeTableRecordPtr made = context.importLineStyle(fileStyle("Zero", point).get());
  ASSERT_FALSE(made.isNull());
  OdDbLSDefinitionPtr definition = definitionOf(made.get());
  ASSERT_FALSE(definition.isNull());
  EXPECT_DOUBLE_EQ(definition->unitsScale(), 1.0);
  EXPECT_TRUE(std::isfinite(definition->unitsScale()));
  OdDbLSPointComponentPtr points = open<OdDbLSPointComponent>(definition->topComponent());
  ASSERT_FALSE(points.isNull());
  ASSERT_EQ(points->numSymbols(), 2u);
  const OdGeExtents3d a = blockExtents(
      open<OdDbLSSymbolComponent>(points->findSymbolAtStroke(0)->symbolComponent)->symbolBlock());
  const OdGeExtents3d b = blockExtents(
      open<OdDbLSSymbolComponent>(points->findSymbolAtStroke(1)->symbolComponent)->symbolBlock());
  ASSERT_TRUE(a.isValidExtents());
  EXPECT_TRUE(a.minPoint().isEqualTo(b.minPoint()));
  EXPECT_TRUE(a.maxPoint().isEqualTo(b.maxPoint()));
}

TEST_F(LineStyleDefinitions, WithoutTheLineStyleClassesTheDefinitionFailsAndTheLinetypeKeepsItsDashes)
{
  if (!lineStyleClasses.owns())
    GTEST_SKIP() << "the line-style classes belong to the program here";
  OdDgLineStyleTableRecordPtr style = fileStyle("Dashes", lineCode("d", {stroke(2000, true), stroke(1000, false)}));
  odDbLSUnregisterClasses();
  int raised = eOk;
  {
    OdDgnImportLineStyleContext context(dgn.get(), drawing.get());
    try
    {
      context.importLineStyle(style.get());
    }
    catch (const OdError& error)
    {
      raised = error.code();
    }
  }
  const bool dictionaryMade = !getLineStyleComponentDictionaryId(drawing.get(), false).isNull();
  odDbLSRegisterClasses();
  EXPECT_EQ(raised, eNotInitializedYet);
  // The linetype was made with its dashes before the definition was asked
  // for.
  OdDbLinetypeTableRecordPtr made = linetype(L"Dashes");
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(made->numDashes(), 2);
  EXPECT_DOUBLE_EQ(made->dashLengthAt(0), 2.0);
  EXPECT_TRUE(made->extensionDictionary().isNull());
  EXPECT_FALSE(dictionaryMade);
}

TEST_F(LineStyleDefinitions, WithoutTheLineStyleClassesTheTableStepGivesEveryStyleItsDashedLinetype)
{
  if (!lineStyleClasses.owns())
    GTEST_SKIP() << "the line-style classes belong to the program here";
  const OdDgElementId dashes = fileStyle("Dashes", lineCode("d", {stroke(2000, true), stroke(1000, false)}))->elementId();
  const OdDgElementId solid = fileStyle("Continuous", lineCode("s", {stroke(500, true)}))->elementId();
  odDbLSUnregisterClasses();
  bool ran = true;
  try
  {
    importLineStyles(importer, dgn.get(), drawing.get());
  }
  catch (...)
  {
    ran = false;
  }
  odDbLSRegisterClasses();
  ASSERT_TRUE(ran);
  for (const wchar_t* name : {L"DGN1", L"DGN2", L"DGN3", L"DGN4", L"DGN5", L"DGN6", L"DGN7"})
  {
    OdDbLinetypeTableRecordPtr internal = linetype(name);
    ASSERT_FALSE(internal.isNull()) << OdString(name).c_str();
    EXPECT_GT(internal->numDashes(), 0);
    EXPECT_TRUE(internal->extensionDictionary().isNull());
  }
  OdDbLinetypeTableRecordPtr made = linetype(L"Dashes");
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(importer.getImportedObjectId(dashes), made->objectId());
  EXPECT_EQ(made->numDashes(), 2);
  EXPECT_TRUE(made->extensionDictionary().isNull());
  OdDbLinetypeTableRecordPtr ownContinuous = linetype(L"Continuous_DGN");
  ASSERT_FALSE(ownContinuous.isNull());
  EXPECT_EQ(importer.getImportedObjectId(solid), ownContinuous->objectId());
  EXPECT_EQ(importer.getDgnContinuousLinetypeId(), ownContinuous->objectId());
}

TEST_F(LineStyleDefinitions, AStyleByNameBringsItsWholeDefinitionIntoTheTarget)
{
  const OdDgElementId cell = symbolCell({{0, 0, 3, 0}, {0, 0, 0, 1}});
  const OdDgElementId symbol = pointSymbol("mark", cell, 1.0);
  const OdDgElementId base = lineCode("base", {stroke(5000, true), stroke(2000, false)});
  const OdDgElementId point = define<OdDgLinePointResource>(
      OdDgLineStyleResource::kLinePoint, "marks", [&](OdDgLinePointResource& p) {
        p.setLineCodeType(kLsTypeLineCode);
        p.setLineCodeHandle(base.getHandle());
        OdDgLinePointSymbolInfo s;
        s.setType(kLsTypePointSymbolV8);
        s.handle = symbol.getHandle();
        s.strokeNumber = 1;
        p.addSymbol(s);
      });
  const OdUInt64 handle = freeHandle(20);
  define<OdDgCompoundLineStyleResource>(
      OdDgLineStyleResource::kCompound, "rail",
      [&](OdDgCompoundLineStyleResource& c) {
        for (OdUInt64 part : {handle, point.getHandle()})
        {
          OdDgCompoundComponentInfo info;
          info.setType(part == handle ? kLsTypeCompound : kLsTypeLinePoint);
          info.handle = part;
          info.offset = 2.0;
          c.addComponent(info);
        }
      },
      handle);
  fileStyle("Rail", dgn->getElementId(handle));
  // No run is on: the call puts the element importers in place for
  // itself and takes them away again.
  unregisterElementImportPEs();
  ASSERT_TRUE(OdDgElement::desc()->getX(OdDgnImportPE::desc()).isNull());

  OdDgnImportLineStylePtr byName = OdDgnImportLineStyleImpl::createObject();
  const OdDbObjectId id = byName->importLineStyle(dgn.get(), drawing.get(), L"Rail");
  EXPECT_TRUE(OdDgElement::desc()->getX(OdDgnImportPE::desc()).isNull());
  registerElementImportPEs(false);
  OdDbLinetypeTableRecordPtr made = open<OdDbLinetypeTableRecord>(id);
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(made->objectId(), linetype(L"Rail")->objectId());
  OdDbLSDefinitionPtr definition = definitionOf(made.get());
  ASSERT_FALSE(definition.isNull());
  EXPECT_EQ(definition->database(), drawing.get());
  EXPECT_TRUE(definition->fileStyle());
  EXPECT_DOUBLE_EQ(definition->unitsScale(), 0.01);
  OdDbLSCompoundComponentPtr rail = open<OdDbLSCompoundComponent>(definition->topComponent());
  ASSERT_FALSE(rail.isNull());
  EXPECT_EQ(rail->database(), drawing.get());
  EXPECT_EQ(std::memcmp(rail->componentId(), definition->componentId(), 16), 0);
  EXPECT_EQ(componentName(rail->objectId()), named("Compound", handle));
  ASSERT_EQ(rail->numComponents(), 2u);
  EXPECT_EQ(rail->componentAt(0), rail->objectId());
  EXPECT_DOUBLE_EQ(rail->offsetAt(1), 2.0);
  OdDbLSPointComponentPtr marks = open<OdDbLSPointComponent>(rail->componentAt(1));
  ASSERT_FALSE(marks.isNull());
  EXPECT_EQ(componentName(marks->objectId()), named("Point", point.getHandle()));
  OdDbLSStrokePatternComponentPtr pattern = open<OdDbLSStrokePatternComponent>(marks->baseStrokeComponent());
  ASSERT_FALSE(pattern.isNull());
  ASSERT_EQ(pattern->numStrokes(), 2u);
  EXPECT_DOUBLE_EQ(pattern->strokeAt(0)->length, 5000.0);
  ASSERT_EQ(marks->numSymbols(), 1u);
  OdDbLSSymbolComponentPtr mark = open<OdDbLSSymbolComponent>(marks->findSymbolAtStroke(1)->symbolComponent);
  ASSERT_FALSE(mark.isNull());
  EXPECT_EQ(mark->database(), drawing.get());
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(mark->symbolBlock().openObject().get());
  ASSERT_FALSE(block.isNull());
  EXPECT_EQ(block->database(), drawing.get());
  EXPECT_TRUE(block->isAnonymous());
  EXPECT_EQ(block->entityIds().size(), 2u);
  // Asked again, the linetype the target has is the answer.
  EXPECT_EQ(byName->importLineStyle(dgn.get(), drawing.get(), L"Rail"), id);
}

namespace
{
// The object and the components it reaches, each once.
void collectComponents(const OdDbObjectId& id, std::set<OdDbObjectId>& seen)
{
  if (id.isNull() || !seen.insert(id).second)
    return;
  OdDbObjectPtr object = id.openObject();
  if (const OdDbLSCompoundComponent* compound = OdDbLSCompoundComponent::cast(object.get()).get())
    for (OdUInt32 i = 0; i < compound->numComponents(); ++i)
      collectComponents(compound->componentAt(i), seen);
  else if (const OdDbLSPointComponent* point = OdDbLSPointComponent::cast(object.get()).get())
  {
    collectComponents(point->baseStrokeComponent(), seen);
    for (OdUInt32 i = 0; i < point->numSymbols(); ++i)
      collectComponents(point->symbolAt(i)->symbolComponent, seen);
  }
}
} // namespace

TEST_F(LineStyleDefinitions, EveryStyleOfTheDrawingsWithALineDefinitionCarriesItIntoTheDxfCopy)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no test data";
  int definitionsSeen = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    OdDbDatabasePtr target = drawingServices.createDatabase();
    DgnImporter host;
    DgnImportContextScope run(&host, false);
    prepareLineStyleSymbols(db.get());
    importLineStyles(host, db.get(), target.get());
    OdDbDictionaryPtr named = OdDbDictionary::cast(target->getNamedObjectsDictionaryId().openObject().get());
    OdDbDictionaryPtr stored = OdDbDictionary::cast(named->getAt(L"ACAD_DGNLINESTYLECOMP").openObject().get());
    int definitions = 0;
    std::set<OdDbObjectId> reached;
    for (const OdDgElementId& id : db->getLineStyleTable()->childIds())
    {
      OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::cast(id.openObject().get());
      if (style.isNull() || id.isErased() || !style->getFlagBit0())
        continue;
      OdDgLineStyleDefTableRecordPtr record =
          OdDgLineStyleDefTableRecord::cast(style->getDefinitionId().openObject().get());
      if (record.isNull())
        continue;  // nothing to convert: the drawing's Continuous stands for it
      OdDbLinetypeTableRecordPtr made = OdDbLinetypeTableRecord::cast(host.getImportedObjectId(id).openObject().get());
      ASSERT_FALSE(made.isNull());
      if (made->objectId() == target->getLinetypeContinuousId() || made->comments() != record->getName())
        continue;  // a name the drawing had, or a style of the same name made it: reused unchanged
      SCOPED_TRACE(std::string(OdAnsiString(style->getName()).c_str()));
      // Stroke patterns, points and compounds are lines; a point symbol
      // alone is not.
      const int kind = record->getResourceKind();
      const bool line = kind == OdDgLineStyleResource::kLineCode || kind == OdDgLineStyleResource::kLinePoint ||
                        kind == OdDgLineStyleResource::kCompound;
      OdDbLSDefinitionPtr definition = definitionOf(made.get());
      ASSERT_EQ(!definition.isNull(), line);
      if (definition.isNull())
        continue;
      ++definitions;
      EXPECT_TRUE(definition->fileStyle());
      OdDbLSComponentPtr top = open<OdDbLSComponent>(definition->topComponent());
      ASSERT_FALSE(top.isNull());
      EXPECT_EQ(std::memcmp(top->componentId(), definition->componentId(), 16), 0);
      EXPECT_EQ(top->componentType(), kind == OdDgLineStyleResource::kLineCode    ? 3
                                      : kind == OdDgLineStyleResource::kLinePoint ? 4
                                                                                  : 2);
      collectComponents(top->objectId(), reached);
    }
    // Every component a definition reaches lives in the dictionary, and
    // each definition record of the file gives at most one component
    // however many styles share it.
    for (const OdDbObjectId& id : reached)
    {
      ASSERT_FALSE(stored.isNull());
      EXPECT_TRUE(stored->has(id));
    }
    if (!stored.isNull())
    {
      OdUInt32 records = 0, made = 0;
      for (const OdDgElementId& id : db->getLineStyleDefTable()->childIds())
        records += OdDgLineStyleDefTableRecord::cast(id.openObject().get()).isNull() ? 0 : 1;
      for (OdDbDictionaryIteratorPtr it = stored->newIterator(); !it->done(); it->next())
        made += OdDbLSInternalComponent::cast(it->getObject().get()).isNull() ? 1 : 0;
      EXPECT_LE(made, records);
    }
    definitionsSeen += definitions;
    if (definitions == 0)
      return;
    // The DXF copy keeps the definitions under their key.
    const std::string dxf = ::testing::TempDir() + "vt_lsdef_" + std::to_string(::getpid()) + ".dxf";
    target->writeFile(OdString(dxf.c_str()), OdDb::kDxf, OdDb::vAC32);
    std::ifstream in(dxf);
    int keys = 0;
    for (std::string line; std::getline(in, line);)
    {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      keys += line == "DGNLSDEF" ? 1 : 0;
    }
    std::remove(dxf.c_str());
    EXPECT_GE(keys, definitions);
  });
  if (definitionsSeen == 0)
    GTEST_SKIP() << "no drawing defines a line style of its own";
}

TEST(LineStyleFileNames, TheNamePartFollowsTheLastSlashOfEitherKind)
{
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
    {L"/data/plan.dgn", L"plan.dgn"}, {L"C:\\styles\\lines.rsc", L"lines.rsc"}, {L"a\\b/c.rsc", L"c.rsc"},
    {L"a/b\\c.rsc", L"c.rsc"},        {L"plain.rsc", L"plain.rsc"},             {L"folder/", L""},
    {L"", L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(getFileNamePart(OdString(c.first)), OdString(c.second)) << OdAnsiString(OdString(c.first)).c_str();
}

TEST_F(LineStyleDefinitions, AChainOfCompoundsTooDeepToFollowStillConverts)
{
  // Each compound names the next, a hundred deep, built from the bottom.
  const unsigned depth = 100;
  OdDgElementId next;
  for (unsigned i = 0; i < depth; ++i)
    next = define<OdDgCompoundLineStyleResource>(
        OdDgLineStyleResource::kCompound, "link", [&](OdDgCompoundLineStyleResource& c) {
          OdDgCompoundComponentInfo info;
          info.setType(next.isNull() ? kLsTypeNone : kLsTypeCompound);
          info.handle = next.getHandle();
          c.addComponent(info);
        });
  OdDgnImportLineStyleContext context(dgn.get(), drawing.get());
  OdDbLinetypeTableRecordPtr made = context.importLineStyle(fileStyle("Chain", next).get());
  ASSERT_FALSE(made.isNull());
  OdDbLSDefinitionPtr definition = definitionOf(made.get());
  ASSERT_FALSE(definition.isNull());
  unsigned followed = 0;
  for (OdDbLSCompoundComponentPtr link = open<OdDbLSCompoundComponent>(definition->topComponent()); !link.isNull();
       link = link->numComponents() ? open<OdDbLSCompoundComponent>(link->componentAt(0)) : OdDbLSCompoundComponentPtr())
    ++followed;
  EXPECT_GT(followed, 1u);
  EXPECT_LT(followed, depth);
}

TEST_F(LineStyleDefinitions, AComponentMadeBeforeIsReusedGoneOrRefusedWhenItsIdHoldsSomethingElse)
{
  const OdDgElementId code = lineCode("shared", {stroke(2000, true), stroke(1000, false)});
  OdDgnImportLineStyleContext context(dgn.get(), drawing.get());
  OdDbLinetypeTableRecordPtr first = context.importLineStyle(fileStyle("First", code).get());
  ASSERT_FALSE(first.isNull());
  const OdDbObjectId shared = definitionOf(first.get())->topComponent();
  ASSERT_FALSE(open<OdDbLSStrokePatternComponent>(shared).isNull());

  // Another style of the same record takes the component made for the first.
  OdDbLinetypeTableRecordPtr second = context.importLineStyle(fileStyle("Second", code).get());
  ASSERT_FALSE(second.isNull());
  EXPECT_EQ(definitionOf(second.get())->topComponent(), shared);

  // The id the context recorded now holds an object of another class: the
  // drawing is damaged, which is said, not taken for a missing part.
  OdDbDictionaryPtr named =
      OdDbDictionary::cast(drawing->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite).get());
  OdDbXrecordPtr stranger = OdDbXrecord::createObject();
  const OdDbObjectId strangerId = named->setAt(L"STRANGER", stranger.get());
  OdDbObjectPtr component = shared.openObject(OdDb::kForWrite);
  component->swapIdWith(strangerId);
  ASSERT_TRUE(OdDbLSComponent::cast(shared.openObject().get()).isNull());
  OdResult raised = eOk;
  try
  {
    context.importLineStyle(fileStyle("Third", code).get());
  }
  catch (const OdError& e)
  {
    raised = e.code();
  }
  EXPECT_EQ(raised, eNotThatKindOfClass);

  // A component that is gone leaves the style with its dashes only.
  OdDbObjectPtr back = strangerId.openObject(OdDb::kForWrite);
  ASSERT_FALSE(OdDbLSComponent::cast(back.get()).isNull());
  back->swapIdWith(shared);
  OdDbObjectPtr gone = shared.openObject(OdDb::kForWrite);
  ASSERT_FALSE(OdDbLSComponent::cast(gone.get()).isNull());
  gone->erase(true);
  OdDbLinetypeTableRecordPtr fourth = context.importLineStyle(fileStyle("Fourth", code).get());
  ASSERT_FALSE(fourth.isNull());
  EXPECT_EQ(fourth->numDashes(), 2);
  EXPECT_TRUE(definitionOf(fourth.get()).isNull());
}

namespace
{
// The importer of the lines of symbol cells, failing as told: it stands
// for a failure deep inside one line style's conversion.
class FailingLineImport : public OdDgnImportPE
{
public:
  void runImport(OdDgElement*, OdDbBlockTableRecord*) override
  {
    if (description.isEmpty())
      throw OdError(code);
    throw OdError(description);
  }
  OdResult code = eOk;
  OdString description;
};
} // namespace

TEST_F(LineStyleDefinitions, RunningOutOfMemoryOrAMissingClassEndsTheStepAndAnyOtherFailureDrawsSolid)
{
  static FailingLineImport failing;
  OdRxObjectPtr previous = OdDgLine2d::desc()->addX(OdDgnImportPE::desc(), &failing);
  struct Case
  {
    const char* name;
    OdResult code;
    const wchar_t* description;
    bool endsTheStep;
  };
  const Case cases[] = {
    {"out of memory", eOutOfMemory, L"", true},
    {"missing class", eOk, L"OdDbOdDbLineis not loaded", true},
    {"unreadable record", eInvalidInput, L"", false},
    {"wrong class", eNotThatKindOfClass, L"", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    failing.code = c.code;
    failing.description = c.description;
    // A symbol cell of its own: a symbol already made is not made again.
    const OdDgElementId cell = symbolCell({{0, 0, 1, 1}});
    const OdDgElementId symbol = pointSymbol(c.name, cell, 1.0);
    const OdDgElementId point = define<OdDgLinePointResource>(
        OdDgLineStyleResource::kLinePoint, c.name, [&](OdDgLinePointResource& p) {
          p.setLineCodeType(kLsTypeLineCode);
          p.setLineCodeId(40);
          OdDgLinePointSymbolInfo s;
          s.setType(kLsTypePointSymbolV8);
          s.handle = symbol.getHandle();
          p.addSymbol(s);
        });
    const OdDgElementId style = fileStyle(c.name, point)->elementId();
    bool ended = false;
    try
    {
      importer.importLineStyles(dgn.get(), drawing.get());
    }
    catch (const OdError& error)
    {
      ended = true;
      EXPECT_EQ(error.code(), c.description[0] ? eExtendedError : c.code);
    }
    EXPECT_EQ(ended, c.endsTheStep);
    if (!c.endsTheStep)
    {
      OdDgnImportPathData record;
      ASSERT_TRUE(importer.getImportedPath(style, record));
      ASSERT_EQ(record.objectIds.size(), 1u);
      EXPECT_EQ(record.objectIds[0], drawing->getLinetypeContinuousId());
    }
  }
  OdDgLine2d::desc()->addX(OdDgnImportPE::desc(), previous.get());
}
