// A raster frame's record: the defaults of a new frame, the two layouts of
// the kind-dependent word, view switches, option groups, texts, PDF layer
// overrides, colour defaults, scaling and transforming.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdGeMatrix3d.h"
#include "OdMemoryStream.h"
#include "elements/DgOwnRecordElements.h"
#include "extensions/DgXAttributesRaster.h"
#include "elements/DgCmColor.h"
#include "geometry/DgColorTableElement.h"
#include "storage/DgIdMapping.h"
#include "references/DgRasterImageDraw.h"

namespace
{
using dbtest::codeOf;

// Offsets count from the end of the display header, so the tests can name positions in the frame's
// own 920 bytes. The value is copied out with memcpy because an offset need not suit the alignment
// of T. The caller must keep offset plus sizeof(T) within the record.
template <class T> T at(const OdDgRasterFrame& f, std::size_t offset)
{
  T v{};
  std::memcpy(&v, f.recordBytes().data() + f.displayHeader().size() + offset, sizeof(T));
  return v;
}

class RasterFrameRecord : public dbtest::FreshModel
{
protected:
  // This frame belongs to no database, which several tests rely on; addFrame gives one that has
  // joined the model and received its colour defaults.
  OdSmartPtr<OdDgRasterFrame> newFrame() { return OdDgRasterFrame::createObject(); }
  OdSmartPtr<OdDgRasterFrame> addFrame()
  {
    OdSmartPtr<OdDgRasterFrame> f = newFrame();
    model->addElement(f.get());
    return f;
  }
};
} // namespace

TEST_F(RasterFrameRecord, NewFrameHoldsTheDefaultFields)
{
  OdSmartPtr<OdDgRasterFrame> f = newFrame();
  EXPECT_EQ(f->getElementType(), 94);
  // The fixed part is 920 bytes long from the start, so the setters can write at their offsets
  // without making the record grow.
  ASSERT_EQ(f->recordBytes().size(), f->displayHeader().size() + 920u);
  EXPECT_EQ(at<OdUInt32>(*f, 4), 5u);
  // Only bits 20 and 15 are set in this word.
  EXPECT_EQ(at<OdUInt32>(*f, 192), 0x108000u);
  EXPECT_EQ(at<OdUInt32>(*f, 196), 1u);
  EXPECT_EQ(at<double>(*f, 200), 1.0);
  EXPECT_EQ(at<double>(*f, 208), 1.0);
  EXPECT_EQ(at<OdInt16>(*f, 148), 1);
  // Six doubles in a row, at offsets 776 to 816, start at 1.
  for (std::size_t off = 776; off < 824; off += 8)
    EXPECT_EQ(at<double>(*f, off), 1.0) << off;
  EXPECT_TRUE(f->getTransformation().isEqualTo(OdGeMatrix3d::kIdentity));
  EXPECT_EQ(f->getHeaderValue2(), 5u);
  EXPECT_EQ(f->getFrameDisplayPlane(), 1u);
  EXPECT_EQ(f->getTwoColorLevel(), 127);
  for (OdUInt32 i = 0; i < 8; ++i)
    EXPECT_FALSE(f->getViewDisplay(i));
  // Colours wait for their defaults.
  for (int n = 1; n <= 4; ++n)
    EXPECT_FALSE(f->hasColor(n));
  // Colour numbers run from 1 to 4. The check goes through codeOf because hasColor returns a bool
  // and has no other way to report a bad number.
  EXPECT_EQ(codeOf([&] { f->hasColor(5); }), eInvalidIndex);
}

