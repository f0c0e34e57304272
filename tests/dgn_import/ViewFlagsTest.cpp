// The display switches read from views and reference attachments, their
// stack and signature, and the import modes read from the importer.
#include <gtest/gtest.h>

#include <string>

#include "DgnImport.h"
#include "OdVariant.h"
#include "module/DgModule.h"
#include "models/DgViewClasses.h"
#include "references/DgReferenceRecord.h"

using namespace TD_DGN_IMPORT;

namespace
{
// The eleven switches in their order, "1" on and "0" off.
std::string switches(const OdDgnImportViewFlags& f)
{
  // The position in this array is the position in the expected strings and in Getter::position
  // below, so moving an entry means changing all of them together. Text is 0, tags 1, text nodes
  // 2, and level symbology comes last at 10.
  const bool all[] = {f.getShowText(),      f.getShowTags(),           f.getShowTextNodes(), f.getShowPatterns(),
                      f.getShowCustomLineStyles(), f.getShowLineWeights(), f.getShowFill(),     f.getShowConstructions(),
                      f.getShowDimensions(), f.getShowTransparency(),  f.getLevelSymbology()};
  std::string s;
  for (bool on : all)
    s += on ? '1' : '0';
  return s;
}

// One pair of display words and the switches it must give. Three bits hide what is shown while
// they are clear: bit 1 of word1 (texts), bits 12 and 8 of word2 (tags, custom line styles). The
// other switches go on with their bit, so two zero words give "11001000000", with positions 0, 1
// and 4 on.
struct WordsCase
{
  // word1 goes bit by bit through setViewFlag when a view is built from the case, word2 through
  // setViewFlagB.
  OdUInt32 word1, word2;
  const char* expected;
};
// Each bit that carries a switch, alone.
const WordsCase kWordCases[] = {
  {0, 0, "11001000000"},
  {1u << 1, 0, "01001000000"},
  {0, 1u << 12, "10001000000"},
  {1u << 5, 0, "11101000000"},
  {1u << 4, 0, "11011000000"},
  {0, 1u << 8, "11000000000"},
  {1u << 3, 0, "11001100000"},
  {1u << 16, 0, "11001010000"},
  {1u << 12, 0, "11001001000"},
  {1u << 13, 0, "11001000100"},
  {0, 1u << 6, "11001000010"},
  {1u << 10, 0, "11001000001"},
  // Bits that carry no switch change nothing.
  {(1u << 0) | (1u << 2) | (1u << 9), 1u << 3, "11001000000"},
};

class ViewFlags : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // The context stack outlives a test, so a context left pushed would change what getCurrent and
    // the mode getters answer in the next one.
    while (importContextDepth() > 0)
      popImportContext();
  }
  OdDgModuleScope module;
};
} // namespace

TEST_F(ViewFlags, TheDefaultsShowAllButTextNodesAndLevelSymbology)
{
  const OdDgnImportViewFlags defaults;
  EXPECT_EQ(switches(defaults), "11011111110");
  EXPECT_EQ(switches(OdDgnImportViewFlags::getCurrent()), "11011111110");
  // The signature has six digits, not eleven. Text nodes are off by default too, yet the one 0
  // here is level symbology, the last digit.
  EXPECT_EQ(OdDgnImportViewFlags::currentSignature(), OdString("111110"));
  // With an import but nothing pushed, the same.
  DgnImportContextScope run(nullptr, false);
  EXPECT_EQ(OdDgnImportViewFlags::currentSignature(), OdString("111110"));
  // Popping with nothing pushed must leave the defaults in force.
  OdDgnImportViewFlags::popCurrent();
  EXPECT_EQ(switches(OdDgnImportViewFlags::getCurrent()), "11011111110");
}

