// The 2D and 3D adapters of the element importers, the height of a
// multi-line text's first line, level visibility onto layers and the OLE
// item stream.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "DgnImport.h"
#include "TextTestKit.h"
#include "text/DgnTextFormat.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGeQuaternion.h"
#include "OdMemoryStream.h"
#include "cells/DgCellHeaderElements.h"
#include "detailing/DgDetailingSymbol.h"
#include "module/DgElementKinds.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelTable.h"
#include "module/DgModule.h"
#include "ole/DgOle2Frame.h"
#include "tables/DgTables.h"
#include "references/DgnReferenceImport.h"
#include "text/DgTextElements.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Runs the callable and hands back the code of the OdError it throws, or -1 when it returns
// normally, so that a call that should fail but does not shows up as a mismatch of codes.
// Exceptions of other types pass through to the test framework.
int errorOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return -1;
}

// Members are built in the order they are declared and destroyed in reverse, so the model and the
// database go before the services, and the module scope goes last. Keep that order when adding a
// member that holds DGN objects.
class Support : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
    // A fatal failure inside SetUp keeps the test body from running, so the bodies can use the
    // model without checking it again.
    ASSERT_FALSE(model.isNull());
  }
  void TearDown() override
  {
    // Import contexts sit on a stack outside the fixture. A body that leaves early through a
    // failed ASSERT may not have popped its own, and the next test would then start inside it.
    while (importContextDepth() > 0)
      popImportContext();
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;
};

TEST_F(Support, CellPlacementIn3D)
{
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  model->addElement(cell.get());
  // The 2D cell is given a z of 9 on purpose: the adapter has to answer with z 0, while the 3D
  // cell further down keeps its z of 5.
  ASSERT_EQ(cell->setOrigin(OdGePoint3d(3, 4, 9)), eOk);
  EXPECT_EQ(getCellOrigin(cell.get()), OdGePoint3d(3, 4, 0));
  ASSERT_EQ(cell->setTransformation(OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis), false), eOk);
  const OdGeMatrix3d t = getCellTransform(cell.get());
  // A quarter turn about Z takes the X axis to Y, so (0, 1, 0) is expected within rounding. Z
  // itself is compared exactly, as widening a 2D placement must leave that axis alone.
  const OdGeVector3d x = t * OdGeVector3d::kXAxis;
  EXPECT_NEAR(x.x, 0.0, 1e-12);
  EXPECT_NEAR(x.y, 1.0, 1e-12);
  EXPECT_EQ(t * OdGeVector3d::kZAxis, OdGeVector3d::kZAxis);

  OdSmartPtr<OdDgCellHeader3d> cell3d = OdDgCellHeader3d::createObject();
  model->addElement(cell3d.get());
  ASSERT_EQ(cell3d->setOrigin(OdGePoint3d(3, 4, 5)), eOk);
  EXPECT_EQ(getCellOrigin(cell3d.get()), OdGePoint3d(3, 4, 5));
}

TEST(SupportTransforms, TwoDimensionalMatrixWidened)
{
  // Rotation by 90 degrees and translation (3, 4), as a 3 by 3 homogeneous
  // matrix.
  OdGeMatrix2d m;
  // Row by row, the first two columns hold the turn and the third the translation. The point (1,
  // 0) goes to (0 + 3, 1 + 4) = (3, 5).
  m(0, 0) = 0;
  m(0, 1) = -1;
  m(0, 2) = 3;
  m(1, 0) = 1;
  m(1, 1) = 0;
  m(1, 2) = 4;
  const OdGeMatrix3d w = widenTransform2d(m);
  EXPECT_EQ(w * OdGePoint3d(1, 0, 0), OdGePoint3d(3, 5, 0));
  // The height is not touched by a 2D transform: z 2 goes in and z 2 comes out, while the origin
  // moves to (3, 4).
  EXPECT_EQ(w * OdGePoint3d(0, 0, 2), OdGePoint3d(3, 4, 2));
  EXPECT_EQ(w.translation(), OdGeVector3d(3, 4, 0));
  EXPECT_EQ(w(3, 3), 1.0);
}

