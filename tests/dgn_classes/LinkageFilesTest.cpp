// The linkages and X-attributes of the V8 test drawings become objects of
// the classes their ids name, and the linkages write back as stored.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"

namespace
{
std::vector<std::string> v8Files() { return dgntest::v8TestFiles(); }

class DgClassFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (v8Files().empty())
      GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

void forEachElement(OdDgDatabase* db, const std::function<void(OdDgElement&)>& visit)
{
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (!e.isNull())
      visit(*e);
  });
}

std::string nameOf(const OdRxObject* o)
{
  return OdAnsiString(o->isA()->name()).c_str();
}

// The class a well-formed linkage of the id must become, independent of the
// creators: by the id alone, or by the word the id's family reads.
std::string expectedLinkageClass(OdUInt16 id, const OdDgLinkageBytes& b)
{
  auto word = [&](std::size_t at) { return at + 2 <= b.size() ? b[at] | (b[at + 1] << 8) : -1; };
  static const std::map<OdUInt16, const char*> byId = {
    {0x56D2, "OdDgStringLinkage"},       {0x522E, "OdDgBrepLinkage"},
    {0x5751, "OdDgByteArrayLinkage"},    {0x56DD, "OdDgFilterMemberLinkage"},
    {0x79F9, "OdDgLineStyleModificationLinkage"}, {0x7D28, "OdDgPatternLinkage"},
    {0x56DA, "OdDgSeedPointsLinkage"},   {0x562E, "OdDgNoteLinkage"},
    {0x5801, "OdDgDimensionTextStyleDataLinkage"}, {0x56D4, "OdDgThicknessLinkage"},
    {0x56E9, "OdDgInfiniteLineLinkage"}, {0x56E3, "OdDgXmlLinkage"},
    {0x56ED, "OdDgSheetModelLinkage"},   {0x56EE, "OdDgSheetAnnotationScaleLinkage"},
    {0x5701, "OdDgSheetModelExtensionLinkage"}, {0x0000, "OdDgDMRSLinkage"},
    {0x4F5A, "OdDgMaterialLinkage"},     {0x56F1, "OdDgReferenceAttachPathLinkage"},
    {0xB01E, "OdDgOleLinkage"},          {0x56D5, "OdDgDoubleArrayLinkage"},
    {0x56D3, "OdDgBitMaskLinkage"},      {0x5810, "OdDgTextIndentationLinkage"},
    {0x56DC, "OdDgBoundaryClipLinkage"}, {0x56F3, "OdDgTextAnnotationLinkage"},
    {0x56D8, "OdDgAssocRegionLinkage"},  {0x56EA, "OdDgSharedCellFlagsLinkage"}};
  if (OdDgDBLinkage::kindOfId(id) >= 0)
    return "OdDgDBLinkage";
  // Bit masks of mask type 6 are the white-space codes of a text.
  if (id == 0x56D3 && b.size() > 4 && b[4] == 6)
    return "OdDgTextWhiteSpaceLinkage";
  auto it = byId.find(id);
  if (it != byId.end())
    return it->second;
  if (id == 0x56D0)
  {
    static const char* kinds[] = {"OdDgDepLinkageElementId",    "OdDgDepLinkageElementIdV",
                                  "OdDgDepLinkageAssocPoint",   "OdDgDepLinkageAssocPointI",
                                  "OdDgDepLinkageFarElementId", "OdDgDepLinkageFarElementIdV",
                                  "OdDgDepLinkagePath"};
    const int type = word(8) < 0 ? -1 : (word(8) >> 10) & 0xF;
    return type >= 0 && type < 7 ? kinds[type] : "OdDgProxyLinkage";
  }
  if (id == 0x56DE)
  {
    static const char* kinds[] = {"OdDgDimensionOverallLinkage",      "OdDgDimensionSegmentLinkage",
                                  "OdDgDimensionPointLinkage",        "OdDgDimensionSegmentFlagsLinkage",
                                  "OdDgDimensionRefValueLinkage",     "OdDgDimensionTextItemLinkage",
                                  "OdDgDimensionInfoLinkage"};
    const int sub = word(4);
    return sub >= 0 && sub < 7 ? kinds[sub] : "OdDgProxyLinkage";
  }
  if (id == 0x0041)
  {
    const int kind = word(4);
    if (kind == 16)
      return "OdDgDisplayStyleLinkage";
    if (kind == 8)
      return word(6) == 1 ? "OdDgGradientFillLinkage" : "OdDgFillColorLinkage";
    if (kind == 9)
      return "OdDgTransparencyLinkage";
    return "OdDgInternalMaterialLinkage";
  }
  return "OdDgProxyLinkage";
}
} // namespace

