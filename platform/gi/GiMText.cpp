// Multi-line text: parsing of formatting codes, layout and drawing.
#include <cmath>
#include <cstdlib>

#include "OdAnsiString.h"
#include "OdGiMText.h"

namespace
{
// Turns a string with inline formatting codes into styled runs, sets them in lines and columns,
// and draws them. odgiParseMText() drives the Parser, which stamps its current format on the runs
// it emits. odgiLayoutMText() then fills in widths and positions, which odgiDrawMText() reads, so
// layout has to come first. Both build their text styles through runStyle(), so text is measured
// with the same font, width factor and tracking it is drawn with. Positions start from the top of
// the first line, with y going negative downwards.
constexpr double kPi = 3.14159265358979323846;
// Groups nested deeper than this are flattened: the nesting comes from the
// drawing and must not grow the format stack without bound.
constexpr size_t kMaxGroupDepth = 64;
// Column breaks beyond this many continue the last column.
constexpr size_t kMaxColumns = 1000;

// Reads the number at the front of the string and ignores what follows, so "2.5abc" gives 2.5. The
// fallback covers text without a number and values that are not finite.
double parseNumber(const OdString& s, double fallback)
{
  const OdAnsiString a(s, CP_UTF_8);
  char* end = nullptr;
  const double v = std::strtod(a.c_str(), &end);
  return end != a.c_str() && std::isfinite(v) ? v : fallback;
}

// One pass over the contents: `cur` is the format for what comes next and `text` holds characters
// not yet emitted. Each code has to flush before it changes `cur`, or the waiting text would take
// on the new format.
struct Parser
{
  // Held by reference, so the contents must outlive the parser.
  const OdString& s;
  int i = 0;
  std::vector<OdGiMTextRun> runs;
  std::vector<OdGiMTextRun> stack;
  OdGiMTextRun cur;
  OdString text;

  explicit Parser(const OdString& contents) : s(contents) {}

  // With `paragraph` set a run is emitted even when no text waits, so a blank line still reaches
  // the layout with a height of its own.
  void flush(bool paragraph = false)
  {
    if (!text.isEmpty() || paragraph)
    {
      OdGiMTextRun r = cur;
      r.text = text;
      r.paragraphEnd = paragraph;
      r.stacked = false;
      runs.push_back(r);
      text.empty();
    }
  }

  // The argument of a code up to ';' (false: no ';', the contents end).
  bool argument(OdString& arg)
  {
    const int semi = s.find(L';', i);
    if (semi < 0)
      return false;
    arg = s.mid(i, semi - i);
    i = semi + 1;
    return true;
  }