TEST_F(Support, OleFrameRotationKeepsItsSign)
{
  // Angles past the half turn come back negative, 270 as -90, but the half turn itself keeps its
  // plus sign. The results are turned back into degrees only to make a failure readable.
  const struct
  {
    double degrees;
    double expected;
  } cases[] = {{0, 0}, {90, 90}, {270, -90}, {180, 180}, {-45, -45}};
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.degrees);
    const double a = k.degrees * M_PI / 180;
    OdDgOle2Frame2dPtr frame = OdDgOle2Frame2d::createObject();
    ASSERT_EQ(frame->setTransformation(OdGeMatrix3d::rotation(a, OdGeVector3d::kZAxis), false), eOk);
    EXPECT_NEAR(getOleFrameRotation(frame.get()) * 180 / M_PI, k.expected, 1e-9);
  }
  OdDgOle2Frame3dPtr upright = OdDgOle2Frame3d::createObject();
  // With X standing upright the frame has no direction left in the XY plane to measure, and the
  // angle expected is exactly zero.
  ASSERT_EQ(upright->setTransformation(OdGeMatrix3d::rotation(-M_PI / 2, OdGeVector3d::kYAxis), false), eOk);  // X onto Z
  EXPECT_EQ(getOleFrameRotation(upright.get()), 0.0);
  OdDgOle2Frame3dPtr turned = OdDgOle2Frame3d::createObject();
  ASSERT_EQ(turned->setTransformation(OdGeMatrix3d::rotation(-M_PI / 3, OdGeVector3d::kZAxis), false), eOk);
  EXPECT_NEAR(getOleFrameRotation(turned.get()), -M_PI / 3, 1e-12);
}

TEST_F(Support, TextNodeOrientation)
{
  OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
  model->addElement(node.get());
  // The scalar part comes first, so this is the identity: normal along Z and no turn.
  ASSERT_EQ(node->setRotation(OdGeQuaternion(1, 0, 0, 0)), eOk);
  EXPECT_EQ(getTextNodeNormal(node.get()), OdGeVector3d::kZAxis);
  EXPECT_NEAR(getTextNodeRotation(node.get()), 0.0, 1e-12);
  // A node turned about its normal: the stored rotation is the inverse of
  // the placement, so the angle runs the other way round.
  const double h = std::sqrt(0.5);
  // sqrt(0.5) is both the cosine and the sine of 45 degrees, the half angle, so this quaternion is
  // a quarter turn about Z. Its inverse is -90 degrees, reported as 270, that is 1.5 pi.
  ASSERT_EQ(node->setRotation(OdGeQuaternion(h, 0, 0, h)), eOk);
  EXPECT_EQ(getTextNodeNormal(node.get()), OdGeVector3d::kZAxis);
  EXPECT_NEAR(getTextNodeRotation(node.get()), 1.5 * M_PI, 1e-9);
  ASSERT_EQ(node->setOrigin(OdGePoint3d(1, 2, 3)), eOk);
  EXPECT_EQ(getTextNodeOrigin(node.get()), OdGePoint3d(1, 2, 3));

  OdSmartPtr<OdDgTextNode2d> flat = OdDgTextNode2d::createObject();
  model->addElement(flat.get());
  // A 2D node stores a plain angle, which comes back as it is, without the inversion of the 3D
  // node. Its origin again loses the z of 3.
  ASSERT_EQ(flat->setRotationAngle(0.75), eOk);
  ASSERT_EQ(flat->setOrigin(OdGePoint3d(1, 2, 3)), eOk);
  EXPECT_EQ(getTextNodeNormal(flat.get()), OdGeVector3d::kZAxis);
  EXPECT_NEAR(getTextNodeRotation(flat.get()), 0.75, 1e-12);
  EXPECT_EQ(getTextNodeOrigin(flat.get()), OdGePoint3d(1, 2, 0));
}

TEST_F(Support, ShapeVerticesAndCurveGeometry)
{
  OdSmartPtr<OdDgShape2d> shape = OdDgShape2d::createObject();
  // The first vertex is repeated to close the outline, which makes four stored vertices with
  // indexes 0 to 3. Index 4 is therefore the first one out of range.
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 3), OdGePoint2d(0, 0)})
    shape->addVertex(p);
  model->addElement(shape.get());
  EXPECT_EQ(getShapeVertex(shape.get(), 2), OdGePoint3d(4, 3, 0));
  EXPECT_EQ(errorOf([&] { getShapeVertex(shape.get(), 4); }), eInvalidIndex);
  // The cast gives the null pointer a type and so selects the 3D form. Null is reported by an
  // exception here, not by a default point.
  EXPECT_EQ(errorOf([&] { getShapeVertex(static_cast<const OdDgShape3d*>(nullptr), 0); }), eNullPtr);

  OdSmartPtr<OdDgCurve3d> curve = OdDgCurve3d::createObject();
  model->addElement(curve.get());
  OdGeNurbCurve3d geometry;
  // The curve has been given no points, so there is nothing to build a spline from, and the output
  // argument is not to be relied on.
  EXPECT_EQ(errorOf([&] { getCurveGeometry(curve.get(), geometry); }), eDegenerateGeometry);
}

