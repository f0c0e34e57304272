// Shared by the tests of the design settings and table records: design
// files built in code with their views and table records, read into record
// lists or set up in a fresh database.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../dgn_testkit/V7FixtureBuilder.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "v7io/Dgn7IOModule.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/settings/IsffSettings.h"
#include "v7io/tables/IsffTables.h"

namespace v7settings
{
// eOk when the call returns, else the code of the error it throws.
inline OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// The record tree of a file, freed by the library when it goes.
struct ReadList
{
  explicit ReadList(const std::vector<OdUInt8>& bytes)
    : m_bytes(bytes)
  {
    list = odIsffLibrary().readStream(OdFlatMemStream::create(m_bytes.data(), m_bytes.size()));
  }
  ~ReadList()
  {
    if (list)
      odIsffLibrary().freeRecords(list);
  }
  ReadList(const ReadList&) = delete;
  ReadList& operator=(const ReadList&) = delete;

  // The records of that type and level at the top of the list.
  std::vector<CRecHeader*> records(OdUInt16 type, OdUInt16 level) const
  {
    std::vector<CRecHeader*> found;
    for (OdUInt32 i = 0; list && i < list->getCount(); ++i)
      if (CRecHeader* r = list->getAt(i))
        if (r->getType() == type && r->getLevel() == level)
          found.push_back(r);
    return found;
  }
  template <class I> I* first(OdUInt16 type, OdUInt16 level) const
  {
    const std::vector<CRecHeader*> r = records(type, level);
    return r.empty() ? nullptr : odIsffInterface<I>(r.front());
  }
  I_dgSettings* settings() const { return odIsffInterface<I_dgSettings>(list ? list->getDesignHeader() : nullptr); }

  std::vector<OdUInt8> m_bytes;
  CIsffRecordsList* list = nullptr;
};

// Byte offsets of the design file header.
constexpr std::size_t kViewsAt = 46;
constexpr std::size_t kViewBytes = 118;
constexpr std::size_t kGlobalOriginAt = 1240;

// Fills stored view `v` of the header: flags, level mask (little-endian
// bytes), origin and delta (int32 each, as units of resolution) and the
// rotation (row by row; a 2D file keeps four values of it).
inline void setView(v7test::V7FileBuilder& file, int v, std::uint16_t flags, std::uint64_t mask,
                    const std::vector<std::int32_t>& origin, const std::vector<std::int32_t>& delta,
                    const std::vector<double>& rotation, bool threeD)
{
  const std::size_t at = kViewsAt + kViewBytes * v;
  file.setWordAtByte(at, flags);
  for (int i = 0; i < 8; ++i)
    file.setByte(at + 2 + i, static_cast<std::uint8_t>(mask >> (8 * i)));
  for (int i = 0; i < 3; ++i)
  {
    file.setInt32AtByte(at + 10 + 4 * i, origin[i]);
    file.setInt32AtByte(at + 22 + 4 * i, delta[i]);
  }
  const std::vector<int> slots = threeD ? std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} : std::vector<int>{0, 1, 3, 4};
  for (std::size_t i = 0; i < slots.size(); ++i)
    file.setDFloatAtByte(at + 34 + 8 * i, rotation[slots[i]]);
}

// A display element header of a table record: range and words 14-17.
inline v7test::V7FileBuilder::Element& tableHeader(v7test::V7FileBuilder::Element& e)
{
  return e.range(0, 0, 0, 0, 0, 0).display(0, 0, 0, 0);
}

// A colour table record: screen word, 256 triples, named.
inline void addColorMap(v7test::V7FileBuilder& file, std::uint16_t screen, const std::vector<std::uint8_t>& rgb,
                        const std::vector<std::uint8_t>& name, std::uint16_t nameLength)
{
  auto e = file.element(5, 1);
  tableHeader(e).word(screen).bytes(rgb).word(nameLength).bytes(name);
  e.done();
}

// A level name record of form 0: entries (number, name, comment, attributes).
struct LevelEntry
{
  std::uint16_t number;
  std::string name;
  std::string comment;
  std::uint16_t attributes;
};