  void run()
  {
    const int n = s.getLength();
    while (i < n)
    {
      const OdChar c = s[i++];
      if (c == L'{')
      {
        flush();
        if (stack.size() < kMaxGroupDepth)
          stack.push_back(cur);
        continue;
      }
      if (c == L'}')
      {
        flush();
        if (!stack.empty())
        {
          cur = stack.back();
          stack.pop_back();
        }
        continue;
      }
      // A backslash that is the very last character has no code after it and stays as text.
      if (c != L'\\' || i >= n)
      {
        text += c;
        continue;
      }
      const OdChar code = s[i++];
      OdString arg;
      switch (code)
      {
      case L'P': flush(true); break;
      case L'N':
        // A column break.
        flush(true);
        // flush(true) has just emitted a run, so back() is valid here; its paragraph end is turned
        // into a column end.
        runs.back().paragraphEnd = false;
        runs.back().columnEnd = true;
        break;
      case L'~': text += OdChar(0xA0); break;
      case L'\\': case L'{': case L'}': text += code; break;
      case L'L': flush(); cur.underline = true; break;
      case L'l': flush(); cur.underline = false; break;
      case L'O': flush(); cur.overline = true; break;
      case L'o': flush(); cur.overline = false; break;
      case L'K': flush(); cur.strike = true; break;
      case L'k': flush(); cur.strike = false; break;
      case L'f': case L'F':
      {
        if (!argument(arg))
          return;
        flush();
        // "name|b1|i0|c0|p34": the name, then switches.
        const int bar = arg.find(L'|');
        // A switch that is absent turns its property off: a font code without "|b1" ends bold.
        cur.font = bar >= 0 ? arg.left(bar) : arg;
        cur.bold = arg.find(OdString("|b1").c_str()) >= 0;
        cur.italic = arg.find(OdString("|i1").c_str()) >= 0;
        break;
      }
      case L'H':
      {
        if (!argument(arg))
          return;
        flush();
        // A trailing x makes the value a factor: at height 2, "1.5x" gives 3 while "1.5" gives
        // 1.5. Zero and negative values leave the height alone.
        const bool relative = !arg.isEmpty() && (arg[arg.getLength() - 1] == L'x' || arg[arg.getLength() - 1] == L'X');
        const double v = parseNumber(relative ? arg.left(arg.getLength() - 1) : arg, 1.0);
        if (v > 0)
          cur.height = relative ? cur.height * v : v;
        break;
      }
      case L'W': case L'T': case L'Q': case L'C': case L'c': case L'A': case L'p':
      {
        if (!argument(arg))
          return;
        flush();
        if (code == L'p')
        {
          // Comma-separated settings; "q" and a letter is the alignment
          // (justified and distributed lines are drawn left-aligned).
          for (int k = 0; k + 1 < arg.getLength(); ++k)
            if (arg[k] == L'q' && (k == 0 || arg[k - 1] == L',' || arg[k - 1] == L'x'))
            {
              const OdChar a = arg[k + 1];
              // A letter outside this set keeps the alignment already in force.
              cur.alignment = a == L'c' ? 1 : a == L'r' ? 2 : (a == L'l' || a == L'j' || a == L'd') ? 0 : cur.alignment;
            }
        }
        else if (code == L'W')
          cur.widthFactor = std::fabs(parseNumber(arg, 1.0));
        else if (code == L'T')
          cur.tracking = std::fabs(parseNumber(arg, 1.0));
        else if (code == L'Q')
          cur.oblique = parseNumber(arg, 0.0) * kPi / 180.0;
        else if (code == L'C')
        {
          const int index = int(parseNumber(arg, 256));
          if (index >= 0 && index <= 256)
          {
            cur.color.setColorIndex(OdInt16(index));
            cur.colorSet = true;
          }
        }
        else if (code == L'c')
        {
          // 255 has only its low byte set and gives pure red; 16711680 (0xFF0000) gives pure blue.
          // Unreadable text becomes -1, fails the range test and leaves the colour as it was.
          const long rgb = long(parseNumber(arg, -1));
          if (rgb >= 0 && rgb <= 0xFFFFFF)
          {
            // Stored with blue in the high byte.
            cur.color.setRGB(OdUInt8(rgb & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8((rgb >> 16) & 0xFF));
            cur.colorSet = true;
          }
        }
        break;
      }
      case L'S':
      {
        if (!argument(arg))
          return;
        flush();
        OdGiMTextRun r = cur;
        int split = -1;
        char type = '/';
        // Finds the first separator that is not escaped: "1/2" splits at index 1 into "1" and "2".
        // Without one, the whole argument becomes the top part and the type stays '/'.
        for (int k = 0; k < arg.getLength(); ++k)
        {
          const OdChar ch = arg[k];
          if (ch == L'\\' && k + 1 < arg.getLength())
          {
            ++k;
            continue;
          }
          if (ch == L'^' || ch == L'/' || ch == L'#')
          {
            split = k;
            type = char(ch);
            break;
          }
        }
        r.stacked = true;
        r.stackType = type;
        r.stackTop = split >= 0 ? arg.left(split) : arg;
        r.stackBottom = split >= 0 ? arg.mid(split + 1) : OdString();
        r.text = r.stackTop + OdString("/") + r.stackBottom;
        runs.push_back(r);
        break;
      }
      default:
        text += L'\\';
        text += code;
      }
    }
    flush();
  }
};

// A run without a font name keeps the base style's font, and its bold and italic flags then have
// no effect. A name containing ".shx", in upper or lower case, is set as a font file after the
// typeface is cleared.
OdGiTextStyle runStyle(const OdGiMTextRun& r, const OdGiTextStyle& base)
{
  OdGiTextStyle st(base);
  if (!r.font.isEmpty())
  {
    const OdString lower = OdString(r.font).makeLower();
    if (lower.find(OdString(".shx").c_str()) >= 0)
    {
      st.setFont(OdString(), false, false);
      st.setFileName(r.font);
    }
    else
      st.setFont(r.font, r.bold, r.italic);
  }
  st.setTextSize(r.height);
  st.setXScale(r.widthFactor * base.xScale());
  st.setObliquingAngle(r.oblique);
  st.setTrackingPercent(r.tracking);
  st.setUnderlined(r.underline);
  st.setOverlined(r.overline);
  st.setStriked(r.strike);
  return st;
}
} // namespace

std::vector<OdGiMTextRun> odgiParseMText(const OdString& contents, double baseHeight)
{
  Parser p(contents);
  // Relative height codes multiply up from this value, so it has to be positive and finite.
  p.cur.height = std::isfinite(baseHeight) && baseHeight > 0 ? baseHeight : 1.0;
  p.run();
  return p.runs;
}

double odgiMeasureText(const OdString& text, const OdGiTextStyle& style, double height, const OdGiContext* pContext)
{
  style.loadStyleRec(pContext);
  OdFontPtr font = style.getFont();
  if (!font || text.isEmpty())
    return 0.0;
  const double above = font->getAbove() > 0 ? font->getAbove() : 1.0;
  OdShxTextParams params;
  params.trackingFactor = style.trackingPercent() > 0 ? style.trackingPercent() : 1.0;
  // Measured with the state the text is drawn with: a shape that leaves a
  // scale to the next character makes that one narrower here too.
  const std::unique_ptr<OdFontTextState> state = font->beginText();
  double w = 0;
  for (int k = 0; k < text.getLength(); ++k)
  {
    OdGePoint2d adv;
    font->measureTextCharacter(text[k], adv, nullptr, nullptr, params, state.get());
    w += adv.x;
  }
  // The advances are in font units, and dividing by `above` turns them into text heights: a sum of
  // 30 with 10 above, height 2.5 and x scale 0.8 gives 30 / 10 * 2.5 * 0.8 = 6.
  return w / above * height * style.xScale();
}

// Works in two passes, since alignment needs the width of a column's widest line. The first pass
// gathers runs into lines and stacks these in columns; the second shifts each line sideways. Runs
// are moved whole and not split, so one wider than `refWidth` sticks out.
OdGePoint2d odgiLayoutMText(std::vector<OdGiMTextRun>& runs, const OdGiTextStyle& baseStyle, double refWidth,
                            double lineSpacing, const OdGiContext* pContext, int horizontalAlignment,
                            double columnStride, const std::vector<double>& columnHeights)
{
  // Written as a negated comparison so that NaN falls back to the default as well.
  if (!(lineSpacing > 0) || !std::isfinite(lineSpacing))
    lineSpacing = 1.0;
  if (!(columnStride > 0) || !std::isfinite(columnStride))
    columnStride = 0.0;
  double x = 0;
  double lineTop = 0;      // y of the current line's top
  double lineHeight = 0;   // tallest run on the current line
  double lowest = 0;       // lowest line end of any column
  std::vector<size_t> line;
  // Each line's runs, width and column, for the alignment once each
  // column's widest line is known.
  struct Line
  {
    std::vector<size_t> runs;
    double width;
    size_t column;
  };
  std::vector<Line> lines;
  std::vector<double> columnWidths(1, 0.0);
  auto endLine = [&] {
    const double h = lineHeight > 0 ? lineHeight : (runs.empty() ? 1.0 : runs.front().height);
    // A line that would pass its column's height flows into the next
    // column (a column holds at least one line).
    if (!columnHeights.empty() && lineTop < 0 && columnWidths.size() < kMaxColumns)
    {
      // The last height serves all further columns: with heights 10 and 6, the third column takes
      // min(3, 2) - 1 = 1, which is 6.
      const double limit = columnHeights[std::min(columnWidths.size(), columnHeights.size()) - 1];
      if (limit > 0 && std::isfinite(limit) && lineTop - h < -limit - 1e-9 * limit)
      {
        columnWidths.push_back(0.0);
        lineTop = 0;
      }
    }
    // All runs of a line get the same y, set by the tallest one, so mixed heights share a base.
    for (size_t k : line)
      runs[k].position.y = lineTop - h;
    lines.push_back(Line{line, x, columnWidths.size() - 1});
    // At height 3 and spacing 1 the advance is 5: the first line sits at y -3, the second at -8.
    lineTop -= h * 5.0 / 3.0 * lineSpacing;
    lowest = std::min(lowest, lineTop);
    columnWidths.back() = std::max(columnWidths.back(), x);
    x = 0;
    lineHeight = 0;
    line.clear();
  };
  for (size_t k = 0; k < runs.size(); ++k)
  {
    OdGiMTextRun& r = runs[k];
    const OdGiTextStyle st = runStyle(r, baseStyle);
    r.width = r.stacked ? std::max(odgiMeasureText(r.stackTop, st, r.height * 0.7, pContext),
                                   odgiMeasureText(r.stackBottom, st, r.height * 0.7, pContext))
                        : odgiMeasureText(r.text, st, r.height, pContext);
    // The test on x keeps an overlong run from closing a line that is still empty. A width of zero
    // or less turns wrapping off.
    if (refWidth > 0 && x > 0 && x + r.width > refWidth)
      endLine();
    r.position.x = x;
    x += r.width;
    lineHeight = std::max(lineHeight, r.height);
    line.push_back(k);
    if (r.paragraphEnd || r.columnEnd)
      endLine();
    // Comes after endLine(), so the run that carries the break stays in the old column.
    if (r.columnEnd && columnWidths.size() < kMaxColumns)
    {
      columnWidths.push_back(0.0);
      lineTop = 0;
    }
  }
  if (!line.empty())
    endLine();
  // Where each column starts: the stride apart, or, without one, after the
  // column before with a gap of a text height.
  std::vector<double> columnX(columnWidths.size(), 0.0);
  const double gap = runs.empty() ? 1.0 : runs.front().height;
  // Without a stride, widths 10 and 8 with a gap of 2.5 put the second column at 12.5 and the
  // third at 23.
  for (size_t c = 1; c < columnX.size(); ++c)
    columnX[c] = columnStride > 0 ? columnStride * double(c) : columnX[c - 1] + columnWidths[c - 1] + gap;
  for (const Line& l : lines)
  {
    // The line's first run decides for the whole line; a negative alignment there means the
    // caller's default.
    const int a = !l.runs.empty() && runs[l.runs.front()].alignment >= 0 ? runs[l.runs.front()].alignment
                                                                         : horizontalAlignment;
    double shift = columnX[l.column];
    // In a column 10 wide, a line of 6 moves by 2 when centred and by 4 when right-aligned.
    if (a == 1 || a == 2)
      shift += (columnWidths[l.column] - l.width) * (a == 1 ? 0.5 : 1.0);
    if (std::isfinite(shift))
      for (size_t k : l.runs)
        runs[k].position.x += shift;
  }
  return OdGePoint2d(columnX.back() + columnWidths.back(), -lowest);
}

void odgiDrawMText(OdGiCommonDraw& draw, const std::vector<OdGiMTextRun>& runs, const OdGiTextStyle& baseStyle,
                   const OdGePoint3d& location, const OdGeVector3d& normal, const OdGeVector3d& direction)
{
  OdGeVector3d n = normal.isZeroLength() ? OdGeVector3d::kZAxis : normal;
  n.normalize();
  // Takes out the part of the direction along the normal so that the text lies in its plane. A
  // direction parallel to the normal leaves nothing, and any perpendicular then serves.
  OdGeVector3d d = direction - n * direction.dotProduct(n);
  if (d.isZeroLength())
    d = n.perpVector();
  d.normalize();
  const OdGeVector3d up = n.crossProduct(d);
  OdGiGeometry& g = draw.rawGeometry();
  OdGiSubEntityTraits& traits = draw.subEntityTraits();
  // Runs without a colour of their own go back to this one, as the run before may have changed the
  // traits; it is also restored at the end.
  const OdCmEntityColor baseColor = traits.trueColor();
  for (const auto& r : runs)
  {
    if (r.colorSet)
      traits.setTrueColor(r.color);
    else
      traits.setTrueColor(baseColor);
    OdGiTextStyle st = runStyle(r, baseStyle);
    const OdGePoint3d at = location + d * r.position.x + up * r.position.y;
    if (!r.stacked)
    {
      if (!r.text.isEmpty())
        g.text(at, n, d, r.text.c_str(), r.text.getLength(), true, &st);
      continue;
    }
    // Stacks: smaller parts above and below the middle of the line, with a
    // bar for fractions.
    const double h = r.height * 0.7;
    // The layout measured both parts at this same 0.7, so the two factors have to change together.
    st.setTextSize(h);
    if (!r.stackTop.isEmpty())
      g.text(at + up * (r.height * 0.6), n, d, r.stackTop.c_str(), r.stackTop.getLength(), true, &st);
    if (!r.stackBottom.isEmpty())
      g.text(at - up * (r.height * 0.3), n, d, r.stackBottom.c_str(), r.stackBottom.getLength(), true, &st);
    if (r.stackType == '/')
    {
      // At height 10 the lower part spans -3 to 4, the bar lies at 4.5 and the upper part starts
      // at 6.
      const OdGePoint3d bar[2] = {at + up * (r.height * 0.45), at + up * (r.height * 0.45) + d * r.width};
      g.polyline(2, bar);
    }
  }
  traits.setTrueColor(baseColor);
}