// The word at offset 240 is either one RGB value or four separate bytes, depending on the image
// kind. Values that the current layout has no room for are kept outside it, so changing the kind
// back and forth loses nothing.
TEST_F(RasterFrameRecord, TheKindDecidesTheLayoutOfItsWord)
{
  OdSmartPtr<OdDgRasterFrame> f = newFrame();
  // Kind 1: one RGB word, mirrored into the kind data with its level.
  ASSERT_EQ(f->setTransparentRgb(0x00123456), eOk);
  ASSERT_EQ(f->setTransparentRgbLevel(77), eOk);
  // The same RGB value stands at 240 and again at 244, and its level follows in the byte at 248.
  EXPECT_EQ(at<OdUInt32>(*f, 240), 0x00123456u);
  EXPECT_EQ(at<OdUInt32>(*f, 244), 0x00123456u);
  EXPECT_EQ(at<OdUInt8>(*f, 248), 77);
  EXPECT_EQ(f->getTransparentRgbLevel(), 77);
  // The four-byte values wait beside the record.
  ASSERT_EQ(f->setTransparentIndex(9), eOk);
  EXPECT_EQ(f->getTransparentIndex(), 9);
  EXPECT_EQ(at<OdUInt32>(*f, 240), 0x00123456u);

  // Kind 9: the four bytes move in, the RGB value is kept beside it.
  ASSERT_EQ(f->setImageKind(9), eOk);
  // The 9 in this byte is the transparent index set earlier and not the image kind, which happens
  // to be 9 too. Byte 241 takes the RGB level 77, and byte 243 the two-colour level, still at its
  // default of 127.
  EXPECT_EQ(at<OdUInt8>(*f, 240), 9);
  EXPECT_EQ(at<OdUInt8>(*f, 241), 77);
  EXPECT_EQ(at<OdUInt8>(*f, 243), 127);
  // The word no longer holds the RGB value, so the getter has to answer from the copy kept beside
  // it.
  EXPECT_EQ(f->getTransparentRgb(), 0x00123456u);
  ASSERT_EQ(f->setTwoColorLevel(200), eOk);
  EXPECT_EQ(at<OdUInt8>(*f, 243), 200);
  ASSERT_EQ(f->setTransparentRgbLevel(5), eOk);
  EXPECT_EQ(at<OdUInt8>(*f, 241), 5);
  // Both layouts are 920 bytes.
  EXPECT_EQ(f->recordBytes().size(), f->displayHeader().size() + 920u);

  // Back to kind 6: the RGB word again.
  ASSERT_EQ(f->setImageKind(6), eOk);
  EXPECT_EQ(at<OdUInt32>(*f, 240), 0x00123456u);
  // The 200 and the 5 were set while the four bytes were in the record, and they outlast the
  // return to the RGB word.
  EXPECT_EQ(f->getTwoColorLevel(), 200);
  EXPECT_EQ(f->getTransparentRgbLevel(), 5);
}

TEST_F(RasterFrameRecord, ViewSwitchesRunFromBit31Down)
{
  OdSmartPtr<OdDgRasterFrame> f = newFrame();
  struct Case
  {
    OdUInt32 index;
    // The bit is 31 minus the index, so index 3 is bit 28 and index 7 is bit 24, the lowest of the
    // eight.
    OdUInt32 bit;
  } cases[] = {{0, 31}, {3, 28}, {7, 24}};
  for (const Case& c : cases)
  {
    ASSERT_EQ(f->setViewDisplay(c.index, true), eOk);
    EXPECT_TRUE(f->getViewDisplay(c.index));
    EXPECT_NE(f->getFrameDisplayFlags() & (1u << c.bit), 0u) << c.index;
    ASSERT_EQ(f->setViewDisplay(c.index, false), eOk);
    EXPECT_EQ(f->getFrameDisplayFlags() & (1u << c.bit), 0u) << c.index;
  }
  // Beyond view 8: true, and nothing changes.
  const OdUInt32 before = f->getFrameDisplayFlags();
  EXPECT_TRUE(f->getViewDisplay(8));
  EXPECT_EQ(f->setViewDisplay(8, false), eOk);
  // An index of 8 would fall on bit 23, which is no view switch, so the whole word is compared to
  // show that it was left alone.
  EXPECT_EQ(f->getFrameDisplayFlags(), before);
}