TEST_F(ViewFlags, EachDisplayBitGivesItsSwitchFromWordsAndFromAView)
{
  for (const WordsCase& k : kWordCases)
  {
    SCOPED_TRACE(testing::Message() << std::hex << k.word1 << " " << k.word2);
    OdDgnImportViewFlags fromWords;
    fromWords.setFromWords(k.word1, k.word2);
    EXPECT_EQ(switches(fromWords), k.expected);

    OdDgViewPtr view = OdDgView::createObject();
    for (int bit = 0; bit < 32; ++bit)
    {
      // No case in the table uses a skipped bit, so the view still carries each tested switch.
      if (bit == 7 || (bit >= 22 && bit <= 28))
        continue;  // view on, camera and render mode are no display switches
      // Clear bits are written as well as set ones, so what a new view starts with in these bits
      // cannot leak into the result.
      view->setViewFlag(bit, ((k.word1 >> bit) & 1u) != 0);
      view->setViewFlagB(bit, ((k.word2 >> bit) & 1u) != 0);
    }
    OdDgnImportViewFlags fromView;
    fromView.setFromView(view.get());
    EXPECT_EQ(switches(fromView), k.expected);
  }
}

TEST_F(ViewFlags, TheDisplayGettersTheImportsAskForReadTheirOwnSwitches)
{
  // Each getter with the position of its switch in the eleven.
  struct Getter
  {
    const char* name;
    bool (OdDgnImportViewFlags::*get)() const;
    // Index into WordsCase::expected, counted from 0 in the order that switches() writes.
    int position;
  };
  const Getter getters[] = {
    {"text", &OdDgnImportViewFlags::getShowText, 0},
    {"tags", &OdDgnImportViewFlags::getShowTags, 1},
    {"patterns", &OdDgnImportViewFlags::getShowPatterns, 3},
    {"fill", &OdDgnImportViewFlags::getShowFill, 6},
    {"constructions", &OdDgnImportViewFlags::getShowConstructions, 7},
    {"dimensions", &OdDgnImportViewFlags::getShowDimensions, 8},
    {"level symbology", &OdDgnImportViewFlags::getLevelSymbology, 10},
  };
  for (const WordsCase& k : kWordCases)
  {
    OdDgnImportViewFlags f;
    f.setFromWords(k.word1, k.word2);
    for (const Getter& g : getters)
    {
      SCOPED_TRACE(testing::Message() << g.name << " " << std::hex << k.word1 << " " << k.word2);
      EXPECT_EQ((f.*g.get)(), k.expected[g.position] == '1');
    }
  }
  // The pattern switch set under its own name is the one the pattern
  // getter and the signature read, and no other switch moves.
  OdDgnImportViewFlags f;
  f.setShowPatterns(false);
  EXPECT_FALSE(f.getShowPatterns());
  // Position 3 alone differs from the default "11011111110".
  EXPECT_EQ(switches(f), "11001111110");
  f.setShowPatterns(true);
  EXPECT_EQ(switches(f), "11011111110");
}

TEST_F(ViewFlags, ANullViewLeavesTheSetAsItWas)
{
  OdDgnImportViewFlags f;
  // Fill is changed first so that a reset to the defaults would show: position 6 has to stay 0
  // after the null view.
  f.setShowFill(false);
  f.setFromView(nullptr);
  EXPECT_EQ(switches(f), "11011101110");
}

TEST_F(ViewFlags, AReferenceGivesItsOwnWordsOnlyWhenTheyApplyToAHostView)
{
  OdDgReferenceFields fields;
  fields.views[2].flags1 = 1u << 1;   // texts hidden in view 2
  fields.views[2].flags2 = 1u << 12;  // tags hidden
  OdDgElementPtr usesOwn, usesHost;
  // Bit 24 makes the attachment answer with its own words. The two attachments differ in this bit
  // alone.
  fields.flags1 = 1u << 24;
  usesOwn = odDgNewReferenceAttachment(fields);
  fields.flags1 = 0;
  usesHost = odDgNewReferenceAttachment(fields);
  OdDgnImportViewFlags fallback;
  // The fallback becomes "11011111011", unlike both the defaults and the result of zero words, so
  // a case that passes with it must really have taken the fallback.
  fallback.setShowDimensions(false);
  fallback.setLevelSymbology(true);
  const std::string fallbackSwitches = switches(fallback);
  struct Case
  {
    const char* name;
    // Not owned: usesOwn and usesHost keep the attachments alive while the cases run.
    const OdDgElement* attachment;
    OdUInt32 view;
    std::string expected;
  };
  const Case cases[] = {
    {"own words", usesOwn.get(), 2, "00001000000"},
    {"another view's words", usesOwn.get(), 3, "11001000000"},
    {"view index 8", usesOwn.get(), 8, fallbackSwitches},
    {"own words off", usesHost.get(), 2, fallbackSwitches},
    {"no attachment", nullptr, 2, fallbackSwitches},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    OdDgnImportViewFlags f;
    f.setFromReference(k.attachment, k.view, fallback);
    EXPECT_EQ(switches(f), k.expected);
  }
}

