// The terrain graphics settings X-attribute: the four settings kinds in
// their record layouts, by fixtures (the test drawings hold no terrain).
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "geometry/DgLinearElements.h"
#include "registry/DgExtensionRegistries.h"
#include "storage/DgIdMapping.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "extensions/DgXAttributesTerrainSettings.h"
#include "OdError.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;
typedef OdDgTerrainGraphicsSettingsXAttribute X;

class DgTerrainSettings : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Reads a record the way a stored one is read, through the factory, so the settings type has to be
// found from the bytes alone.
OdSmartPtr<X> readBack(const Bytes& data)
{
  OdDgXAttributePtr x = odDgCreateXAttribute(X::kHandlerId, 1, data.data(), data.size());
  OdSmartPtr<X> t = X::cast(x.get());
  EXPECT_FALSE(t.isNull());
  return t;
}

// Reads four bytes, low byte first; the caller makes sure that they exist. The top byte is made
// unsigned before its shift, since a value such as 0xFF moved up by 24 does not fit a signed int.
OdUInt32 u32At(const Bytes& b, std::size_t at)
{
  return static_cast<OdUInt32>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) | (OdUInt32(b[at + 3]) << 24);
}

// The cast is not checked at run time, so S must be the class that belongs to the settings type of
// x. The result refers to the settings x holds: edits through it change x, and it must not outlive
// them.
template <class S>
S& settingsOf(const OdSmartPtr<X>& x)
{
  EXPECT_TRUE(x->getSettings());
  return static_cast<S&>(*x->getSettings());
}
} // namespace

TEST_F(DgTerrainSettings, TrianglesWriteTheirHandleInTheFormItNeeds)
{
  OdSmartPtr<X> x = X::createObject();
  x->writeData();
  // With no settings type chosen there is no kind to write, and writeData leaves the bytes empty.
  EXPECT_TRUE(x->getData().empty());
  x->setSettingsType(X::kTriangles);
  x->writeData();
  const Bytes& d = x->getData();
  ASSERT_EQ(d.size(), 44u);
  // The first two bytes are the record code, low byte first: 0xE9 + 0x03 * 256 = 1001.
  EXPECT_EQ(Bytes(d.begin(), d.begin() + 6), Bytes({0xE9, 0x03, 30, 0, 2, 0}));
  EXPECT_EQ(u32At(d, 6), 64u);
  EXPECT_EQ(u32At(d, 10), 0xFFFFFFFFu);
  EXPECT_EQ(u32At(d, 14), 0x7FFFFFFFu);
  EXPECT_EQ(u32At(d, 18), 0xFFFFFFFFu);
  EXPECT_EQ(u32At(d, 30), 0u);
  EXPECT_EQ(Bytes(d.begin() + 34, d.end()), Bytes({6, 0, 1, 0, 0, 0, 0, 0, 1, 0}));

  // The first handle needs more than 32 bits and takes the form that is four bytes longer. The
  // second still fits 32 bits but has the top one set, so it must come back without sign
  // extension. Both go through the same object, which also shows the record shrinking from 48 to
  // 44 bytes.
  for (OdUInt64 handle : {OdUInt64(0x100000000ULL), OdUInt64(0x80000000ULL)})
  {
    settingsOf<OdDgTerrainTrianglesSettings>(x).setElementHandle(handle);
    x->writeData();
    EXPECT_EQ(x->getData().size(), handle > 0xFFFFFFFFu ? 48u : 44u);
    OdSmartPtr<X> back = readBack(x->getData());
    ASSERT_EQ(back->getSettingsType(), static_cast<OdUInt32>(X::kTriangles));
    EXPECT_EQ(settingsOf<OdDgTerrainTrianglesSettings>(back).getElementHandle(), handle);
  }
}