TEST(SupportText, FirstLineExtraHeight)
{
  // The extra height is (largest factor on the first line - 1) times the text height, never below
  // zero: factors 1.5 and 3 give 2 * 2.5 = 5. Factors do not multiply up, since 2 followed by 4
  // gives 3 * 2.5 = 7.5 and not 17.5. The search ends at the first "\\P", so a 3 on the second
  // line does not count.
  const struct
  {
    const wchar_t* text;
    double expected; // at height 2.5
  } cases[] = {
      {L"\\H2x;big\\P\\H3x;bigger", 2.5},
      {L"plain", 0.0},
      {L"\\P\\H3x;second", 0.0},
      {L"\\H1.5x;a\\H3x;b", 5.0},
      {L"\\H0.5x;small", 0.0},     // smaller than the text: no extra height
      {L"\\H2.5;absolute", 0.0},   // an absolute height is no factor
      {L"\\H2x", 0.0},             // no closing ";"
      {L"\\Hzx;bad", 0.0},         // no number
      {L"\\H2x;\\H4x;", 7.5},
      {L"\\H\\H4x;", 0.0},      // "\\H4" is no number
  };
  for (const auto& k : cases)
    EXPECT_DOUBLE_EQ(getFirstLineExtraHeight(OdString(k.text), 2.5), k.expected) << OdString(k.text).c_str();
}

TEST_F(Support, SpecialCells)
{
  OdSmartPtr<OdDgCellHeader2d> empty = OdDgCellHeader2d::createObject();
  model->addElement(empty.get());
  EXPECT_FALSE(isSpecialCell(empty.get()));

  OdSmartPtr<OdDgCellHeader2d> shapes = OdDgCellHeader2d::createObject();
  model->addElement(shapes.get());
  OdSmartPtr<OdDgShape2d> shape = OdDgShape2d::createObject();
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 3), OdGePoint2d(0, 0)})
    shape->addVertex(p);
  shapes->add(shape.get());
  // Only the agreement of the two answers is checked at this point; that both are true for a
  // single closed shape follows from the checks below.
  EXPECT_EQ(isSpecialCell(shapes.get()), isClosedAreaCell(shapes.get()));
  // A new cell carries the hole bit; without it the same members are a
  // plain cell's, imported one by one.
  ASSERT_TRUE(shapes->getPropertyBit15());
  EXPECT_TRUE(isClosedAreaCell(shapes.get()));
  ASSERT_EQ(shapes->setPropertyBit15(false), eOk);
  EXPECT_FALSE(isClosedAreaCell(shapes.get()));
  EXPECT_FALSE(isSpecialCell(shapes.get()));
  // Setting the bit back brings the old answer back, so the classification follows the present
  // state of the cell and is not remembered from an earlier call.
  ASSERT_EQ(shapes->setPropertyBit15(true), eOk);
  EXPECT_TRUE(isClosedAreaCell(shapes.get()));

  OdSmartPtr<OdDgCellHeader3d> cell3d = OdDgCellHeader3d::createObject();
  model->addElement(cell3d.get());
  EXPECT_FALSE(isSpecialCell(cell3d.get()));

  // The arrow marker has no members at all and still counts as special: here the kind of the
  // element decides, not its contents.
  OdSmartPtr<OdDgArrowMarker2d> symbol = OdDgArrowMarker2d::createObject();
  model->addElement(symbol.get());
  EXPECT_TRUE(isSpecialCell(symbol.get()));
}

