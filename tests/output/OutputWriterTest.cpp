// The writer the SVG devices write through: bytes keep their order whatever
// size they come in, reach the stream when the outermost scope closes, and
// numbers come out in the document's style without touching the stream.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "OutputWriter.h"

TEST(OutputWriter, ScopesFlushInOrderToTheStreamOfTheMoment)
{
  std::ostringstream first;
  std::ostream* target = &first;
  OutputWriter writer(target);
  {
    WriterScope out(writer);
    out << "<g>" << '\n';
    {
      WriterScope inner(writer);
      inner << 42 << ' ' << -7L << ' ' << 3u << ' ' << true;
    }
    EXPECT_EQ("", first.str()) << "nothing leaves before the outermost scope closes";
  }
  EXPECT_EQ("<g>\n42 -7 3 1", first.str());

  // A text larger than the buffer keeps its place between smaller ones.
  std::ostringstream second;
  target = &second;
  const std::string big(200000, 'x');
  {
    WriterScope out(writer);
    out << "a" << big << 'b';
    for (int i = 0; i < 30000; ++i)
      out << "0123456789";
    out << big << "c";
  }
  const std::string text = second.str();
  ASSERT_EQ(2 + 2 * big.size() + 300000 + 1, text.size());
  EXPECT_EQ('a', text[0]);
  EXPECT_EQ('b', text[1 + big.size()]);
  EXPECT_EQ("0123456789", text.substr(2 + big.size(), 10));
  EXPECT_EQ('c', text.back());

  // Numbers: the document's style for plain doubles, explicit digits else;
  // the stream's own flags and precision play no part and are left alone.
  std::ostringstream third;
  third.precision(2);
  target = &third;
  {
    WriterScope out(writer);
    out << 2500.0 << ' ' << 0.125 << ' ' << 1234567.0 << ' ';
    writer.numbersFixed = true;
    out << 2500.0 << ' ' << FixedNumber{0.25, 19} << ' ' << GeneralNumber{12.5, 10} << ' '
        << TrimmedNumber{-0.001, 2} << ' ' << TrimmedNumber{12.340, 2};
  }
  EXPECT_EQ("2500 0.125 1.23457e+06 2500.000000 0.2500000000000000000 12.5 -0 12.34", third.str());
  EXPECT_EQ(2, third.precision());
  EXPECT_FALSE(third.flags() & std::ios_base::fixed);

  // Without a stream the text is dropped, not kept for the next one.
  target = nullptr;
  {
    WriterScope(writer) << "lost";
  }
  target = &first;
  {
    WriterScope(writer) << "!";
  }
  EXPECT_EQ("<g>\n42 -7 3 1!", first.str());
}
