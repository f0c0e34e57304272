// Multiline and multileader styles: read from ezdxf's files, made in code,
// written and read again by ezdxf.

#include "DxfTestSupport.h"

#include <cmath>
#include <functional>

#include "OdAnsiString.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbMLeaderStyle.h"
#include "OdDbMlineStyle.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"

using namespace dxftest;

namespace
{
const double kPi = 3.14159265358979323846;

// Turns the code of a thrown OdError into a value that EXPECT_EQ can compare; eOk means nothing
// was thrown. Other exceptions pass through.
OdResult errorOf(const std::function<void()>& action)
{
  try
  {
    action();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// Null stands for a missing dictionary as well as for an entry of another class, such as a style
// kept as a proxy, so callers check the pointer before using it.
template <class T> OdSmartPtr<T> styleNamed(const OdDbObjectId& dictId, const wchar_t* name)
{
  OdDbDictionaryPtr pDict = OdDbDictionary::cast(dictId.openObject().get());
  if (pDict.isNull())
    return OdSmartPtr<T>();
  return T::cast(pDict->getAt(OdString(name)).openObject(OdDb::kForWrite).get());
}

class DxfStyles : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)"; }
};
} // namespace

TEST_F(DxfStyles, EzdxfStylesReadAsTheirClasses)
{
  const std::string path = makeFixture("styles.dxf", R"(
doc = ezdxf.new('R2018')
doc.linetypes.add('DASHED2', [0.5, 0.25, -0.25])
m = doc.mline_styles.new('Road')
m.dxf.flags = 1 | 2 | 16 | 1024
m.dxf.fill_color = 3
m.dxf.start_angle = 45.0
m.elements.append(1.5, 1, 'BYLAYER')
m.elements.append(-1.5, 5, 'DASHED2')
s = doc.mleader_styles.new('Notes')
s.dxf.char_height = 3.5
s.dxf.dogleg_length = 6.0
s.dxf.landing_gap_size = 1.25
s.dxf.content_type = 2
s.dxf.text_left_attachment_type = 4
doc.saveas(path)
)");
  OdDbHostAppServices services;
  OdDbDatabasePtr pDb = services.readFile(OdString(path.c_str()));
  OdDbMlineStylePtr pRoad = styleNamed<OdDbMlineStyle>(pDb->getMLStyleDictionaryId(false), L"Road");
  ASSERT_FALSE(pRoad.isNull()) << "multiline styles are their own class, not proxies";
  EXPECT_EQ(pRoad->name(), OdString(L"Road"));
  // The fixture's flags add up to 1043: 1 is the fill, 2 the miters, 16 the square start cap and
  // 1024 the round end cap. The round start cap has a bit of its own that is not set.
  EXPECT_TRUE(pRoad->filled());
  EXPECT_TRUE(pRoad->showMiters());
  EXPECT_TRUE(pRoad->startSquareCap());
  EXPECT_FALSE(pRoad->startRoundCap());
  EXPECT_TRUE(pRoad->endRoundCap());
  EXPECT_EQ(pRoad->fillColor().colorIndex(), 3);
  // The file holds degrees and the class radians, so 45 reads as pi/4, within a tolerance because
  // of the conversion. The fixture sets no end angle; the 90 degrees expected here are the
  // default.
  EXPECT_NEAR(pRoad->startAngle(), kPi / 4, 1e-12);
  EXPECT_NEAR(pRoad->endAngle(), kPi / 2, 1e-12);
  ASSERT_EQ(pRoad->numElements(), 2);
  double offset;
  OdCmEntityColor color;
  OdDbObjectId linetype;
  pRoad->getElementAt(1, offset, color, linetype);
  EXPECT_EQ(offset, -1.5);
  EXPECT_EQ(color.colorIndex(), 5);
  OdDbLinetypeTablePtr pTypes = pDb->getLinetypeTableId().safeOpenObject();
  EXPECT_EQ(linetype, pTypes->getAt(OdString(L"DASHED2")));
  EXPECT_EQ(errorOf([&] { pRoad->getElementAt(2, offset, color, linetype); }), eInvalidIndex);

  OdDbMLeaderStylePtr pNotes = styleNamed<OdDbMLeaderStyle>(pDb->getMLeaderStyleDictionaryId(false), L"Notes");
  ASSERT_FALSE(pNotes.isNull());
  EXPECT_EQ(pNotes->getName(), OdString(L"Notes"));
  EXPECT_EQ(pNotes->contentType(), OdDbMLeaderStyle::kMTextContent);
  EXPECT_EQ(pNotes->textHeight(), 3.5);
  EXPECT_EQ(pNotes->doglegLength(), 6.0);
  EXPECT_EQ(pNotes->landingGap(), 1.25);
  EXPECT_EQ(pNotes->textAttachmentType(OdDbMLeaderStyle::kLeftLeader), OdDbMLeaderStyle::kAttachmentBottomOfBottom);
  // The fixture names no text style for Notes, yet Standard is expected rather than a null id.
  EXPECT_EQ(pNotes->textStyleId(), pDb->getTextStyleStandardId());
}