TEST_F(DgClassFiles, EveryLinkageBecomesTheClassItsIdNamesAndWritesBackAsStored)
{
  std::map<std::string, int> total;
  int malformed = 0;
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    std::map<std::string, int> perFile;
    forEachElement(db.get(), [&](OdDgElement& e) {
      // The element hands out its linkages as objects of the same classes.
      std::vector<std::string> handedOut;
      for (const OdDgAttributeLinkagePtr& l : e.getLinkageObjects())
        handedOut.push_back(nameOf(l.get()));
      std::vector<std::string> made;
      for (const auto& entry : e.linkages().store())
      {
        const OdDgLinkageBytes& raw = entry.second;
        OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
        ASSERT_FALSE(l.isNull());
        const std::string got = nameOf(l.get());
        const std::string want = expectedLinkageClass(entry.first, raw);
        // A linkage whose bytes do not hold what its class reads stays a
        // proxy; everything else is its class.
        if (got == "OdDgProxyLinkage" && want != got)
          ++malformed;
        else
          EXPECT_EQ(got, want) << "linkage id " << std::hex << entry.first;
        EXPECT_EQ(l->toRawData(), raw) << got;
        ++perFile[got];
        made.push_back(got);
      }
      EXPECT_EQ(handedOut, made);
    });
    for (const auto& c : perFile)
      total[c.first] += c.second;
  }
  for (const auto& c : total)
    std::printf("  %-40s %d\n", c.first.c_str(), c.second);
  // The drawings carry names, dependencies and a good many proxies.
  EXPECT_GT(total["OdDgStringLinkage"], 0);
  EXPECT_GT(total.size(), 5u);
  EXPECT_EQ(malformed, 0);
}

TEST_F(DgClassFiles, EveryXAttributeBecomesItsHandlersClassOrAProxyKeepingItsData)
{
  std::map<std::string, int> total;
  OdDgXAttributeHandlerRegistry* reg = OdDgXAttributeHandlerRegistry::getInstance();
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    forEachElement(db.get(), [&](OdDgElement& e) {
      for (const OdDgXAttributeEntry& x : e.getAllXAttributes())
      {
        OdDgXAttributePtr made = odDgCreateXAttribute(x.handlerId, x.xAttributeId, x.data.data(), x.data.size());
        OdRxClass* cls = reg->lookup(x.handlerId);
        EXPECT_EQ(made->isA(), cls ? cls : OdDgProxyXAttribute::desc());
        EXPECT_EQ(made->getHandlerId(), x.handlerId);
        EXPECT_EQ(made->getXAttributeId(), x.xAttributeId);
        EXPECT_EQ(made->getData(), x.data);
        ++total[nameOf(made.get())];
      }
    });
  }
  for (const auto& c : total)
    std::printf("  %-40s %d\n", c.first.c_str(), c.second);
  EXPECT_GT(total.size(), 3u);
}

TEST_F(DgClassFiles, XmlAndStringXAttributesOfTheDrawingsReadTheirTexts)
{
  // Every XML X-attribute of the drawings holds a document and every
  // string X-attribute a text; both read whole from their stored forms.
  int xml = 0, strings = 0;
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    forEachElement(db.get(), [&](OdDgElement& e) {
      for (const OdDgXAttributeEntry& x : e.getAllXAttributes())
      {
        OdDgXAttributePtr made = odDgCreateXAttribute(x.handlerId, x.xAttributeId, x.data.data(), x.data.size());
        if (OdSmartPtr<OdDgXmlXAttribute> doc = OdDgXmlXAttribute::cast(made.get()))
        {
          const OdString text = doc->getXmlString();
          EXPECT_FALSE(text.isEmpty()) << std::hex << x.handlerId;
          if (!text.isEmpty())
            EXPECT_EQ(text.c_str()[0], L'<') << std::hex << x.handlerId;
          ++xml;
        }
        if (OdSmartPtr<OdDgStringXAttribute> s = OdDgStringXAttribute::cast(made.get()))
        {
          EXPECT_EQ(s->getFormat(), 1u);
          EXPECT_FALSE(s->getString().isEmpty());
          ++strings;
        }
      }
    });
  }
  RecordProperty("xml", xml);
  RecordProperty("strings", strings);
}