TEST_F(RasterFrameRecord, OptionGroupsStoreTheirSwitchesInTheirWord)
{
  OdSmartPtr<OdDgRasterFrame> f = newFrame();
  struct Case
  {
    bool enabled;
    int mode;
    // Bit 0 is the switch and the mode starts at bit 3, so enabled with mode 2 gives 1 + 16 = 17.
    // When the group is off the mode is not kept: mode 5 is stored as 0 and reads back as 0.
    OdUInt32 low6;
    int modeBack;
  } cases[] = {{true, 2, 1u | (2u << 3), 2}, {true, 1, 1u | (1u << 3), 1}, {false, 5, 0u, 0}, {true, 0, 1u, 0}};
  for (int group = 0; group < 2; ++group)
    for (const Case& c : cases)
    {
      // Bits above the six stay.
      const OdUInt32 high = 0xF00u;
      // These bits lie above the six that belong to the options. They are set first, so that a
      // setter which wrote the whole word would be noticed.
      ASSERT_EQ(group == 0 ? f->setOptionWordA(high) : f->setOptionWordB(high), eOk);
      OdDgRasterFrameOptions o;
      o.enabled = c.enabled;
      o.mode = c.mode;
      o.first = 2.5;
      o.second = -3.0;
      o.text = OdString(L"not stored");
      ASSERT_EQ(f->setOptions(group, o), eOk);
      const OdUInt32 word = group == 0 ? f->getOptionWordA() : f->getOptionWordB();
      EXPECT_EQ(word & 0x3Fu, c.low6);
      EXPECT_EQ(word & ~0x3Fu, high);
      const OdDgRasterFrameOptions back = f->getOptions(group);
      EXPECT_EQ(back.enabled, c.enabled);
      EXPECT_EQ(back.mode, c.modeBack);
      // The two numbers are kept even when the group is switched off, unlike the mode.
      EXPECT_EQ(back.first, 2.5);
      EXPECT_EQ(back.second, -3.0);
      EXPECT_TRUE(back.text.isEmpty());
    }
}

TEST_F(RasterFrameRecord, PositiveValuesTakeOnlyValuesAboveZero)
{
  OdSmartPtr<OdDgRasterFrame> f = newFrame();
  for (double v : {0.0, -1.0})
  {
    f->setPositiveValueA(v);
    f->setPositiveValueB(v);
    // The 1.0 is the value of a new frame. Zero and negative input is dropped without an error, so
    // the old value remains.
    EXPECT_EQ(f->getPositiveValueA(), 1.0);
    EXPECT_EQ(f->getPositiveValueB(), 1.0);
  }
  f->setPositiveValueA(0.25);
  f->setPositiveValueB(4.0);
  EXPECT_EQ(f->getPositiveValueA(), 0.25);
  EXPECT_EQ(f->getPositiveValueB(), 4.0);
}

TEST_F(RasterFrameRecord, TextsAreSixteenBitUnitsWithAClosingZero)
{
  OdSmartPtr<OdDgRasterFrame> f = newFrame();
  ASSERT_EQ(f->setKey4Text(OdString(L"abc")), eOk);
  const std::vector<OdDgXAttributeEntry> x = f->getXAttributes(0x570B0005);
  ASSERT_EQ(x.size(), 1u);
  // Three characters make four units of two bytes, low byte first, with the closing zero as the
  // last.
  EXPECT_EQ(x.front().data, (std::vector<OdUInt8>{'a', 0, 'b', 0, 'c', 0, 0, 0}));
  EXPECT_EQ(f->getKey4Text(), OdString(L"abc"));
  // Set again, the one X-attribute is rewritten, not joined by another.
  ASSERT_EQ(f->setKey4Text(OdString(L"z")), eOk);
  EXPECT_EQ(f->getXAttributes(0x570B0005).size(), 1u);
  EXPECT_EQ(f->getKey4Text(), OdString(L"z"));

  struct Case
  {
    std::vector<OdUInt8> data;
    const wchar_t* text;
  } cases[] = {
      {{'a', 0, 0, 0, 'b', 0, 0, 0}, L"a"},    // ends with a zero unit: ends at the first
      {{'a', 0, 'b', 0}, L"ab"},               // no closing zero: every unit counts
      {{'x', 0, 'y'}, L"x"},                   // an odd byte is no unit
      {{}, L""},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgRasterFrame> g = newFrame();
    // The bytes are attached directly under the id that getKey2Text reads, because the setter
    // would write only well-formed text. In the third case the x fills one unit and the lone y is
    // dropped.
    g->addXAttribute(0x570B0006, 0, c.data);
    EXPECT_EQ(g->getKey2Text(), OdString(c.text));
  }
}