TEST_F(Support, LevelVisibilityOntoLayers)
{
  OdDbDatabasePtr drawing = OdDbDatabase::createObject();
  DgnImporter importer;
  pushImportContext(&importer, false);
  OdDgLevelTablePtr table = db->getLevelTable(kDgOpenForWrite);
  OdDbSymbolTablePtr layers = drawing->getLayerTableId().safeOpenObject(OdDb::kForWrite);
  // One row is one level with its own layer. A level hidden by the mask turns the layer off in
  // both situations. A shown level turns an off layer on only inside a reference; at the top level
  // the layer stays off.
  struct Case
  {
    const char* name;
    bool layerOff;
    bool shown;      // by the level mask
    bool inReference;
    bool expectedOff;
  } cases[] = {
      {"OnShown", false, true, false, false},
      {"OnHidden", false, false, false, true},
      {"OffShown", true, true, false, true}, // stays off at the top level
      {"OffShownInReference", true, true, true, false},
      {"OnHiddenInReference", false, false, true, true},
  };
  // Keyed by the entry id of the level, with true for shown.
  DgnLevelVisibilityMap mask;
  std::vector<OdDbObjectId> layerIds;
  for (const Case& k : cases)
  {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(k.name), 0).get());
    const OdDgElementId id = table->add(level.get());
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(OdString(k.name));
    layer->setIsOff(k.layerOff);
    layerIds.push_back(layers->add(layer.get()));
    // This record is the only link between a level and its layer. Without it applyLevelVisibility
    // would have no layer to act on for the level.
    OdDgnImportPathData record;
    record.objectIds.push_back(layerIds.back());
    registerCreatedObjects(id, record);
    mask[OdDgLevelTableRecord::cast(id.openObject().get())->getEntryId()] = k.shown;
  }
  // The default level keeps its layer whatever the mask says.
  const OdDgElementId defaultLevel = table->getAt(OdString(L"Default"));
  // Stays null when the database has no level of that name, and the check at the end is then left
  // out.
  OdDbObjectId defaultLayer;
  if (!defaultLevel.isNull())
  {
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(OdString(L"DefaultLevel"));
    defaultLayer = layers->add(layer.get());
    OdDgnImportPathData record;
    record.objectIds.push_back(defaultLayer);
    registerCreatedObjects(defaultLevel, record);
    mask[64] = false;
  }
  // Without a mask nothing changes.
  applyLevelVisibility(db);
  // A context is open but its list of masks is still empty, so the layers must have the state they
  // were created with.
  for (std::size_t i = 0; i < layerIds.size(); ++i)
    EXPECT_EQ(OdDbLayerTableRecord::cast(layerIds[i].openObject().get())->isOff(), cases[i].layerOff) << i;

  currentImportContext()->levelMasks.push_back(mask);
  // Both passes work on the same layers, and each pass checks only the rows meant for it. The top
  // level comes first because the pass inside the reference switches "OffShown" on, which would
  // spoil that row's expectation.
  for (bool inReference : {false, true})
  {
    // Inside a reference imported as a block: the nesting list holds the
    // referenced model, while the separate-drawing attachment mark stays empty.
    if (inReference)
      pushXRefImport(OdString(L"ref.dgn"), table->getAt(OdString(cases[0].name)), OdDgElementId(),
                     table->getAt(OdString(cases[1].name)), 1, OdString());
    ASSERT_TRUE(getCurrentXRefAttachment().isNull());
    applyLevelVisibility(db);
    if (inReference)
      popXRefImport();
    for (std::size_t i = 0; i < layerIds.size(); ++i)
      if (cases[i].inReference == inReference)
        EXPECT_EQ(OdDbLayerTableRecord::cast(layerIds[i].openObject().get())->isOff(), cases[i].expectedOff)
            << cases[i].name;
  }
  if (!defaultLayer.isNull())
    EXPECT_FALSE(OdDbLayerTableRecord::cast(defaultLayer.openObject().get())->isOff());
}

TEST(SupportStream, OleItemStreamForwards)
{
  OdSmartPtr<OdMemoryStream> data = OdMemoryStream::create();
  const char bytes[] = "OLEDATA";
  // Seven bytes, without the terminating zero of the array.
  data->putBytes(bytes, 7);
  data->rewind();
  {
    // The inner block ends the wrapper's life before the data stream is read directly again.
    _tmpStream stream(data.get(), 0x1234);
    EXPECT_EQ(stream.getInitFlags(), 0x1234u);
    EXPECT_EQ(stream.length(), 7u);
    EXPECT_EQ(stream.getByte(), 'O');
    char rest[6] = {};
    // One byte has been read, so six remain. Reading them all puts the position at the end, which
    // isEof then has to report.
    stream.getBytes(rest, 6);
    EXPECT_EQ(std::string(rest, 6), "LEDATA");
    EXPECT_TRUE(stream.isEof());
    EXPECT_EQ(stream.seek(2, OdDb::kSeekFromStart), 2u);
    EXPECT_EQ(stream.tell(), 2u);
    // Written at offset 2, over the 'E': the data become "OLXDATA". Reading them from the wrapped
    // stream afterwards shows that the write was forwarded and not kept in the wrapper.
    stream.putByte('X');
    // Counting references does nothing: the object lives on the stack.
    stream.addRef();
    stream.release();
  }
  data->rewind();
  EXPECT_EQ(data->getByte(), 'O');
  EXPECT_EQ(data->getByte(), 'L');
  EXPECT_EQ(data->getByte(), 'X');
}

