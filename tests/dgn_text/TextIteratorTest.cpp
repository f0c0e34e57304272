/*
 * Walks one string with %% codes twice, decoded and then raw, checking the characters returned,
 * the overline state and the position reached.
 */
#include <gtest/gtest.h>

#include "text/DgTextIterator.h"

TEST(DgTextIterator, WalksTheCallersStringAsTheTextEngineDoes)
{
  const OdChar text[] = {'1', '%', '%', 'c', '%', '%', 'o', '2', 0};
  OdGiTextStyle style;
  OdSmartPtr<OdBaseTextIterator> it = OdDgTextIterator::create(text, -1, false, CP_ANSI_1252, &style);
  ASSERT_FALSE(it.isNull());
  EXPECT_EQ(it->numRefs(), 1);
  EXPECT_EQ(it->getCurrentPosition(), text);
  EXPECT_EQ(it->getNextCharacter(), '1');
  // The three characters %%c come back as one, the diameter sign.
  EXPECT_EQ(it->getNextCharacter(), 216);
  // The %%o is still unread here; fetching '2' consumes it and turns overlining on.
  EXPECT_FALSE(it->getCharacterProperties().bOverlined);
  EXPECT_EQ(it->getNextCharacter(), '2');
  EXPECT_TRUE(it->getCharacterProperties().bOverlined);
  EXPECT_TRUE(it->getCharacterProperties().bLastChar);
  EXPECT_EQ(it->getCurrentPosition(), text + 8);
  EXPECT_EQ(it->getNextCharacter(), 0);

  // Raw texts and texts without a style are walked as well.
  OdSmartPtr<OdBaseTextIterator> raw = OdDgTextIterator::create(text, 4, true, CP_UNDEFINED, nullptr);
  // Raw mode returns each % as it stands, and the length of 4 ends the walk after 'c', well before
  // the terminator.
  EXPECT_EQ(raw->getNextCharacter(), '1');
  EXPECT_EQ(raw->getNextCharacter(), '%');
  EXPECT_EQ(raw->getNextCharacter(), '%');
  EXPECT_EQ(raw->getNextCharacter(), 'c');
  EXPECT_EQ(raw->getNextCharacter(), 0);
}