TEST_F(DxfStyles, StylesMadeInCodeReachEzdxf)
{
  OdDbHostAppServices services;
  OdDbDatabasePtr pDb = services.createDatabase(true, OdDb::kMetric);
  {
    OdDbDictionaryPtr pStyles = pDb->getMLStyleDictionaryId().safeOpenObject(OdDb::kForWrite);
    OdDbMlineStylePtr pStyle = OdDbMlineStyle::createObject();
    pStyle->initMlineStyle();
    pStyle->setName(OdString(L"Wall"));
    pStyle->setShowMiters(true);
    pStyle->setEndInnerArcs(true);
    pStyle->setStartAngle(3 * kPi / 4);
    pStyle->setFilled(true);
    pStyle->setFillColor(OdCmEntityColor(10, 20, 30));
    // Added out of order: the style keeps the largest offset first.
    EXPECT_EQ(pStyle->addElement(-0.5, OdCmEntityColor(OdCmEntityColor::kByLayer), OdDbObjectId()), 0);
    OdCmEntityColor red(OdCmEntityColor::kByLayer);
    red.setColorIndex(1);
    // The returned value is the place the element got. 0.5 goes before -0.5 and takes 0; then 0.0
    // lands between them at 1, which gives 0.5, 0.0, -0.5.
    EXPECT_EQ(pStyle->addElement(0.5, red, pDb->getLinetypeContinuousId()), 0);
    EXPECT_EQ(pStyle->addElement(0.0, red, OdDbObjectId()), 1);
    pStyles->setAt(OdString(L"Wall"), pStyle);
  }
  {
    OdDbDictionaryPtr pStyles = pDb->getMLeaderStyleDictionaryId().safeOpenObject(OdDb::kForWrite);
    OdDbMLeaderStylePtr pStyle = OdDbMLeaderStyle::createObject();
    // Comes first because it fills in the style's settings; called after the setters it could undo
    // them.
    pStyle->setDatabaseDefaults(pDb);
    pStyle->setName(OdString(L"CustomMLeaderStyle0"));
    pStyle->setContentType(OdDbMLeaderStyle::kNoneContent);
    pStyle->setDoglegLength(0);
    pStyle->setTextAttachmentType(OdDbMLeaderStyle::kAttachmentAllLine, OdDbMLeaderStyle::kRightLeader);
    pStyles->setAt(OdString(L"CustomMLeaderStyle0"), pStyle);
  }
  const std::string path = tempDir() + "/styles_out.dxf";
  writeBytes(path, odDbWriteDxf(pDb, false, OdDb::kDHL_CURRENT));
  const std::string script = tempDir() + "/styles_out.py";
  writeBytes(script, R"(import ezdxf, sys
doc = ezdxf.readfile(sys.argv[1])
m = doc.mline_styles.get('Wall')
print('flags', m.dxf.flags, 'start', round(m.dxf.start_angle, 6), 'fill', m.dxf.fill_color)
for e in m.elements:
    print('element', e.offset, e.color, e.linetype)
s = doc.mleader_styles.get('CustomMLeaderStyle0')
print('mleader', s.dxf.content_type, s.dxf.dogleg_length, s.dxf.text_right_attachment_type, s.dxf.char_height)
auditor = doc.audit()
print('errors', len(auditor.errors))
)");
  // Error output is joined in, so a script that stops leaves its traceback in the message of the
  // failed checks.
  const std::string out = run(std::string(kPython) + " '" + script + "' '" + path + "' 2>&1");
  // 515 is 1 + 2 + 512: fill, miters and inner arcs at the end. 3 pi / 4 is written as 135
  // degrees. The number after fill is left open, because the colour was set as red, green and
  // blue; its exact value is checked after reading back.
  EXPECT_NE(out.find("flags 515 start 135.0 fill "), std::string::npos) << out;
  // Searched as one string so that the order counts too. 256 is the colour index for ByLayer, and
  // a null linetype id comes out as BYLAYER.
  EXPECT_NE(out.find("element 0.5 1 Continuous\nelement 0.0 1 BYLAYER\nelement -0.5 256 BYLAYER"), std::string::npos)
      << out;
  // Content type 0 is none, 0.0 the dogleg and 8 the all-lines attachment set above. The text
  // height of 2.5 is not set by this test; it comes from the defaults.
  EXPECT_NE(out.find("mleader 0 0.0 8 2.5"), std::string::npos) << out;
  EXPECT_NE(out.find("errors 0"), std::string::npos) << out;

  // And back through our own reader.
  OdDbDatabasePtr pBack = services.readFile(OdString(path.c_str()));
  OdDbMlineStylePtr pWall = styleNamed<OdDbMlineStyle>(pBack->getMLStyleDictionaryId(false), L"Wall");
  ASSERT_FALSE(pWall.isNull());
  EXPECT_EQ(pWall->fillColor(), OdCmEntityColor(10, 20, 30)) << "true colours keep their exact value";
  EXPECT_TRUE(pWall->endInnerArcs());
}