TEST_F(RasterFrameRecord, FileNamesKeepTheOwnImageCacheInStep)
{
  OdSmartPtr<OdDgRasterFrame> f = newFrame();
  // The cache is held by reference, so the checks below see what setFileName writes into it.
  RasterImageCache& cache = f->imageCache();
  // Marked as failed by hand: a new file name must clear the mark, or the new file would be
  // refused because of the old one.
  cache.loadFailed = true;
  ASSERT_EQ(f->setFileName(OdString(L"a.jpg")), eOk);
  EXPECT_EQ(cache.fileName, OdString(L"a.jpg"));
  EXPECT_FALSE(cache.loadFailed);
  ASSERT_EQ(f->setAlternateFileName(OdString(L"b.png")), eOk);
  EXPECT_EQ(f->imageCache().alternateFileName, OdString(L"b.png"));
  // Without a database nothing is searched: the load fails, no image.
  EXPECT_EQ(f->getImage(), nullptr);
  EXPECT_TRUE(f->imageCache().loadFailed);
}

TEST_F(RasterFrameRecord, AnotherPageAsksForAReload)
{
  OdSmartPtr<OdDgRasterFrame> f = newFrame();
  ASSERT_EQ(f->setPageNumber(0), eOk);
  // Zero is the page a new frame already has, so setting it is no change and asks for nothing.
  EXPECT_FALSE(f->isImageReloadRequested());
  ASSERT_EQ(f->setPageNumber(3), eOk);
  EXPECT_EQ(f->getPageNumber(), 3u);
  EXPECT_TRUE(f->isImageReloadRequested());
  // Serving the cache takes the request.
  f->imageCache();
  // The request works once. Left standing, it would ask for the same reload at each later use of
  // the cache.
  EXPECT_FALSE(f->isImageReloadRequested());
}

TEST_F(RasterFrameRecord, LayerOverridesAreWrittenOnlyWhenHeldOrRead)
{
  // A frame that never had an override keeps no X-attribute.
  OdSmartPtr<OdDgRasterFrame> f = newFrame();
  // With no overrides to remove, clearing writes nothing and asks for no reload, so an untouched
  // frame does not gain an X-attribute.
  ASSERT_EQ(f->clearPdfLayerVisibility(), eOk);
  EXPECT_FALSE(f->hasXAttribute(0x570B0007));
  EXPECT_FALSE(f->isImageReloadRequested());
  // Without a source of layers every name is visible and nothing is set.
  EXPECT_EQ(f->getPdfLayerCount(), 0u);
  EXPECT_TRUE(f->getPdfLayerVisibility(OdString(L"any")));
  // A name that belongs to no known layer is accepted with eOk but leaves no trace in the frame.
  ASSERT_EQ(f->setPdfLayerVisibility(OdString(L"any"), false), eOk);
  EXPECT_FALSE(f->hasXAttribute(0x570B0007));

  // One that came with overrides keeps its X-attribute, emptied.
  OdDgPdfLayerVisibilityDifXAttributePtr stored = OdDgPdfLayerVisibilityDifXAttribute::createObject();
  stored->setLayerVisibility(2, false);
  stored->setLayerVisibility(5, true);
  // The overrides are attached as stored data, the way they would be found on a frame that was
  // read, and not through the frame's setters.
  f->addXAttribute(*stored);
  // Reading them comes before clearing, so the frame holds both overrides when it is told to drop
  // them.
  const std::map<OdUInt32, bool> read = f->getPdfLayerOverrides();
  EXPECT_EQ(read, (std::map<OdUInt32, bool>{{2, false}, {5, true}}));
  ASSERT_EQ(f->clearPdfLayerVisibility(), eOk);
  EXPECT_TRUE(f->isImageReloadRequested());
  // The X-attribute itself remains and only its content goes, so the cleared state replaces the
  // stored overrides.
  EXPECT_TRUE(f->hasXAttribute(0x570B0007));
  EXPECT_TRUE(f->getPdfLayerOverrides().empty());
}