TEST_F(DgTerrainSettings, ContoursKeepEveryFieldAndTheirFactorCodes)
{
  OdSmartPtr<X> x = X::createObject();
  x->setSettingsType(X::kContourFeature);
  x->writeData();
  ASSERT_EQ(x->getData().size(), 112u);
  EXPECT_EQ(u32At(x->getData(), 54), 0x05401400u);

  OdDgTerrainContourFeatureSettings& c = settingsOf<OdDgTerrainContourFeatureSettings>(x);
  // A factor outside the range is refused before anything changes, so the 5 that a new object
  // starts with is still there.
  EXPECT_THROW(c.setSmoothingFactor(11), OdError);
  EXPECT_EQ(c.getSmoothingFactor(), 5u);
  c.setIsMajor(0);
  c.setInterval(2.5);
  c.setSmoothingMode(2);
  c.setShowLabels(true);
  c.setPercentValue(40.0);
  c.setLabelTextStyleEntryId(7);
  c.setAltLineWeight(3);
  c.setLabelPrecision(4);
  c.setIsDisplayed(true);
  c.setTransparency(0.25);
  // The other fields are checked again for each factor, so a factor code that spilled into its
  // neighbours in the record would show up here.
  for (OdUInt32 f = 1; f <= 10; ++f)
  {
    c.setSmoothingFactor(f);
    x->writeData();
    OdSmartPtr<X> back = readBack(x->getData());
    const OdDgTerrainContourFeatureSettings& b = settingsOf<OdDgTerrainContourFeatureSettings>(back);
    EXPECT_EQ(b.getSmoothingFactor(), f);
    EXPECT_EQ(b.getIsMajor(), 0);
    EXPECT_EQ(b.getInterval(), 2.5);
    EXPECT_EQ(b.getSmoothingMode(), 2);
    EXPECT_TRUE(b.getShowLabels());
    EXPECT_DOUBLE_EQ(b.getPercentValue(), 40.0);
    EXPECT_EQ(b.getLabelTextStyleEntryId(), 7);
    EXPECT_EQ(b.getAltLineWeight(), 3u);
    EXPECT_EQ(b.getLabelPrecision(), 4);
    EXPECT_TRUE(b.getIsDisplayed());
    EXPECT_EQ(b.getTransparency(), 0.25);
  }
}