// The wrapper of an OLE frame import names the drawing frame it fills, by
// id and, for a handler that sees only the stream interface, by handle;
// it lets go of the stream it wraps when it goes.
TEST(SupportStream, OleItemStreamNamesTheFrameItFills)
{
  OdDbDatabasePtr drawing = OdDbDatabase::createObject();
  OdDbBlockTableRecordPtr space = drawing->getModelSpaceId().openObject(OdDb::kForWrite);
  OdDbOle2FramePtr frame = OdDbOle2Frame::createObject();
  frame->setDatabaseDefaults(drawing.get());
  const OdDbObjectId id = space->appendOdDbEntity(frame.get());
  ASSERT_FALSE(id.isNull());
  // With a handle of zero the comparison of the init flags below would also hold for a wrapper
  // that never took the handle over.
  ASSERT_NE(OdUInt64(id.handle()), 0u);

  OdSmartPtr<OdMemoryStream> data = OdMemoryStream::create(2048);
  // The baseline of the reference count: above it while the wrapper lives, and back to exactly
  // this value once the block ends.
  const long before = data->numRefs();
  {
    _tmpStream stream(data.get(), id);
    EXPECT_EQ(stream.frameId(), id);
    // Seen through the base interface, the whole 64-bit handle has to arrive in the flags, without
    // being cut to 32 bits.
    const OdOleItemInitStream& init = stream;
    EXPECT_EQ(init.getInitFlags(), OdUInt64(id.handle()));
    EXPECT_GT(data->numRefs(), before);
    const OdUInt8 bytes[] = {1, 2, 3};
    stream.putBytes(bytes, 3);
    EXPECT_EQ(data->length(), 3u);
  }
  EXPECT_EQ(data->numRefs(), before);

  // A null frame id is accepted and gives flags of zero, the same value as no handle.
  _tmpStream detached(data.get(), OdDbObjectId());
  EXPECT_TRUE(detached.frameId().isNull());
  EXPECT_EQ(detached.getInitFlags(), 0u);
}
} // namespace

namespace
{
class TextNodeContents : public texttest::TextDrawings
{
};

TEST_F(TextNodeContents, TextsWithTheirWhiteSpace)
{
  texttest::ImportScope import;
  OdSmartPtr<OdDgText2d> first = childText(L"Title", 2.0, 2.0, shxFont);
  OdSmartPtr<OdDgText2d> second = childText(L"Line", 2.0, 2.0, shxFont);
  OdSmartPtr<OdDgTextNode2d> n = node({first.get(), second.get()}, 2.0, 2.0);
  ASSERT_EQ(n->setWhiteSpaceCodes({0}), eOk);
  // Formatting a fragment changes the state, so the function and the hand-built expectation each
  // need a fresh one of their own. Sharing one would let the first run influence the second.
  TextFormatState state, expectedState;
  const OdString contents = getTextNodeMTextContents(n.get(), state);
  // Tab stops, the node's white space, then each text in child order with
  // the format running on from one text to the next.
  OdString expected = formatTextNodeTabStops(n.get()) + L"\t";
  expected += formatTextFragment(first.get(), expectedState);
  expected += formatTextFragment(second.get(), expectedState);
  EXPECT_STREQ(contents.c_str(), expected.c_str());
  // The first tab sits directly behind the tab stops, which also means that the tab stop codes
  // themselves contain no tab character.
  EXPECT_EQ(contents.find(L"\t"), formatTextNodeTabStops(n.get()).getLength());
  EXPECT_GE(contents.find(L"Title"), 0);
  EXPECT_GT(contents.find(L"Line"), contents.find(L"Title"));
}

TEST_F(TextNodeContents, AChildOfAnotherKindIsRefused)
{
  texttest::ImportScope import;
  // A line is no text, so the whole conversion fails with an exception rather than leaving this
  // child out.
  OdSmartPtr<OdDgLine2d> stray = OdDgLine2d::createObject();
  OdSmartPtr<OdDgTextNode2d> n = node({childText(L"A", 1.0, 1.0, shxFont).get(), stray.get()}, 1.0, 1.0);
  TextFormatState state;
  EXPECT_EQ(errorOf([&] { getTextNodeMTextContents(n.get(), state); }), eNotThatKindOfClass);
  // A null node is no error here, unlike for getShapeVertex: the contents are simply empty.
  EXPECT_TRUE(getTextNodeMTextContents(static_cast<const OdDgTextNode3d*>(nullptr), state).isEmpty());
}
} // namespace