TEST_F(RasterFrameRecord, JoiningTheModelGivesPendingColoursTheirDefaults)
{
  OdSmartPtr<OdDgRasterFrame> f = newFrame();
  // Chosen before the frame joins, so colour 3 is no longer pending and must come through with its
  // 7.
  ASSERT_EQ(f->setColorValue(3, 7), eOk);
  EXPECT_TRUE(f->hasColor(3));
  // The element's own colour index serves as the default of colour 2, which is why 4 is expected
  // there.
  f->setColorIndex(4);
  // The defaults need a colour table to look up white and 0xFFFF00, and the frame has one only
  // once it belongs to a database.
  model->addElement(f.get());
  for (int n = 1; n <= 4; ++n)
    EXPECT_TRUE(f->hasColor(n)) << n;
  EXPECT_EQ(f->getColorValue(1), OdDgColorTable::getColorIndexByRGB(db.get(), 0xFFFFFF));
  EXPECT_EQ(f->getColorValue(2), 4u);
  EXPECT_EQ(f->getColorValue(3), 7u);
  EXPECT_EQ(f->getColorValue(4), OdDgColorTable::getColorIndexByRGB(db.get(), 0xFFFF00));
}

TEST_F(RasterFrameRecord, AZeroTransparentColourBecomesWhiteWhenWritten)
{
  OdSmartPtr<OdDgRasterFrame> f = addFrame();
  // Joining has already given colour 1 its default, so the zero has to be set afterwards to reach
  // the save.
  ASSERT_EQ(f->setColorValue(1, 0), eOk);
  f->prepareForSave();
  EXPECT_EQ(f->getColorValue(1), OdDgColorTable::getColorIndexByRGB(db.get(), 0xFFFFFF));
  // Without a database nothing changes.
  OdSmartPtr<OdDgRasterFrame> loose = newFrame();
  // The change to white needs the database's colour table, so a loose frame keeps the 0.
  loose->prepareForWrite();
  EXPECT_EQ(loose->getColorValue(1), 0u);
}

TEST_F(RasterFrameRecord, ScalingAndTransformingMoveThePlacement)
{
  OdSmartPtr<OdDgRasterFrame> f = newFrame();
  OdGeMatrix3d m;
  m.setCoordSystem(OdGePoint3d(10, 20, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 3, 0), OdGeVector3d::kZAxis);
  ASSERT_EQ(f->setTransformation(m), eOk);
  ASSERT_EQ(f->setExtent(OdGePoint2d(100, 50)), eOk);
  ASSERT_EQ(f->scaleBy(2.0), eOk);
  // The scaling is applied after the placement, so it moves the origin as well: (10, 20) becomes
  // (20, 40), and the axes grow from 2 and 3 to 4 and 6. The extent doubles with them.
  EXPECT_TRUE(f->getTransformation().isEqualTo(OdGeMatrix3d::scaling(2.0) * m));
  EXPECT_EQ(f->getExtent(), OdGePoint2d(200, 100));
  // A factor of zero would flatten the placement into a matrix that cannot be inverted, so it is
  // refused.
  EXPECT_EQ(f->scaleBy(0.0), eInvalidInput);

  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(5, -5, 0));
  const OdGeMatrix3d before = f->getTransformation();
  ASSERT_EQ(f->transformBy(move), eOk);
  // The move is multiplied from the left and therefore acts in model coordinates: the origin goes
  // from (20, 40) to (25, 35), whatever the scale of the axes.
  EXPECT_TRUE(f->getTransformation().isEqualTo(move * before));
  // No attachment: the extent stays.
  EXPECT_EQ(f->getExtent(), OdGePoint2d(200, 100));
}