TEST_F(DgTerrainSettings, VertexKindsWriteTheirOwnLayoutsAndTexts)
{
  for (OdInt32 kind = 0; kind <= 4; ++kind)
  {
    SCOPED_TRACE(kind);
    OdSmartPtr<X> x = X::createObject();
    x->setSettingsType(X::kVertexFeature);
    OdDgTerrainVertexFeatureSettings& v = settingsOf<OdDgTerrainVertexFeatureSettings>(x);
    v.setVertexKind(kind);
    v.setSymbolKind(2);
    // U+FFFE is a byte order mark with its bytes swapped, and 0x8001 below has its top bit set.
    // Both must come back unit for unit, with no byte order guessed and no sign carried over.
    v.setSymbolText(OdString(L"A\uFFFE"));
    v.setScaleY(3.0);
    // The values differ by kind because the layouts do: the extra value is set for kind 2, the
    // option flag and the extra number for all kinds but 4. The second text is set for kind 4 too,
    // but not compared there.
    v.setOptionFlag(kind != 4);
    v.setSecondText(OdString(L"s\u8001"));
    v.setExtraValue(kind == 2 ? 1.5 : 0.0);
    v.setExtraNumber(kind == 4 ? 0 : 9);
    x->writeData();
    const OdUInt16 code = static_cast<OdUInt16>(x->getData()[0] | (x->getData()[1] << 8));
    // Indexed by vertex kind. The codes do not follow the order of the kinds: kind 0 is 1013 and
    // kind 4 is 1007.
    const OdUInt16 codes[5] = {1013, 1004, 1008, 1009, 1007};
    EXPECT_EQ(code, codes[kind]);
    OdSmartPtr<X> back = readBack(x->getData());
    ASSERT_EQ(back->getSettingsType(), static_cast<OdUInt32>(X::kVertexFeature));
    const OdDgTerrainVertexFeatureSettings& b = settingsOf<OdDgTerrainVertexFeatureSettings>(back);
    EXPECT_EQ(b.getVertexKind(), kind);
    EXPECT_EQ(b.getSymbolText(), OdString(L"A\uFFFE"));
    EXPECT_EQ(b.getScaleY(), 3.0);
    EXPECT_EQ(b.getOptionFlag(), kind != 4);
    if (kind != 4)
    {
      EXPECT_EQ(b.getSecondText(), OdString(L"s\u8001"));
      EXPECT_EQ(b.getExtraNumber(), 9);
    }
    EXPECT_EQ(b.getExtraValue(), kind == 2 ? 1.5 : 0.0);
    // Written again from what was read: the same record.
    back->writeData();
    EXPECT_EQ(back->getData(), x->getData());
  }

  // The symbol as a number travels as one unit; the number 0 as no text.
  for (OdInt32 number : {0x41, 0})
  {
    OdSmartPtr<X> x = X::createObject();
    x->setSettingsType(X::kVertexFeature);
    OdDgTerrainVertexFeatureSettings& v = settingsOf<OdDgTerrainVertexFeatureSettings>(x);
    v.setVertexKind(4);
    v.setSymbolKind(1);
    v.setSymbolNumber(number);
    x->writeData();
    // The two numbers differ by one two-byte unit of text: 0x41 gives 34 + 2 + 4 + 24 + 4 = 68
    // bytes, and 0 gives 66.
    EXPECT_EQ(x->getData().size(), 34u + 2 + (number ? 4u : 2u) + 24 + 4);
    OdSmartPtr<X> back = readBack(x->getData());
    EXPECT_EQ(settingsOf<OdDgTerrainVertexFeatureSettings>(back).getSymbolNumber(), number);
    EXPECT_EQ(settingsOf<OdDgTerrainVertexFeatureSettings>(back).getSymbolKind(), 1);
  }
}

TEST_F(DgTerrainSettings, TypesSourcesAndUnknownRecords)
{
  OdSmartPtr<X> x = X::createObject();
  x->setSettingsType(X::kSourceFeature);
  settingsOf<OdDgTerrainSourceFeatureSettings>(x).setSourceKind(3);
  // Holding the old settings keeps them alive past the change of type below. Otherwise new
  // settings could be placed at the same address and the comparison of pointers would mean
  // nothing.
  const OdDgTerrainGraphicsSettingsPtr kept = x->getSettings();
  // Choosing the type that is already set keeps the settings object and the edits made in it.
  x->setSettingsType(X::kSourceFeature);
  EXPECT_EQ(x->getSettings(), kept);
  x->writeData();
  EXPECT_EQ(x->getData().size(), 38u);
  // The object made by readBack lives until the end of this full expression, long enough for the
  // reference into its settings.
  EXPECT_EQ(settingsOf<OdDgTerrainSourceFeatureSettings>(readBack(x->getData())).getSourceKind(), 3);
  x->setSettingsType(X::kTriangles);
  EXPECT_NE(x->getSettings(), kept);
  // A number that names no kind drops the settings.
  x->setSettingsType(9);
  EXPECT_FALSE(x->getSettings());

  // Code 1003 names no kind; an empty or cut record keeps no settings.
  Bytes unknown = {0xEB, 0x03, 30, 0, 2, 0};
  // Filled up to 44 bytes, the length of a triangles record, so that the record is turned down for
  // its code and not for being short.
  unknown.resize(44, 0);
  OdSmartPtr<X> u = readBack(unknown);
  EXPECT_EQ(u->getSettingsType(), 0u);
  // writeData builds the bytes from the settings. There are none here, so the 44 bytes that were
  // read are replaced by an empty record.
  u->writeData();
  EXPECT_TRUE(u->getData().empty());
  EXPECT_EQ(readBack(Bytes())->getSettingsType(), 0u);
  Bytes cut(x->getData());
  x->setSettingsType(X::kContourFeature);
  x->writeData();
  // 80 of the 112 bytes of a contour record: the code at the start is a known one, but the fields
  // run out.
  cut.assign(x->getData().begin(), x->getData().begin() + 80);
  EXPECT_EQ(readBack(cut)->getSettingsType(), 0u);
}

