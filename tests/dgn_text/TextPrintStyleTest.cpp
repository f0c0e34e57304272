// A print style that substitutes texts: while a plot is generated and the
// traits name such a style, every text prints the style's text instead of
// its own, laid out as its own would be.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "rsc/DgRscFontMap.h"
#include "text/DgTextDraw.h"
#include "text/DgTextEnvironmentCache.h"
#include "elements/DgTextRecord.h"
#include "OdError.h"
#include "rsc/RscFont.h"
#include "extensions/DgXAttributesTextStyle.h"

namespace
{
class PrintContext : public OdGiContextForDgDatabaseToPlotStyleSupport
{
};

// A drawing through a print context whose traits keep what they are given.
class PrintDraw : public dgntest::RecordingDraw
{
public:
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  OdGiContext* context() const override { return ctx; }
  mutable OdGiDummySubEntityTraits traits;
  OdGiContext* ctx = nullptr;
};

class DgTextPrintStyle : public DgnV8FilesFixture
{
};

void expectSame(const dgntest::RecordingDraw& a, const dgntest::RecordingDraw& b)
{
  ASSERT_EQ(a.drawn().size(), b.drawn().size());
  for (std::size_t i = 0; i < a.drawn().size(); ++i)
  {
    EXPECT_EQ(a.drawn()[i].kind, b.drawn()[i].kind);
    EXPECT_EQ(a.drawn()[i].points, b.drawn()[i].points);
    EXPECT_EQ(a.drawn()[i].text, b.drawn()[i].text);
  }
}
} // namespace

TEST_F(DgTextPrintStyle, APrintStyleWithATextOverridePrintsItsTextInsteadOfTheElements)
{
  odDgInitRscFontClass();
  const OdString substitute("PRINTED 42");
  int checked = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    if (checked >= 3)
      break;
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    const CDGFontTable fonts = odDgLoadFontTable(db.get());
    const CDGTextStyleTable styles = odDgLoadTextStyles(db.get());
    OdDgRscFontHost host(db->appServices());
    const OdDgTextEnvironment env{&fonts, &styles, &host, nullptr};
    OdSmartPtr<PrintContext> print(new OdRxObjectImpl<PrintContext>(), kOdRxAttach);
    print->setDatabase(db.get());
    OdSmartPtr<OdDgInternalPlotStyle> style =
        OdDgInternalPlotStyle::cast(OdDgInternalPlotStyle::desc()->create().get());
    ASSERT_FALSE(style.isNull());
    style->setTextOverride(substitute);
    const OdDgElementId styleId = db->addElement(style.get(), 0);
    ASSERT_FALSE(styleId.isNull());
    OdDgElementPtr text;
    db->forEachStub([&](OdDgElementStub& stub) {
      if (!text.isNull())
        return;
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (!e.isNull() && e->getElementType() == 17 && !e->displayHeader().getPropertyBit(12))
      {
        dgntest::RecordingDraw own;
        e->worldDraw(&own);
        if (!own.drawn().empty())
          text = e;
      }
    });
    if (text.isNull())
      continue;
    OdDgTextRecord record(text->is3d());
    ASSERT_TRUE(record.read(*text));
    ASSERT_NE(record.getText(), substitute);
    // A text field keeps its grey box whichever text is printed.
    OdDgTextDrawParts parts;
    parts.textField = text->hasXAttribute(OdDgTextFieldXAttribute::kHandlerId);
    dgntest::RecordingDraw own;
    odDgDrawText(record, env, own.geometry(), &parts);
    OdDgTextRecord substituted = record;
    ASSERT_EQ(substituted.setText(substitute), eOk);
    dgntest::RecordingDraw expected;
    odDgDrawText(substituted, env, expected.geometry(), &parts);

    // Printed with the style: its text.
    PrintDraw printed;
    printed.ctx = print.get();
    printed.traits.setPlotStyleName(reinterpret_cast<OdDbStub*>(styleId.stub()));
    print->setPlotGeneration(true);
    EXPECT_TRUE(text->worldDraw(&printed));
    expectSame(printed, expected);

    // On screen, or with a style that substitutes nothing: the text's own.
    print->setPlotGeneration(false);
    PrintDraw onScreen;
    onScreen.ctx = print.get();
    onScreen.traits.setPlotStyleName(reinterpret_cast<OdDbStub*>(styleId.stub()));
    text->worldDraw(&onScreen);
    expectSame(onScreen, own);
    print->setPlotGeneration(true);
    style->clearTextOverride();
    PrintDraw plain;
    plain.ctx = print.get();
    plain.traits.setPlotStyleName(reinterpret_cast<OdDbStub*>(styleId.stub()));
    text->worldDraw(&plain);
    expectSame(plain, own);

    // A plot style id of another kind of object is refused.
    PrintDraw wrong;
    wrong.ctx = print.get();
    wrong.traits.setPlotStyleName(reinterpret_cast<OdDbStub*>(text->elementId().stub()));
    try
    {
      text->worldDraw(&wrong);
      ADD_FAILURE() << "no error";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotThatKindOfClass);
    }
    ++checked;
  }
  if (checked == 0)
    GTEST_SKIP() << "no drawn text in the test data";
}