TEST_F(DxfStyles, StylesRefuseValuesTheyCannotHold)
{
  // Neither style is in a database, so the refusals must come from the values alone.
  OdDbMlineStylePtr pLine = OdDbMlineStyle::createObject();
  OdDbMLeaderStylePtr pLeader = OdDbMLeaderStyle::createObject();
  // Each action has to throw eInvalidInput, and the label tells which one did not. The lambdas
  // share the two styles, so a value wrongly accepted stays for the later cases.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"empty name", [&] { pLine->setName(OdString()); }},
      {"33-character name", [&] { pLine->setName(OdString(std::string(33, 'x').c_str())); }},
      {"flat start angle", [&] { pLine->setStartAngle(0); }},
      {"reflex end angle", [&] { pLine->setEndAngle(4); }},
      {"nan offset", [&] { pLine->addElement(std::nan(""), OdCmEntityColor(), OdDbObjectId()); }},
      {"negative text height", [&] { pLeader->setTextHeight(-1); }},
      {"infinite dogleg", [&] { pLeader->setDoglegLength(HUGE_VAL); }},
      {"attachment 11", [&] {
         pLeader->setTextAttachmentType(OdDbMLeaderStyle::TextAttachmentType(11), OdDbMLeaderStyle::kRightLeader);
       }},
      {"centre on the left", [&] {
         // Whether a kind is allowed depends on the side: centre is refused on the left, yet it is
         // the default read back for a top leader at the end of this test.
         pLeader->setTextAttachmentType(OdDbMLeaderStyle::kAttachmentCenter, OdDbMLeaderStyle::kLeftLeader);
       }},
      {"top-of-top above", [&] {
         pLeader->setTextAttachmentType(OdDbMLeaderStyle::kAttachmentTopOfTop, OdDbMLeaderStyle::kTopLeader);
       }},
      {"unknown side", [&] {
         pLeader->setTextAttachmentType(OdDbMLeaderStyle::kAttachmentMiddle, OdDbMLeaderStyle::kUnknownLeader);
       }},
  };
  for (const auto& c : cases)
    EXPECT_EQ(errorOf(c.second), eInvalidInput) << c.first;
  // The refused NaN offset must not leave an element behind. On the empty style even index 0 is
  // out of range, which is a different error from bad input.
  EXPECT_EQ(pLine->numElements(), 0);
  EXPECT_EQ(errorOf([&] { pLine->removeElementAt(0); }), eInvalidIndex);

  // Kinds a damaged file stores outside the enumerations read as defaults.
  pLeader->dxfGroupsForWrite().setInt(170, 99, "AcDbMLeaderStyle");
  // Set in the raw groups, past the setters that refuse such values, so the getters have to cope.
  // Group 173 is read as the line type and 174 as the left attachment.
  pLeader->dxfGroupsForWrite().setInt(173, -4, "AcDbMLeaderStyle");
  pLeader->dxfGroupsForWrite().setInt(174, 40, "AcDbMLeaderStyle");
  // Here the side makes the value wrong: 3 is a kind for left and right leaders, but group 273 is
  // the top attachment, which falls back to centre.
  pLeader->dxfGroupsForWrite().setInt(273, 3, "AcDbMLeaderStyle");
  EXPECT_EQ(pLeader->contentType(), OdDbMLeaderStyle::kMTextContent);
  EXPECT_EQ(pLeader->leaderLineType(), OdDbMLeaderStyle::kStraightLeader);
  EXPECT_EQ(pLeader->textAttachmentType(OdDbMLeaderStyle::kLeftLeader), OdDbMLeaderStyle::kAttachmentMiddleOfTop);
  EXPECT_EQ(pLeader->textAttachmentType(OdDbMLeaderStyle::kTopLeader), OdDbMLeaderStyle::kAttachmentCenter);
}