TEST_F(DgTerrainSettings, DoublesThatAreNoNumbersReadAsZeroAndTheBytesStay)
{
  OdSmartPtr<X> x = X::createObject();
  x->setSettingsType(X::kContourFeature);
  OdDgTerrainContourFeatureSettings& c = settingsOf<OdDgTerrainContourFeatureSettings>(x);
  c.setInterval(2.0);
  c.setLimitValue(250.0);
  c.setTransparency(0.5);
  x->writeData();
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::denorm_min()};
  // The transparency at 22, the interval at 37 and the limit at 66.
  for (double b : bad)
  {
    SCOPED_TRACE(b);
    Bytes stored = x->getData();
    // The offset 37 is not aligned for a double, so the bytes are copied in with memcpy.
    for (std::size_t at : {22u, 37u})
      std::memcpy(&stored[at], &b, 8);
    OdSmartPtr<X> back = readBack(stored);
    const OdDgTerrainContourFeatureSettings& r = settingsOf<OdDgTerrainContourFeatureSettings>(back);
    EXPECT_EQ(r.getTransparency(), 0.0);
    EXPECT_EQ(r.getInterval(), 0.0);
    // The limit keeps its ordinary value and shows that the bad doubles before it do not shift or
    // spoil later fields.
    EXPECT_EQ(r.getLimitValue(), 250.0);
    // Until writeData is called, getData still returns the bytes as read, bad doubles included;
    // after it the interval is stored as 0.
    EXPECT_EQ(back->getData(), stored);
    back->writeData();
    // Starts at 1.0 so that the 0.0 expected below can come from nowhere but the copied bytes.
    double written = 1.0;
    std::memcpy(&written, &back->getData()[37], 8);
    EXPECT_EQ(written, 0.0);
  }
}

TEST_F(DgTerrainSettings, TheTrianglesElementIsMappedWhenTheOwnerIsCopied)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr source = services->createDatabase();
  OdDgDatabasePtr target = services->createDatabase();
  auto add = [](OdDgDatabase* db, OdUInt64 handle) {
    OdDgElementPtr e = OdDgElement::cast(OdDgLine3d::desc()->create().get());
    return db->addElement(e.get(), handle);
  };
  add(source.get(), 0x100);
  add(source.get(), 0x101);
  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(source.get());
  mapping->setDestinationDatabase(target.get());
  mapping->assign(OdDgIdPair(source->getElementId(0x100), add(target.get(), 0x500), true));
  // This handle is above 32 bits while the one mapped to it, 0x101, is not, so mapping has to
  // lengthen the stored record from 44 to 48 bytes.
  const OdDgElementId far = add(target.get(), 0x100000002ULL);
  ASSERT_EQ(far.getHandle(), 0x100000002ULL);
  mapping->assign(OdDgIdPair(source->getElementId(0x101), far, true));

  struct Case
  {
    OdUInt64 handle;
    OdUInt64 mapped;
    // In turn: a handle mapped to another short one, one mapped to a long one, one the mapping
    // does not know, which stays as it is, and 0, which stays 0.
    std::size_t size;
  } cases[] = {{0x100, 0x500, 44}, {0x101, 0x100000002ULL, 48}, {0x999, 0x999, 44}, {0, 0, 44}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.handle);
    OdSmartPtr<X> x = X::createObject();
    x->setSettingsType(X::kTriangles);
    settingsOf<OdDgTerrainTrianglesSettings>(x).setElementHandle(c.handle);
    // A field beside the handle, checked at the end to show that rewriting the handle leaves it
    // alone even when the record grows.
    settingsOf<OdDgTerrainTrianglesSettings>(x).setLevelEntryId(9);
    x->writeData();
    OdDgElementPtr owner = OdDgElement::cast(OdDgLine3d::desc()->create().get());
    // The owner goes into the database the mapping names as its origin, where the handles still
    // have their old meaning.
    source->addElement(owner.get(), 0);
    owner->addXAttribute(X::kHandlerId, 1, OdDgByteArray(x->getData().begin(), x->getData().end()));
    // Other settings kinds are left alone.
    OdSmartPtr<X> contour = X::createObject();
    contour->setSettingsType(X::kContourFeature);
    contour->writeData();
    owner->addXAttribute(X::kHandlerId, 2, OdDgByteArray(contour->getData().begin(), contour->getData().end()));

    // The result tells whether a reference was changed, so it is false for the unknown handle and
    // for 0.
    EXPECT_EQ(owner->translateXAttributeReferences(*mapping), c.mapped != c.handle);
    const std::vector<OdDgXAttributeEntry> stored = owner->getXAttributes(X::kHandlerId);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].data.size(), c.size);
    OdSmartPtr<X> back = readBack(stored[0].data);
    ASSERT_EQ(back->getSettingsType(), static_cast<OdUInt32>(X::kTriangles));
    EXPECT_EQ(settingsOf<OdDgTerrainTrianglesSettings>(back).getElementHandle(), c.mapped);
    EXPECT_EQ(settingsOf<OdDgTerrainTrianglesSettings>(back).getLevelEntryId(), 9u);
    EXPECT_EQ(stored[1].data, contour->getData());
  }
}