TEST_F(ViewFlags, TheStackBelongsToTheCurrentContext)
{
  OdDgnImportViewFlags noText;
  noText.setShowText(false);
  noText.pushCurrent();  // no import: nothing happens
  EXPECT_TRUE(OdDgnImportViewFlags::getCurrent().getShowText());

  DgnImportContextScope run(nullptr, false);
  noText.pushCurrent();
  OdDgnImportViewFlags noFill;
  noFill.setShowFill(false);
  noFill.setLevelSymbology(true);
  noFill.pushCurrent();
  // Fill is the fifth digit and level symbology the sixth. The top set counts alone: the text
  // digit is 1 although noText lies beneath.
  EXPECT_EQ(OdDgnImportViewFlags::currentSignature(), OdString("111101"));
  OdDgnImportViewFlags::popCurrent();
  EXPECT_EQ(OdDgnImportViewFlags::currentSignature(), OdString("011110"));
  noFill.pushCurrent();
  // Two sets are on the stack here. A single pop would leave noText and "011110", so the default
  // signature shows that both are gone.
  OdDgnImportViewFlags::clearStack();
  EXPECT_EQ(OdDgnImportViewFlags::currentSignature(), OdString("111110"));
}

TEST_F(ViewFlags, ImportModesComeFromTheImporterOnceAndStayCached)
{
  struct Getter
  {
    const char* property;
    OdUInt8 (*get)();
    // Expected answers with no context at all, with an importer whose properties are untouched,
    // and with a context that has no importer. The 3D object mode is the one that differs: 1, 0,
    // 0.
    OdUInt8 withoutImport, importerDefault, contextDefault;
  };
  const Getter getters[] = {
    {"3dShapeImportMode", get3dShapeImportMode, 1, 1, 1},
    {"2dShapeImportMode", get2dShapeImportMode, 0, 0, 0},
    {"3dEllipseImportMode", get3dEllipseImportMode, 0, 0, 0},
    {"2dEllipseImportMode", get2dEllipseImportMode, 0, 0, 0},
    {"3dClosedBSplineCurveImportMode", get3dClosedBSplineCurveImportMode, 1, 1, 1},
    {"2dClosedBSplineCurveImportMode", get2dClosedBSplineCurveImportMode, 0, 0, 0},
    {"3dObjectImportMode", get3dObjectImportMode, 1, 0, 0},
  };
  // This has to run before any context is pushed.
  for (const Getter& g : getters)
    EXPECT_EQ(g.get(), g.withoutImport) << g.property;
  {
    // A context without an importer answers what it was made with.
    DgnImportContextScope run(nullptr, false);
    readImportModes();
    // With no importer there is nothing to read, so the modes must not be marked as read.
    EXPECT_FALSE(currentImportContext()->importModesRead);
    for (const Getter& g : getters)
      EXPECT_EQ(g.get(), g.contextDefault) << g.property;
  }
  DgnImporter importer;
  OdRxDictionaryPtr properties = importer.properties();
  // Declared after the importer, so the context is popped before the importer it points to is
  // destroyed.
  DgnImportContextScope run(&importer, false);
  for (const Getter& g : getters)
    EXPECT_EQ(g.get(), g.importerDefault) << g.property;
  // Read once: later changes of the properties wait for an invalidation.
  for (const Getter& g : getters)
    properties->putAt(OdString(g.property), OdRxVariant::createObject(OdVariant(OdInt8(2))).get());
  // The property already holds 2, but the loop above has cached 0. The value 2 is no getter's
  // default, so after the invalidation it can come only from the properties.
  EXPECT_EQ(get2dShapeImportMode(), 0);
  invalidateImportModes();
  for (const Getter& g : getters)
    EXPECT_EQ(g.get(), 2) << g.property;
  // A reset forces six modes to 0 and keeps the 3D object mode.
  resetImportModes();
  for (const Getter& g : getters)
    EXPECT_EQ(g.get(), std::string(g.property) == "3dObjectImportMode" ? 2 : 0) << g.property;
}