TEST_F(DxfStyles, MultilinesAndMultileadersNameTheirStyles)
{
  const std::string path = makeFixture("named_styles.dxf", R"(
from ezdxf.math import Vec2
from ezdxf.render import mleader
doc = ezdxf.new('R2018')
msp = doc.modelspace()
m = doc.mline_styles.new('Road')
m.elements.append(0.5, 1, 'BYLAYER')
m.elements.append(-0.5, 1, 'BYLAYER')
r = doc.mline_styles.new('Rail')
r.elements.append(0.25, 2, 'BYLAYER')
r.elements.append(-0.25, 2, 'BYLAYER')
msp.add_mline([(0, 0), (10, 0), (10, 10)], dxfattribs={'style_name': 'Road'})
for name in ('Notes', 'Other'):
    doc.mleader_styles.new(name).dxf.text_style_handle = doc.styles.get('Standard').dxf.handle
b = msp.add_multileader_mtext('Notes')
b.set_content('note')
b.add_leader_line(mleader.ConnectionSide.left, [Vec2(-5, -5)])
b.build(insert=Vec2(0, 0))
doc.saveas(path)
)");
  OdDbHostAppServices services;
  OdDbDatabasePtr pDb = services.readFile(OdString(path.c_str()));
  OdDbDictionaryPtr pMlStyles = pDb->getMLStyleDictionaryId(false).safeOpenObject();
  OdDbDictionaryPtr pMlrStyles = pDb->getMLeaderStyleDictionaryId(false).safeOpenObject();
  OdDbMlinePtr pMline;
  OdDbMLeaderPtr pLeader;
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject();
  for (OdDbObjectIteratorPtr it = pModel->newIterator(); !it->done(); it->step())
  {
    // Keeps the first of each kind found. They are opened for write because their styles are
    // changed below.
    if (pMline.isNull())
      pMline = OdDbMline::cast(it->objectId().openObject(OdDb::kForWrite).get());
    if (pLeader.isNull())
      pLeader = OdDbMLeader::cast(it->objectId().openObject(OdDb::kForWrite).get());
  }
  ASSERT_FALSE(pMline.isNull());
  ASSERT_FALSE(pLeader.isNull());
  EXPECT_EQ(pMline->style(), pMlStyles->getAt(OdString(L"Road")));
  EXPECT_EQ(pLeader->MLeaderStyle(), pMlrStyles->getAt(OdString(L"Notes")));

  pMline->setStyle(pMlStyles->getAt(OdString(L"Rail")));
  pLeader->setMLeaderStyle(pMlrStyles->getAt(OdString(L"Other")));
  // A layer and a style of the other kind are both refused, and the refusal must leave Rail and
  // Other in place, as the written file is checked for them.
  EXPECT_EQ(errorOf([&] { pMline->setStyle(pDb->getLayerZeroId()); }), eWrongObjectType);
  EXPECT_EQ(errorOf([&] { pLeader->setMLeaderStyle(pMlStyles->getAt(OdString(L"Rail"))); }), eWrongObjectType);
  // Read after the style change, to show that a new style does not touch the text in the leader.
  const std::string leaderText = OdAnsiString(pLeader->textContents(), CP_UTF_8).str();

  const std::string out = tempDir() + "/named_styles_out.dxf";
  writeBytes(out, odDbWriteDxf(pDb, false, OdDb::kDHL_CURRENT));
  const std::string script = tempDir() + "/named_styles_out.py";
  writeBytes(script, R"(import ezdxf, sys
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    if e.dxftype() == 'MLINE':
        print('mline', e.dxf.style_name, doc.entitydb[e.dxf.style_handle].dxf.name)
    if e.dxftype() == 'MULTILEADER':
        print('mleader', doc.entitydb[e.dxf.style_handle].dxf.name)
print('errors', len(doc.audit().errors))
)");
  const std::string result = run(std::string(kPython) + " '" + script + "' '" + out + "' 2>&1");
  // The multiline carries its style twice, as a name and as a handle. The first Rail is the name,
  // the second is found through the handle; both must follow the change.
  EXPECT_NE(result.find("mline Rail Rail"), std::string::npos) << result;
  EXPECT_NE(result.find("mleader Other"), std::string::npos) << result;
  EXPECT_NE(result.find("errors 0"), std::string::npos) << result;
  EXPECT_EQ(leaderText, "note") << "the context data is left as it was";
}
