/*
 * Checks that result codes keep their numbers, names and descriptions, and that OdError carries
 * code, text and causes through throwing, copying and slicing. Callers catch and store errors as
 * the base type, so what a subclass adds to the description must be readable from a plain OdError.
 * One case registers two runtime classes in the shared class dictionary and deletes them again,
 * holding on to errors that refer to them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "OdError.h"
#include "OdResult.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"

TEST(OdResult, CodesKeepTheirNumbers)
{
  struct Case
  {
    OdResult code;
    int number;
  };
  // The numbers are written out rather than taken from the enum, so inserting or reordering
  // enumerators fails here instead of silently shifting stored or exchanged values.
  const Case cases[] = {
    {eOk, 0}, {eNotImplementedYet, 3}, {eNotApplicable, 4}, {eInvalidInput, 5}, {eOutOfMemory, 9},
    {eNoInterface, 10}, {eDuplicateHandle, 15}, {eNullObjectPointer, 20}, {eInvalidIndex, 28},
    {eAlreadyInDb, 31}, {eEndOfFile, 46}, {eFileNotFound, 57}, {eNotOpenForWrite, 62},
    {eNotThatKindOfClass, 63}, {eWasOpenForWrite, 91}, {eNoDatabase, 122}, {eOutOfRange, 145},
    {eDegenerateGeometry, 147}, {eInvalidContext, 225}, {eNotInitializedYet, 255},
    {eExtendedError, 313}, {eLoadFailed, 435}, {eEmptySet, 461},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.number, int(c.code)) << odResultName(c.code);
}

TEST(OdResult, EveryCodeHasOneNameAndADescription)
{
  std::set<std::string> names;
  int known = 0;
  // The range runs well past the largest code listed above, 461, and crosses the gaps between
  // codes. A number without a code has a null name but still gets a usable description.
  for (int n = 0; n < 1000; ++n)
  {
    const char* name = odResultName(OdResult(n));
    if (!name)
    {
      EXPECT_STREQ("Unknown error", odResultDescription(OdResult(n)));
      continue;
    }
    ++known;
    // The set compares text, so the insertion fails when two codes share a name.
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_GT(std::strlen(odResultDescription(OdResult(n))), 3u) << name;
  }
  // Without this floor the loop would pass even if odResultName returned null for every number.
  EXPECT_GE(known, 60);
  EXPECT_STREQ("eInvalidIndex", odResultName(eInvalidIndex));
  EXPECT_STREQ("Extended error", odResultDescription(eExtendedError));
  EXPECT_STREQ("Not initialized yet", odResultDescription(eNotInitializedYet));
  EXPECT_STREQ("Not applicable", odResultDescription(eNotApplicable));
}

TEST(OdError, CodesDescriptionsAndTexts)
{
  EXPECT_EQ(eOutOfMemory, OdError(eOutOfMemory).code());
  EXPECT_EQ(OdString(L"Out of memory"), OdError(eOutOfMemory).description());
  // A text given without a code makes the error eExtendedError; the text replaces that code's
  // standard description.
  OdError withText("openStructuredStorageEx(): failed");
  EXPECT_EQ(eExtendedError, withText.code());
  EXPECT_EQ(OdString(L"openStructuredStorageEx(): failed"), withText.description());
  EXPECT_EQ(nullptr, withText.previousError());
  OdError ownText(eInvalidInput, OdString(L"bad header"));
  EXPECT_EQ(eInvalidInput, ownText.code());
  EXPECT_EQ(OdString(L"bad header"), ownText.description());
}

TEST(OdError, ChainsKeepEveryCauseAndItsKind)
{
  // Built from the inside out: the missing file is the root, eInvalidInput wraps it, and the
  // text-only error on top has the code eExtendedError.
  OdError chain(OdString(L"loading failed"),
                OdError(eInvalidInput, OdError_FileNotFound(OdString(L"font.shx"))));
  const OdError* cause = chain.previousError();
  ASSERT_NE(nullptr, cause);
  EXPECT_EQ(eInvalidInput, cause->code());
  const OdError* root = cause->previousError();
  ASSERT_NE(nullptr, root);
  EXPECT_EQ(eFileNotFound, root->code());
  // find gives -1 when the text is absent, so this asks only that the file name occurs somewhere
  // in the message.
  EXPECT_NE(-1, root->description().find(L"font.shx"));
  EXPECT_EQ(nullptr, root->previousError());

  // Copies share the chain and survive the original.
  OdError copy(eOk);
  {
    OdError temp(eNotApplicable, chain);
    // After this, copy leads through eNotApplicable, eExtendedError, eInvalidInput and
    // eFileNotFound, and the cause it points to must stay valid once temp is destroyed.
    copy = temp;
  }
  ASSERT_NE(nullptr, copy.previousError());
  EXPECT_EQ(eExtendedError, copy.previousError()->code());
}

TEST(OdError, SubclassesCarryTheirData)
{
  try
  {
    throw OdError_WithId(eNotOpenForWrite, 0x2AB, OdString(L"OdDgLine3d"));
  }
  catch (const OdError& e)                       // caught by base, as callers do
  {
    EXPECT_EQ(eNotOpenForWrite, e.code());
    // The id is written in hexadecimal, so 0x2AB appears as 2AB and not as 683.
    EXPECT_NE(-1, e.description().find(L"2AB"));
    EXPECT_NE(-1, e.description().find(L"OdDgLine3d"));
  }
  OdError_WithId withId(eWasOpenForWrite, 7);
  EXPECT_EQ(7u, withId.id());
  EXPECT_TRUE(withId.className().isEmpty());

  OdError_FileException fe(eFileAccessErr, OdString(L"/tmp/x.dgn"));
  EXPECT_EQ(eFileAccessErr, fe.code());
  EXPECT_EQ(OdString(L"/tmp/x.dgn"), fe.fileName());
  OdError_FileNotFound nf(OdString(L"DA_Voz7AR"));
  EXPECT_EQ(eFileNotFound, nf.code());
  EXPECT_EQ(OdString(L"DA_Voz7AR"), nf.fileName());
  EXPECT_EQ(eInvalidIndex, OdError_InvalidIndex().code());
  EXPECT_EQ(eInvalidInput, OdError_InvalidVariantType().code());
}

TEST(OdError, NotThatKindOfClassKeepsAndNamesItsClasses)
{
  OdRxClass* from = odrxCreateClass(OdString(L"ErrorTestFrom"), OdRxObject::desc(), nullptr, 0, 0, 0, OdString(),
                                    OdString(), nullptr, 0, nullptr, nullptr);
  OdRxClass* to = odrxCreateClass(OdString(L"ErrorTestTo"), OdRxObject::desc(), nullptr, 0, 0, 0, OdString(),
                                  OdString(), nullptr, 0, nullptr, nullptr);
  OdError sliced(eOk);
  OdError_NotThatKindOfClass kept(nullptr, nullptr);
  {
    OdError_NotThatKindOfClass e(from, to);
    EXPECT_EQ(eNotThatKindOfClass, e.code());
    EXPECT_EQ(from, e.fromClass());
    EXPECT_EQ(to, e.toClass());
    // Assigning to a plain OdError copies only the base part, so whatever the message needs from
    // the two classes has to be reachable from there.
    sliced = e; // the classes survive slicing
    kept = e;
  }
  EXPECT_EQ(eNotThatKindOfClass, sliced.code());
  EXPECT_EQ(to, kept.toClass());

  // The classes go away (as at a module stop) while the error is still held:
  // it keeps its descriptors and still names them.
  odrxDeleteClass(from);
  odrxDeleteClass(to);
  EXPECT_FALSE(odrxClassDictionary()->has(OdString(L"ErrorTestFrom")));
  EXPECT_EQ(OdString(L"Object of class ErrorTestFrom can't be cast to ErrorTestTo."), sliced.description());
  // This reads the name through the descriptor itself, so the error must keep it alive after the
  // dictionary has dropped it.
  EXPECT_EQ(OdString(L"ErrorTestTo"), kept.toClass()->name());

  // A missing class is named (null) in the message instead of being dereferenced.
  EXPECT_NE(-1, OdError_NotThatKindOfClass(nullptr, OdRxObject::desc()).description().find(L"(null)"));
}

TEST(OdError, ThrowIfFailed)
{
  EXPECT_NO_THROW(odThrowIfFailed(eOk));
  try
  {
    odThrowIfFailed(eKeyNotFound);
    // Reached only if no exception came; without it a call that simply returned would pass the
    // test.
    FAIL();
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eKeyNotFound, e.code());
  }
}
