// V7 design files built in code for tests: a design file header (type 9,
// level 8, 766 words to follow; 0x0908 for 2D, 0x09C8 for 3D) with its
// working units, then the elements a test appends word by word, the end of
// the design (0xFFFF) and zero padding to a multiple of 512 bytes.
//
//   v7test::V7FileBuilder file(false);           // 2D
//   file.setUnits(10, 1000, "mu", "su");
//   file.element(3, 1).range(...).words({...}).done();
//   std::vector<OdUInt8> bytes = file.bytes();
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

namespace v7test
{
// A value split into the words of the file: int32 as two words, the more
// significant first; offset int32 with bit 31 inverted.
inline std::vector<std::uint16_t> int32Words(std::int32_t v)
{
  const std::uint32_t u = static_cast<std::uint32_t>(v);
  return {static_cast<std::uint16_t>(u >> 16), static_cast<std::uint16_t>(u & 0xFFFF)};
}
inline std::vector<std::uint16_t> offsetInt32Words(std::int32_t v)
{
  const std::uint32_t u = static_cast<std::uint32_t>(v) ^ 0x80000000u;
  return {static_cast<std::uint16_t>(u >> 16), static_cast<std::uint16_t>(u & 0xFFFF)};
}

// The eight bytes of a VAX D-float in file order (0.0 for |v| <= 1e-7),
// fraction cut to 56 bits.
inline std::vector<std::uint8_t> dfloatBytes(double v)
{
  std::vector<std::uint8_t> b(8, 0);
  if (std::fabs(v) <= 1e-7)
    return b;
  int e = 0;
  const double m = std::frexp(v, &e);
  const int E = e + 128;
  const std::uint64_t M = static_cast<std::uint64_t>(std::ldexp(std::fabs(m), 56));
  auto byte = [&](int i) { return static_cast<std::uint8_t>((M >> (8 * i)) & 0xFF); };
  b[0] = static_cast<std::uint8_t>((byte(6) & 0x7F) | ((E & 1) << 7));
  b[1] = static_cast<std::uint8_t>(((E >> 1) & 0x7F) | (m < 0 ? 0x80 : 0));
  b[2] = byte(4);
  b[3] = byte(5);
  b[4] = byte(2);
  b[5] = byte(3);
  b[6] = byte(0);
  b[7] = byte(1);
  return b;
}
inline std::vector<std::uint16_t> dfloatWords(double v)
{
  const std::vector<std::uint8_t> b = dfloatBytes(v);
  return {static_cast<std::uint16_t>(b[0] | (b[1] << 8)), static_cast<std::uint16_t>(b[2] | (b[3] << 8)),
          static_cast<std::uint16_t>(b[4] | (b[5] << 8)), static_cast<std::uint16_t>(b[6] | (b[7] << 8))};
}

class V7FileBuilder
{
public:
  // Words of the design file header after its first two.
  static constexpr std::uint16_t kHeaderWords = 766;

  // One element being built: words 0 and 1 are filled in by done().
  class Element
  {
  public:
    Element(V7FileBuilder& file, std::uint16_t word0)
      : m_file(file)
    {
      m_words.push_back(word0);
      m_words.push_back(0);
    }
    // Appends words as they are.
    Element& words(std::initializer_list<std::uint16_t> w)
    {
      m_words.insert(m_words.end(), w.begin(), w.end());
      return *this;
    }
    Element& words(const std::vector<std::uint16_t>& w)
    {
      m_words.insert(m_words.end(), w.begin(), w.end());
      return *this;
    }
    Element& word(std::uint16_t w)
    {
      m_words.push_back(w);
      return *this;
    }
    Element& int32(std::int32_t v) { return words(int32Words(v)); }
    Element& offsetInt32(std::int32_t v) { return words(offsetInt32Words(v)); }
    Element& dfloat(double v) { return words(dfloatWords(v)); }
    // Bytes, padded with a zero byte to whole words.
    Element& bytes(const std::vector<std::uint8_t>& b)
    {
      for (std::size_t i = 0; i < b.size(); i += 2)
        m_words.push_back(static_cast<std::uint16_t>(b[i] | ((i + 1 < b.size() ? b[i + 1] : 0) << 8)));
      return *this;
    }
    // Words 2-13: six offset int32 values.
    Element& range(std::int32_t lx, std::int32_t ly, std::int32_t lz, std::int32_t hx, std::int32_t hy,
                   std::int32_t hz)
    {
      for (std::int32_t v : {lx, ly, lz, hx, hy, hz})
        offsetInt32(v);
      return *this;
    }
    // Words 14-17 (after a range): graphic group, attribute index,
    // properties, symbology.
    Element& display(std::uint16_t group, std::uint16_t attrIndex, std::uint16_t properties, std::uint16_t symbology)
    {
      return words({group, attrIndex, properties, symbology});
    }
    // Words so far, words 0 and 1 included.
    std::size_t size() const { return m_words.size(); }
    // Stores words to follow as the words after word 1 (or `wordsToFollow`
    // when given, to build elements that lie about their size) and appends
    // the element to the file. Returns the element's first word index.
    std::size_t done(long wordsToFollow = -1)
    {
      m_words[1] = static_cast<std::uint16_t>(wordsToFollow < 0 ? m_words.size() - 2 : wordsToFollow);
      return m_file.appendWords(m_words);
    }

