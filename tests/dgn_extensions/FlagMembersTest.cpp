// Presence words and flag words of geometry-cache actions and of the
// detailing symbol and section clip X-attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "OdRxObjectImpl.h"
#include "extensions/DgGeometryCacheActions.h"
#include "extensions/DgXAttributesClip.h"

namespace
{
class DgFlagMembers : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Creates the object through its run-time class, as the library does, and not with new. The local
// pointer gives up its reference on return, and the cast pointer keeps the object alive with its
// own.
template <class T>
OdSmartPtr<T> make()
{
  OdRxObjectPtr o = T::desc()->create();
  return T::cast(o.get());
}
} // namespace

TEST_F(DgFlagMembers, TraitsValuesCountOnlyWhileTheirPresenceBitIsSet)
{
  OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> a = make<OdDgSetTraitsDataGeometryCacheAction>();
  EXPECT_EQ(a->getTypeCode(), 28u);
  // A new action starts out marked, so the mark is cleared first; otherwise the check after the
  // setter would prove nothing.
  EXPECT_TRUE(a->isModified());
  a->setModified(false);
  EXPECT_FALSE(a->hasColorIndex());
  a->setColorIndex(5);
  EXPECT_TRUE(a->isModified());
  EXPECT_TRUE(a->hasColorIndex());
  // Clearing the bit leaves the stored 5 in place. The bit alone says whether the value counts, so
  // callers must ask it before using the value.
  a->setHasColorIndex(false);
  EXPECT_EQ(a->getColorIndex(), 5u);
  a->setTransparency(0.5);
  a->setMaterial(0x1234);
  a->setTrueColor(0x00FF8040);
  a->setExtraValue(2);
  // A value of 0 still sets its bit: zero is a value and differs from an absent one.
  a->setFillType(0);
  OdDgLineStyleModifiers mods;
  mods.flags = 3;
  a->setLineStyleModifiers(mods);
  // Six setters give six bits, 0xF840 in total. Bit 7, which belongs to the colour index, is
  // missing because it was cleared above.
  EXPECT_EQ(a->getPresenceWord(), (1u << 6) | (1u << 11) | (1u << 12) | (1u << 13) | (1u << 14) | (1u << 15));
  OdDgLineStyleModifiers back;
  a->getLineStyleModifiers(back);
  EXPECT_EQ(back.flags, 3u);
}

TEST_F(DgFlagMembers, ByLevelBitsAndTheGradientFlagShareTheirWords)
{
  OdSmartPtr<OdDgByLevelOrGradientDataGeometryCacheAction> a = make<OdDgByLevelOrGradientDataGeometryCacheAction>();
  EXPECT_EQ(a->getTypeCode(), 40u);
  a->setColorByLevel(true);
  a->setLineWeightByLevel(true);
  // Colour is bit 0 and line weight is bit 3, so 1 + 8 = 9. Clearing the colour leaves 8, which
  // shows that the setters touch only their own bit.
  EXPECT_EQ(a->getByLevelWord(), 0x9u);
  a->setColorByLevel(false);
  EXPECT_EQ(a->getByLevelWord(), 0x8u);
  EXPECT_FALSE(a->hasFillItem());
  // Setting the gradient flag also switches on the fill item, which was off just before.
  a->setNoGradient(true);
  EXPECT_TRUE(a->hasFillItem());

  // The item setters mark the action modified; the by-level bits do not.
  using Action = OdDgByLevelOrGradientDataGeometryCacheAction;
  // Pairs a setter with its getter through member pointers and says whether the setter is expected
  // to mark the action.
  struct Case
  {
    void (Action::*set)(bool);
    bool (Action::*get)() const;
    bool marks;
  };
  for (const Case& c : {Case{&Action::setHasFillItem, &Action::hasFillItem, true},
                        Case{&Action::setHasByLevelFlags, &Action::hasByLevelFlags, true},
                        Case{&Action::setColorByLevel, &Action::isColorByLevel, false},
                        Case{&Action::setFillColorByLevel, &Action::isFillColorByLevel, false},
                        Case{&Action::setLineStyleByLevel, &Action::isLineStyleByLevel, false},
                        Case{&Action::setLineWeightByLevel, &Action::isLineWeightByLevel, false}})
    for (bool on : {true, false})
    {
      // Each case and each value gets a fresh action with its mark cleared, so a mark found
      // afterwards can come only from the setter under test. Setting false is expected to mark
      // just as setting true does.
      OdSmartPtr<Action> b = make<Action>();
      b->setModified(false);
      ((*b).*c.set)(on);
      EXPECT_EQ(((*b).*c.get)(), on);
      EXPECT_EQ(b->isModified(), c.marks) << on;
    }
}

TEST_F(DgFlagMembers, TextActionValuesSetTheirBitsAndFlagsStayApart)
{
  OdSmartPtr<OdDgTextGeometryCacheAction> t = make<OdDgTextGeometryCacheAction>();
  EXPECT_EQ(t->getTypeCode(), 37u);
  t->setModified(false);
  t->setText(OdString(L"abc"));
  EXPECT_TRUE(t->isModified());
  EXPECT_EQ(t->getText(), OdString(L"abc"));
  t->setSecondFontNumber(7);
  t->setBackgroundMargins(std::make_pair(1.0, 2.0));
  t->setScriptKind(true);
  // Bit 15 belongs to the second font number, as clearing it below leaves bits 12 and 13 for the
  // margins and the script kind. The text set earlier adds no bit here.
  EXPECT_EQ(t->getPresenceWord(), (1u << 15) | (1u << 12) | (1u << 13));
  t->setHasSecondFontNumber(false);
  EXPECT_EQ(t->getSecondFontNumber(), 7u);
  t->setBoldFlag(true);
  t->setVerticalFlag(true);
  // Bold is bit 5 and vertical is bit 10 of a word separate from the presence word, which the last
  // check finds unchanged by them.
  EXPECT_EQ(t->getTextFlags(), (1u << 5) | (1u << 10));
  t->setBoldFlag(false);
  EXPECT_EQ(t->getTextFlags(), 1u << 10);
  EXPECT_EQ(t->getPresenceWord(), (1u << 12) | (1u << 13));
}