TEST_F(DgTerrainSettings, WritingHandsOutEditsMadeInPlaceAndUnchangedBytesAsStored)
{
  // Takes x as const: writeRawData has to work out the record without storing it in the object,
  // and can be called again after each edit.
  auto written = [](const X& x) {
    OdBinaryData data;
    x.writeRawData(data);
    return Bytes(data.begin(), data.end());
  };
  // A new object: no settings, no bytes; with a type, that kind's record.
  OdSmartPtr<X> fresh = X::createObject();
  EXPECT_TRUE(written(*fresh).empty());
  fresh->setSettingsType(X::kTriangles);
  // No writeData was called; the record comes straight from the new settings.
  EXPECT_EQ(written(*fresh).size(), 44u);

  // Read, then edited through the shared settings: the edit is written.
  OdSmartPtr<X> source = X::createObject();
  source->setSettingsType(X::kContourFeature);
  source->writeData();
  Bytes stored = source->getData();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The NaN reads as 0, so a record rebuilt from the settings would differ from the stored one.
  // That makes it visible which of the two is written.
  std::memcpy(&stored[66], &nan, 8); // the limit value
  OdSmartPtr<X> x = readBack(stored);
  EXPECT_EQ(written(*x), stored);
  // The edit goes to the settings and x is not told of it, so writing has to find out by itself
  // that they no longer match what was read.
  settingsOf<OdDgTerrainContourFeatureSettings>(x).setInterval(3.0);
  const Bytes edited = written(*x);
  ASSERT_EQ(edited.size(), 112u);
  // The object read back owns the settings: it is held while they are asked.
  const OdSmartPtr<X> editedBack = readBack(edited);
  const OdDgTerrainContourFeatureSettings& b = settingsOf<OdDgTerrainContourFeatureSettings>(editedBack);
  EXPECT_EQ(b.getInterval(), 3.0);
  // One edited field causes the whole record to be rebuilt, and the NaN in the limit is then
  // written as 0.
  EXPECT_EQ(b.getLimitValue(), 0.0);
  // Edited back to what was read: the stored bytes again.
  settingsOf<OdDgTerrainContourFeatureSettings>(x).setInterval(1.0);
  EXPECT_EQ(written(*x), stored);
  // After a change of kind the stored contour bytes no longer apply, and the record of the new
  // kind is written.
  x->setSettingsType(X::kSourceFeature);
  EXPECT_EQ(written(*x).size(), 38u);
}