// A record cut short holds no fixed part: the getters answer zero (the
// identity for the placement), the setters refuse and change nothing.
TEST_F(RasterFrameRecord, AShortRecordIsReadAsZerosAndRefusesChanges)
{
  // The sizes leave 0, 100 and 919 bytes after the first 108. The last is one byte short of the
  // full 920, so it checks the exact limit.
  for (OdUInt32 fixed : {108u, 108u + 100u, 108u + 919u})
  {
    SCOPED_TRACE(fixed);
    std::vector<OdUInt8> r(fixed, 0);
    // The type number of a raster frame, the same 94 that a new frame reports.
    r[4] = 94;
    r[6] = 0x00;
    r[7] = 0x10;
    // The length is counted in two-byte words without the first four bytes: 108 bytes give 52
    // words. The odd size 1027 gives 511, as the division drops the last half word.
    const OdUInt32 words = (fixed - 4) / 2;
    std::memcpy(&r[8], &words, 4);
    std::memcpy(&r[12], &words, 4);
    OdDgRecordKey key;
    key.read(r.data(), r.size(), 0);
    OdSmartPtr<OdDgRasterFrame> f = newFrame();
    f->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
    // A copy taken before the setters run, so that the final comparison shows whether a refused
    // call wrote something after all.
    const OdDgByteArray before = f->recordBytes();
    // Zero and not the 1.0 of a new frame, so the short record has replaced the default one.
    EXPECT_EQ(f->getPositiveValueB(), 0.0);
    EXPECT_TRUE(f->getTransformation().isEqualTo(OdGeMatrix3d::kIdentity));
    EXPECT_EQ(f->setPositiveValueB(2.0), eInvalidInput);
    EXPECT_EQ(f->setOptionWordB(1), eInvalidInput);
    // The kind data comes back at its full 512 bytes even when the record is too short to supply
    // them.
    EXPECT_EQ(f->getKindData().size(), 512u);
    EXPECT_EQ(f->recordBytes(), before);
  }
}

TEST_F(RasterFrameRecord, ASaveMeasuresTheFrameByItsImageAndAMissingOneFailsNothing)
{
  OdSmartPtr<OdDgRasterFrame> f = addFrame();
  ASSERT_EQ(f->setFileName(OdString(L"raster.jpg")), eOk);
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  // Saving asks for the image in order to measure the frame. A file that cannot be loaded must not
  // stop the drawing from being written.
  EXPECT_NO_THROW(db->writeFile(stream.get()));
  // The file is not beside the drawing: the image fails once and stays
  // failed.
  EXPECT_EQ(f->imageCache().image, nullptr);
  EXPECT_EQ(f->getImage(), nullptr);
  EXPECT_TRUE(f->imageCache().loadFailed);
}

TEST_F(RasterFrameRecord, AFrameCopiedIntoAnotherDatabaseTakesItsColours)
{
  OdDgCmColor first, second;
  first.setRGB(1, 2, 3);
  second.setRGB(200, 100, 50);
  // The source adds the first colour and then the second, while the target adds them the other way
  // round. The same number therefore means different colours in the two databases, and a number
  // copied as it stands would be noticed.
  OdDgColorTable::addExtendedColor(db.get(), first);
  const OdUInt32 extended = OdDgColorTable::addExtendedColor(db.get(), second);
  // Numbers from 256 up are extended colours, the kind whose meaning depends on the database's own
  // table.
  ASSERT_GE(extended, 256u);
  OdSmartPtr<OdDgRasterFrame> f = addFrame();
  for (int n = 1; n <= 4; ++n)
    ASSERT_EQ(f->setColorValue(n, extended), eOk);

  OdDgDatabasePtr into = services->createDatabase();
  into->initialize();
  // The other database numbers the same colours otherwise.
  OdDgColorTable::addExtendedColor(into.get(), second);
  OdDgColorTable::addExtendedColor(into.get(), first);
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  into->wblockCloneObjects(db.get(), {f->elementId()}, into->modelAt(0)->elementId(), mapping.get(), 1);
  // The pair starts with the source id alone; the lookup fills in the id of the copy.
  OdDgIdPair pair(f->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  OdDgElementPtr e = pair.value.openObject();
  const OdDgRasterFrame* copy = dynamic_cast<const OdDgRasterFrame*>(e.get());
  ASSERT_NE(copy, nullptr);
  for (int n = 1; n <= 3; ++n)
  {
    OdDgCmColor there;
    // The number is looked up in the target's table and the colour compared, since the translated
    // number itself may differ. Red 200 and blue 50 belong to the second colour; the first has 1
    // and 3.
    ASSERT_TRUE(OdDgColorTable::getExtendedColor(into.get(), copy->getColorValue(n), there)) << n;
    EXPECT_EQ(there.red(), 200) << n;
    EXPECT_EQ(there.blue(), 50) << n;
  }
  // The fourth colour keeps its number.
  EXPECT_EQ(copy->getColorValue(4), extended);
}