inline std::vector<std::uint8_t> field(const std::string& text, std::size_t n)
{
  std::vector<std::uint8_t> b(n, 0);
  for (std::size_t i = 0; i < text.size() && i < n; ++i)
    b[i] = static_cast<std::uint8_t>(text[i]);
  return b;
}

inline void addLevelNames(v7test::V7FileBuilder& file, const std::vector<LevelEntry>& entries)
{
  auto e = file.element(66, 6);
  tableHeader(e).word(0).word(0).word(static_cast<std::uint16_t>(entries.size()));
  for (const LevelEntry& l : entries)
  {
    std::vector<std::uint8_t> b;
    b.push_back(static_cast<std::uint8_t>(l.number & 0xFF));
    b.push_back(static_cast<std::uint8_t>(l.number >> 8));
    const std::vector<std::uint8_t> n = field(l.name, 34), c = field(l.comment, 66);
    b.insert(b.end(), n.begin(), n.end());
    b.insert(b.end(), c.begin(), c.end());
    b.push_back(static_cast<std::uint8_t>(l.attributes & 0xFF));
    b.push_back(static_cast<std::uint8_t>(l.attributes >> 8));
    e.bytes(b);
  }
  e.done();
}

// A level name record of form 1: entries (name, P, Q).
inline void addNameEntries(v7test::V7FileBuilder& file,
                           const std::vector<std::tuple<std::string, std::uint16_t, std::uint16_t>>& entries)
{
  auto e = file.element(66, 6);
  tableHeader(e).word(0).word(1).word(static_cast<std::uint16_t>(entries.size()));
  for (const auto& t : entries)
    e.bytes(field(std::get<0>(t), 34)).word(std::get<1>(t)).word(std::get<2>(t));
  e.done();
}

// A level symbology record: flags (offset int32) and 64 words.
inline void addLevelSymbology(v7test::V7FileBuilder& file, std::int32_t flags, const std::vector<std::uint16_t>& words)
{
  auto e = file.element(10, 0);
  e.words(std::vector<std::uint16_t>(10, 0)).offsetInt32(flags);
  for (int i = 0; i < 64; ++i)
    e.word(i < static_cast<int>(words.size()) ? words[i] : 0);
  e.done();
}

// A custom line style name record: (number, name) entries, then the end.
inline void addLineStyleNames(v7test::V7FileBuilder& file, const std::vector<std::pair<std::int32_t, std::string>>& entries)
{
  auto e = file.element(66, 23);
  tableHeader(e).int32(0);
  std::vector<std::uint8_t> b;
  for (const auto& entry : entries)
  {
    const std::vector<std::uint16_t> w = v7test::int32Words(entry.first);
    for (std::uint16_t x : w)
    {
      b.push_back(static_cast<std::uint8_t>(x & 0xFF));
      b.push_back(static_cast<std::uint8_t>(x >> 8));
    }
    b.insert(b.end(), entry.second.begin(), entry.second.end());
    b.push_back(0);
  }
  // The closing entry: a number and an empty name, then zero padding.
  b.insert(b.end(), 16, 0);
  e.bytes(b).done();
}

// A views layout record: layout values and, per slot, (in use, rectangle).
inline void addViewsLayout(v7test::V7FileBuilder& file, const std::vector<std::uint16_t>& values,
                           const std::vector<std::pair<std::uint16_t, std::vector<std::uint16_t>>>& slots)
{
  auto e = file.element(66, 7);
  tableHeader(e).words(std::vector<std::uint16_t>(20, 0)).words(values).words(std::vector<std::uint16_t>(12, 0));
  for (int s = 0; s < 8; ++s)
  {
    const bool given = s < static_cast<int>(slots.size());
    e.word(given ? slots[s].first : 0).words({0, 0, 0, 0, 0});
    e.words(given ? slots[s].second : std::vector<std::uint16_t>{0, 0, 0, 0});
  }
  e.words(std::vector<std::uint16_t>(168, 0)).done();
}

// A fresh database with the module loaded.
class FreshDatabase : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
};
} // namespace v7settings
