// The records a dimension style names by number: what a clone follows and
// how the numbers are translated.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "dimensions/DgDimStyleRecordBody.h"

namespace
{
using Kind = CDGDimStyle::Reference;

struct Field
{
  std::size_t at;
  Kind kind;
};

// Every field that names another record, in the order a clone follows them.
const std::vector<Field>& referenceFields()
{
  static const std::vector<Field> fields = {
      {4, Kind::kDimStyle},    {24, Kind::kTextStyle},  {44, Kind::kLevel},     {56, Kind::kFont},
      {60, Kind::kFont},       {64, Kind::kFont},       {68, Kind::kFont},      {308, Kind::kFont},
      {312, Kind::kFont},      {400, Kind::kLineStyle}, {412, Kind::kLineStyle}, {432, Kind::kFont},
      {436, Kind::kFont},      {320, Kind::kLineStyle},
  };
  return fields;
}

// A style whose every word holds a value of its own, so that a field read
// from the wrong place shows.
CDGDimStyle styleWithDistinctWords()
{
  CDGDimStyle s;
  s.setDefaults();
  for (std::size_t at = 0; at + 4 <= CDGDimStyle::kBodySize; at += 4)
    s.setU32(at, static_cast<OdUInt32>(1000 + at));
  return s;
}
} // namespace

TEST(DimStyleReferences, ReportsEveryNamedRecordWithItsKindInCloneOrder)
{
  const CDGDimStyle s = styleWithDistinctWords();
  std::vector<std::pair<Kind, OdUInt32>> reported;
  s.collectReferences([&](Kind kind, OdUInt32 value) { reported.emplace_back(kind, value); });
  const std::vector<Field>& fields = referenceFields();
  ASSERT_EQ(reported.size(), fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i)
  {
    EXPECT_EQ(reported[i].first, fields[i].kind) << "field at " << fields[i].at;
    EXPECT_EQ(reported[i].second, 1000u + fields[i].at) << "field at " << fields[i].at;
  }
}

TEST(DimStyleReferences, TranslatesTheNamedRecordsAndTheTwoColoursAndNothingElse)
{
  CDGDimStyle s = styleWithDistinctWords();
  const auto before = s.body();
  std::vector<std::pair<Kind, OdUInt32>> asked;
  s.translateReferences([&](Kind kind, OdUInt32 value) {
    asked.emplace_back(kind, value);
    return value + 500000u * (static_cast<OdUInt32>(kind) + 1);
  });
  std::vector<Field> changed = referenceFields();
  // The dimension line colour, then the text colour.
  changed.push_back({292, Kind::kColor});
  changed.push_back({300, Kind::kColor});
  ASSERT_EQ(asked.size(), changed.size());
  for (std::size_t i = 0; i < changed.size(); ++i)
  {
    const Field& f = changed[i];
    EXPECT_EQ(asked[i], std::make_pair(f.kind, static_cast<OdUInt32>(1000 + f.at))) << "field at " << f.at;
    EXPECT_EQ(s.u32(f.at), 1000u + f.at + 500000u * (static_cast<OdUInt32>(f.kind) + 1)) << "field at " << f.at;
  }
  for (std::size_t at = 0; at + 4 <= CDGDimStyle::kBodySize; at += 4)
  {
    bool named = false;
    for (const Field& f : changed)
      named = named || f.at == at;
    if (!named)
      EXPECT_EQ(s.u32(at), OdDgDimStyleFields::u32(before, at)) << "word at " << at << " is no reference";
  }

  // A translation that maps every number to itself changes nothing.
  const auto translated = s.body();
  s.translateReferences([](Kind, OdUInt32 value) { return value; });
  EXPECT_EQ(s.body(), translated);
}