TEST_F(DgFlagMembers, DetailingSymbolFormsKeepTheirWordsApart)
{
  OdSmartPtr<OdDgDetailingSymbolXAttribute> x = make<OdDgDetailingSymbolXAttribute>();
  EXPECT_EQ(x->getHandlerId(), 0x57000000u);
  EXPECT_FALSE(x->isSecondForm());
  EXPECT_EQ(x->getSymbolNumber(), 1u);
  EXPECT_FALSE(x->getSymbolFlag2() || x->getSymbolFlag3() || x->getSymbolFlag4() || x->getSymbolFlag5() ||
               x->getSymbolFlag6() || x->getSymbolFlag7());
  EXPECT_FALSE(x->hasSymbolValue());
  EXPECT_EQ(x->getPresenceWord(true), 105u);
  x->setSymbolFlag6(true);
  x->setSymbolFlag7(true);
  x->setSymbolNumber(9);
  // Setting 9 leaves the number at 1, so the setter does not simply store what it is given.
  EXPECT_EQ(x->getSymbolNumber(), 1u);
  // The argument picks which form's word is returned. Flags 6 and 7 give 0x40 + 0x80, and the low
  // 1 is there as well: 0xC1.
  EXPECT_EQ(x->getSymbolWord(true), 0xC1u);
  x->setSymbolFlag4(true);
  // Flag 4 lands in the other word, 0x10 + 1, and flags 6 and 7 do not appear there.
  EXPECT_EQ(x->getSymbolWord(false), 0x11u);
  EXPECT_FALSE(x->hasSymbolValue());
  x->setKind1Double(2.5);
  EXPECT_EQ(x->getPresenceWord(false), 3u);
  // The form comes with the X-attribute id it is read with.
  OdDgXAttributePtr second = odDgCreateXAttribute(0x57000000, 4, nullptr, 0);
  EXPECT_TRUE(OdDgDetailingSymbolXAttribute::cast(second.get())->isSecondForm());
}

TEST_F(DgFlagMembers, SectionClipFlagsAreSevenBitsOfOneWord)
{
  OdSmartPtr<OdDgSectionClipDataXAttribute> x = make<OdDgSectionClipDataXAttribute>();
  x->setClipFlag6(true);
  EXPECT_EQ(x->getFlagWord(), 0x40u);
  EXPECT_FALSE(x->getClipFlag0());
  // Sets all bits above the seven flags and none of the flags, so a setter that disturbed its
  // neighbours would show.
  x->setFlagWord(0xFFFFFF80u);
  x->setClipFlag3(true);
  // 256 cast to eight bits is 0, so this passes false and clears the flag set on the line before.
  // The word returns to 0xFFFFFF80.
  x->setClipFlag3(static_cast<OdUInt8>(256) != 0);
  EXPECT_EQ(x->getFlagWord(), 0xFFFFFF80u);
  EXPECT_EQ(make<OdDgDisplayStyleXAttribute>()->getHandlerId(), make<OdDgDisplayStyleExtXAttribute>()->getHandlerId());
  EXPECT_EQ(make<OdDgTerrainTransformationXAttribute>()->getHandlerId(), 0x58EC014Eu);
}

namespace
{
// Kinds derived by an application: they note every presence bit set.
class NotedText : public OdDgTextGeometryCacheAction
{
public:
  std::vector<std::string> noted;
  // Notes the call and then forwards it; without the base call the presence bit would stay unset.
  void setHasScriptScale(bool on) override
  {
    noted.push_back(on ? "script scale on" : "script scale off");
    OdDgTextGeometryCacheAction::setHasScriptScale(on);
  }
};

class NotedTraits : public OdDgSetTraitsDataGeometryCacheAction
{
public:
  std::vector<std::string> noted;
  void setHasColorIndex(bool on) override
  {
    noted.push_back(on ? "colour on" : "colour off");
    OdDgSetTraitsDataGeometryCacheAction::setHasColorIndex(on);
  }
};
} // namespace

TEST_F(DgFlagMembers, AValueSetterSetsItsPresenceBitThroughTheObject)
{
  // The Impl template supplies the reference counting, and the attach flag takes over the
  // reference the new object already has instead of adding another.
  OdSmartPtr<NotedText> text(new OdRxObjectImpl<NotedText>(), kOdRxAttach);
  text->setModified(false);
  text->setScriptScale(0.5);
  // One entry proves that the value setter went through the virtual presence setter, and did so
  // once. Writing the bit directly would leave an application's override unaware of it.
  EXPECT_EQ(text->noted, std::vector<std::string>{"script scale on"});
  EXPECT_TRUE(text->hasScriptScale());
  EXPECT_EQ(text->getScriptScale(), 0.5);
  EXPECT_TRUE(text->isModified());

  OdSmartPtr<NotedTraits> traits(new OdRxObjectImpl<NotedTraits>(), kOdRxAttach);
  traits->setColorIndex(3);
  EXPECT_EQ(traits->noted, std::vector<std::string>{"colour on"});
  EXPECT_EQ(traits->getPresenceWord(), 1u << 7);
  EXPECT_EQ(traits->getColorIndex(), 3u);
}