  private:
    V7FileBuilder& m_file;
    std::vector<std::uint16_t> m_words;
  };

  explicit V7FileBuilder(bool threeD = false, bool withHeader = true)
  {
    if (!withHeader)
      return;
    std::vector<std::uint16_t> header(kHeaderWords + 2, 0);
    header[0] = threeD ? 0x09C8 : 0x0908;
    header[1] = kHeaderWords;
    m_words = header;
    setUnits(10, 1000, "mu", "su");
  }

  // The working units of the header: counts at bytes 1112 and 1116 (int32),
  // labels at 1120 and 1122 (two bytes each, zero-padded).
  void setUnits(std::int32_t subPerMaster, std::int32_t uorPerSub, const std::string& master, const std::string& sub)
  {
    setInt32AtByte(1112, subPerMaster);
    setInt32AtByte(1116, uorPerSub);
    setBytesAtByte(1120, master, 2);
    setBytesAtByte(1122, sub, 2);
  }
  // A D-float at a byte offset of the header (global origin at 1240).
  void setDFloatAtByte(std::size_t at, double v)
  {
    const std::vector<std::uint8_t> b = dfloatBytes(v);
    for (std::size_t i = 0; i < 8; ++i)
      setByte(at + i, b[i]);
  }
  void setInt32AtByte(std::size_t at, std::int32_t v)
  {
    const std::vector<std::uint16_t> w = int32Words(v);
    setWordAtByte(at, w[0]);
    setWordAtByte(at + 2, w[1]);
  }
  void setWordAtByte(std::size_t at, std::uint16_t w)
  {
    setByte(at, static_cast<std::uint8_t>(w & 0xFF));
    setByte(at + 1, static_cast<std::uint8_t>(w >> 8));
  }
  void setBytesAtByte(std::size_t at, const std::string& text, std::size_t n)
  {
    for (std::size_t i = 0; i < n; ++i)
      setByte(at + i, i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
  }
  void setByte(std::size_t at, std::uint8_t b)
  {
    std::uint16_t& w = m_words.at(at / 2);
    w = (at % 2) ? static_cast<std::uint16_t>((w & 0x00FF) | (b << 8)) : static_cast<std::uint16_t>((w & 0xFF00) | b);
  }

  // A new element of `type` on `level` (flags: 0x80 complex, 0x8000
  // deleted, or'ed into word 0).
  Element element(std::uint16_t type, std::uint16_t level, std::uint16_t flags = 0)
  {
    return Element(*this, static_cast<std::uint16_t>(((type & 0x7F) << 8) | (level & 0x3F) | flags));
  }
  // Raw words, e.g. a truncated element at the end.
  std::size_t appendWords(const std::vector<std::uint16_t>& w)
  {
    const std::size_t at = m_words.size();
    m_words.insert(m_words.end(), w.begin(), w.end());
    return at;
  }
  std::vector<std::uint16_t>& allWords() { return m_words; }

  // The file: the words, then (unless `terminate` is false) 0xFFFF and
  // zero padding to a multiple of 512 bytes.
  std::vector<std::uint8_t> bytes(bool terminate = true) const
  {
    std::vector<std::uint8_t> out;
    for (std::uint16_t w : m_words)
    {
      out.push_back(static_cast<std::uint8_t>(w & 0xFF));
      out.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    if (terminate)
    {
      out.push_back(0xFF);
      out.push_back(0xFF);
      while (out.size() % 512)
        out.push_back(0);
    }
    return out;
  }

  // Writes the file; the path is returned for convenience.
  std::string write(const std::string& path, bool terminate = true) const
  {
    const std::vector<std::uint8_t> b = bytes(terminate);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    return path;
  }

private:
  std::vector<std::uint16_t> m_words;
};

// A temporary file path of the test program (in the current directory).
// The process id keeps the files of test programs that run side by side in
// one folder (ctest runs the tests of a program in parallel) apart.
inline std::string tempPath(const std::string& name)
{
  return "v7test_" + std::to_string(static_cast<long>(getpid())) + "_" + name;
}
} // namespace v7test
