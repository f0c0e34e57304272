/*
 * Lays out the child texts of a text node in lines or columns, and draws and measures the node
 * with its children. A layout first has the Builder turn the children into lines of measured
 * items, with indents, tabs and breaks as filler or empty items; it then sizes the lines and the
 * block, and last writes an origin and rotation into the children. The passes are tied by a line
 * and item index kept per child, so the order of items must not change after the first pass.
 * Layout directions have y pointing down from line to line, while the box and size functions use a
 * frame with y up. Children of another dimension than the node make a layout fail, while drawing
 * and extents skip them.
 */
#include "text/DgTextNodeLayout.h"
#include "elements/DgTextJustification.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "text/DgTextDraw.h"
#include "text/DgTextTransform.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "OdError.h"
#include "OdGiGeometry.h"

namespace
{
// Lengths within 1e-10 of zero count as unset. A NaN fails both comparisons and so is not zero.
bool isZero(double v)
{
  return v >= -1e-10 && v <= 1e-10;
}

struct Measures
{
  // `width` is the box, `advance` the step to the next item on the line; the two differ when a
  // text steps further or less than its box. `heightWithDescent` minus `height` is the descent.
  double width = 0.0, advance = 0.0, height = 0.0, heightWithDescent = 0.0;
};

// One entry on a line: a text, a fraction made of two child texts, or a filler with no text that
// only takes up room for an indent, a tab or an empty line.
struct Item
{
  Measures m;
  double scale = 1.0;
  bool isText = false;
  bool isFraction = false;
  // How the item sits in a line higher than itself: 0 raises it to the top of the line, 2 leaves
  // it on the bottom, another value puts it halfway.
  int alignment = 2;
  Measures numerator, denominator;
  // Where the two parts of a fraction sit in the item's box: X from its left edge along the line,
  // Y upwards from its bottom.
  double numX = 0.0, numY = 0.0, denX = 0.0, denY = 0.0;
};

typedef std::vector<Item> Line;

Measures measure(const OdDgTextRecord& t, const OdDgTextEnvironment& env, double* scale = nullptr)
{
  // The scale is handed out only on request; the denominator of a fraction is measured without it,
  // so the item keeps that of the numerator.
  const OdDgTextMeasure m = measureText(t, env);
  if (scale)
    *scale = m.scale;
  Measures r;
  r.width = m.boxWidth;
  r.advance = m.advance;
  r.height = m.height;
  r.heightWithDescent = m.cellHeight;
  return r;
}

// The white-space codes as the tokens they stand for.
std::wstring tokens(const std::vector<OdUInt32>& codes)
{
  // A token is two characters, a backslash and a letter, which is why the parser steps by 2. Codes
  // other than 0, 1 and 2 add nothing.
  std::wstring s;
  for (OdUInt32 c : codes)
    if (c == 0)
      s += L"\\t";
    else if (c == 1)
      s += L"\\p";
    else if (c == 2)
      s += L"\\n";
  return s;
}

bool hasIndentation(const OdDgTextRecord& t)
{
  return t.getIndentationChanged() || !t.getTabStops().empty() || !isZero(t.getFirstIndent()) ||
         !isZero(t.getSecondIndent());
}

// Steps shared by both indentation answers: the tab stops in ascending
// order and the paragraph-break test over the node and every child text.
void finishIndentation(const OdDgTextNodeRecord& node, const std::vector<const OdDgTextRecord*>& children,
                       std::vector<double>& tabs, bool& paragraphBreak)
{
  // An exchange sort in place. Ascending order matters because nextTabStop reads the last stop as
  // the largest and returns the first one beyond the position.
  for (std::size_t i = 0; i < tabs.size(); ++i)
    for (std::size_t j = i + 1; j < tabs.size(); ++j)
      if (tabs[i] > tabs[j])
        std::swap(tabs[i], tabs[j]);
  // Code 1 is the paragraph break. One of them anywhere, in the node or in a child, sets the flag
  // for the whole node, so the search stops at the first hit.
  const std::vector<OdUInt32>& own = node.getWhiteSpaceCodes();
  if (std::find(own.begin(), own.end(), 1u) != own.end())
  {
    paragraphBreak = true;
    return;
  }
  for (const OdDgTextRecord* c : children)
  {
    if (!c)
      continue;
    const std::vector<OdUInt32>& codes = c->getWhiteSpaceCodes();
    if (std::find(codes.begin(), codes.end(), 1u) != codes.end())
    {
      paragraphBreak = true;
      return;
    }
  }
}
} // namespace

// Overwrites all four outputs with the node's own values, even when these are zero or empty.
void getOwnIndentation(const OdDgTextNodeRecord& node, const std::vector<const OdDgTextRecord*>& children,
                       double& first, double& second, std::vector<double>& tabs, bool& paragraphBreak)
{
  paragraphBreak = false;
  first = node.getFirstIndent();
  second = node.getSecondIndent();
  tabs = node.getTabStops();
  finishIndentation(node, children, tabs, paragraphBreak);
}

// The indents and tab stops come from `child`, but the paragraph flag still comes from the node
// and all the children.
void getIndentationFromText(const OdDgTextNodeRecord& node, const std::vector<const OdDgTextRecord*>& children,
                            const OdDgTextRecord& child, double& first, double& second, std::vector<double>& tabs,
                            bool& paragraphBreak)
{
  paragraphBreak = false;
  first = child.getFirstIndent();
  second = child.getSecondIndent();
  tabs = child.getTabStops();
  finishIndentation(node, children, tabs, paragraphBreak);
}

// The node's own data wins over that of the children, and among these the first with indentation
// data wins. When nobody has any, only `interval` is written, so the caller must set the other
// outputs beforehand.
void getIndentation(const OdDgTextNodeRecord& node, const std::vector<const OdDgTextRecord*>& children,
                    double& interval, double& first, double& second, std::vector<double>& tabs,
                    bool& paragraphBreak)
{
  interval = node.getDefaultTabInterval();
  if (!isZero(node.getSecondIndent()) || !isZero(node.getFirstIndent()) || !node.getTabStops().empty())
  {
    getOwnIndentation(node, children, first, second, tabs, paragraphBreak);
    return;
  }
  for (const OdDgTextRecord* c : children)
    if (c && hasIndentation(*c))
    {
      getIndentationFromText(node, children, *c, first, second, tabs, paragraphBreak);
      return;
    }
}

namespace
{
// The state of the first pass.
struct Builder
{
  // Held by reference, so the node must outlive the builder.
  const OdDgTextNodeRecord& node;
  // Zero means that lines are not wrapped by width.
  double wrap;
  OdUInt32 maxChars;
  std::vector<Line> lines;
  Line line;
  // The distance already used along the open line, with `base` included, so that it can be
  // compared with `wrap` and the tab stops directly.
  double position = 0.0;
  OdUInt32 chars = 0;
  // Which indent the next item gets: 1 the first-line indent, 2 the hanging indent of a wrapped
  // line, 0 none.
  int kind = 1;
  // Breaks and tabs wait here until the next item is placed, since a tab filler takes its size
  // from that item. What is pending after the last child is dropped.
  int pendingBreaks = 0, pendingTabs = 0;
  int fractionAlignment = 2;
  double lastHeight = 0.0, lastHeightWithDescent = 0.0;
  // `base` shifts all lines and is added when they are measured and placed; the two extras become
  // filler items on the lines they belong to.
  double base = 0.0, firstExtra = 0.0, hangingExtra = 0.0, interval = 0.0;
  std::vector<double> stops;
  bool paragraph = false;
  // Columns instead of lines: lengths run along an item's height, and the
  // last sizes an empty column takes are widths.
  bool vertical = false;

  // A node without a maximum length gets 65535 characters per line. Until a text is placed, an
  // empty line takes its size from the node's character size, without sign because a mirrored node
  // has negative sizes.
  Builder(const OdDgTextNodeRecord& n, double wrapWidth, bool columns = false)
    : node(n), wrap(wrapWidth), maxChars(n.getMaxLength() ? n.getMaxLength() : 65535u), vertical(columns)
  {
    lastHeight = lastHeightWithDescent = std::fabs(columns ? n.getCharacterWidth() : n.getCharacterHeight());
  }

  // Relies on `paragraph` being set already. With paragraphs, first 5 and hanging 2 give base 2,
  // firstExtra 3 and hangingExtra 0, so no extra is ever negative. Without paragraphs, all lines
  // start at `first` and the hanging indent has no effect.
  void indentation(double first, double hanging, const std::vector<double>& tabStops)
  {
    stops = tabStops;
    std::sort(stops.begin(), stops.end());
    if (paragraph)
    {
      base = std::min(first, hanging);
      firstExtra = first - base;
      hangingExtra = hanging - base;
    }
    else
    {
      base = first;
      firstExtra = hangingExtra = 0.0;
    }
  }

  void endLine()
  {
    lines.push_back(line);
    line.clear();
  }

  // `kind` is left alone, because the callers set it by the reason for the new line.
  void newLineState()
  {
    position = base;
    fractionAlignment = 2;
    chars = 0;
  }

  // The length runs along the line; across it the filler copies the neighbouring item, so it does
  // not make the line higher or the column wider.
  void filler(double length, const Item& like)
  {
    Item f;
    if (vertical)
    {
      f.m.height = f.m.heightWithDescent = length;
      f.m.width = like.m.width;
      f.m.advance = like.m.advance;
    }
    else
    {
      f.m.width = f.m.advance = length;
      f.m.height = like.m.height;
      f.m.heightWithDescent = like.m.heightWithDescent;
    }
    f.scale = like.scale;
    line.push_back(f);
  }

  // An empty line (column) as high (wide) as the last text.
  void emptyLine()
  {
    // When the line already holds items, the empty item joins them and the line is merely closed.
    // A separate blank line results only when no line is open.
    Item empty;
    if (vertical)
    {
      empty.m.width = lastHeight;
      empty.m.advance = lastHeightWithDescent;
    }
    else
    {
      empty.m.height = lastHeight;
      empty.m.heightWithDescent = lastHeightWithDescent;
    }
    line.push_back(empty);
    endLine();
  }

  // The indentation a layout starts from and the white space before the
  // first child: the node's own indentation when it has an indent or a tab
  // stop, else that of its first child text with indentation data (the
  // texts before that child are indented as it is).
  void start(const std::vector<OdDgTextRecord*>& children)
  {
    // The shared indentation functions take pointers to const, so the list is copied.
    const std::vector<const OdDgTextRecord*> texts(children.begin(), children.end());
    double first = 0.0, second = 0.0;
    std::vector<double> tabs;
    getIndentation(node, texts, interval, first, second, tabs, paragraph);
    // A mirrored node keeps a negative height; its tab grid still runs
    // along the lines.
    interval = std::fabs(interval);
    // The indentation must come before `position`, which starts at the base it computes.
    indentation(first, second, tabs);
    position = base;
    const std::vector<OdUInt32>& own = node.getWhiteSpaceCodes();
    // No item has been measured yet, so tabs of the node itself are not placed here but counted as
    // pending, and `none` is never used for a size.
    const Item none;
    if (!own.empty())
      parse(tokens(own), false, none);
  }

  // The steps of one child item after it was measured: indentation from the
  // child, pending breaks, wrapping by `extent` or the character count, the
  // indent of a new line and pending tabs; then the item goes on the line.
  void place(Item& item, const OdDgTextRecord& child, double extent, OdUInt32 itemChars)
  {
    // New indents count for this item's extras at once, but `position` follows the new base only
    // when the next line starts.
    if (hasIndentation(child))
      indentation(child.getFirstIndent(), child.getSecondIndent(), child.getTabStops());
    if (pendingBreaks > 0)
    {
      // The first pass closes the open line if there is one, and the rest add blank lines: 2
      // pending breaks after a text end its line and leave one blank line. `kind` stays as the
      // white space set it.
      for (int i = 0; i < pendingBreaks; ++i)
        emptyLine();
      newLineState();
      pendingBreaks = 0;
    }
    // Children move to the next line whole and are not split. The test for a non-empty line lets
    // an item longer than `wrap` have a line of its own instead of leaving an empty one before it.
    // With a limit of 10, a child of 3 characters after 8 others starts a new line.
    if (!line.empty() && ((!isZero(wrap) && position + extent > wrap) || chars + itemChars > maxChars))
    {
      endLine();
      newLineState();
      kind = 2;
    }
    // Runs after wrapping, which may have changed `kind`. The indent is part of `position`, so
    // pending tabs are measured from behind it.
    if (kind == 1 && !isZero(firstExtra))
    {
      filler(firstExtra, item);
      position += firstExtra;
    }
    else if (kind == 2 && !isZero(hangingExtra))
    {
      filler(hangingExtra, item);
      position += hangingExtra;
    }
    for (int i = 0; i < pendingTabs; ++i)
      tab(item, false);
    pendingTabs = 0;
    // Remembers the size across the run, which is what a later empty line or column needs.
    // `position` is not moved here; `after` does that.
    if (vertical)
    {
      lastHeight = item.m.width;
      lastHeightWithDescent = item.m.advance;
    }
    else
    {
      lastHeight = item.m.height;
      lastHeightWithDescent = item.m.heightWithDescent;
    }
    line.push_back(item);
  }

  // After the item of `tail` (the last child it stands for): its line
  // feeds end the line, its white space is parsed.
  void after(const OdDgTextRecord& tail, double step, const Item& item)
  {
    // The number of line feeds that follow this text.
    const OdUInt8 feeds = tail.textPropertyBlock().attributeExtByte7;
    if (feeds)
    {
      endLine();
      newLineState();
      kind = 1;
    }
    else
    {
      // Must happen before the white space is parsed, because leading tabs are placed at once and
      // start from the end of this item.
      position += step;
      kind = 0;
    }
    if (tail.getWhiteSpaceCodes().empty())
    {
      // A single feed has already ended the line, so only two or more leave something pending.
      pendingBreaks = feeds >= 2 ? feeds : 0;
      pendingTabs = 0;
    }
    else
      parse(tokens(tail.getWhiteSpaceCodes()), true, item);
    // The line just ended uses up one break. Three feeds without white space give 3 pending
    // breaks, then 2, which become two blank lines.
    if (pendingBreaks && feeds)
      --pendingBreaks;
  }

  // Fills the line up to the next stop: with stops 10 and 20 and position 12 the filler is 8 long.
  // A tab counts as one character.
  void tab(const Item& current, bool leading)
  {
    double length = nextTabStop(stops, position, interval) - position;
    // A tab that would cross the wrap width goes to a new line and is measured from 0 there. On an
    // empty line it stays, as there is nothing to close.
    if (!isZero(wrap) && !line.empty() && position + length > wrap)
    {
      endLine();
      length = nextTabStop(stops, 0.0, interval);
      position = length;
      fractionAlignment = 2;
      // The count drops to 0 for the new line and is raised to 1 below for the tab itself.
      chars = 0;
      // A leading tab was placed before the next item is known, so that item must still get the
      // hanging indent of a wrapped line. For pending tabs the indent has been dealt with already.
      if (leading)
        kind = 2;
    }
    else
      position += length;
    filler(length, current);
    ++chars;
  }

  // Steps 2 and 3 of the white-space parsing (step 1 when `leadingTabs`).
  void parse(std::wstring s, bool leadingTabs, const Item& current)
  {
    // Only tabs directly after an item are placed now, with that item's size; the loop stops at
    // the first other token.
    if (leadingTabs)
      while (s.size() > 1 && s.compare(0, 2, L"\\t") == 0)
      {
        tab(current, true);
        s.erase(0, 2);
      }
    int breaks = 0;
    // Positions are signed so that -1 can stand for a missing token in the comparisons below.
    auto find = [&](const wchar_t* t) { const std::size_t at = s.find(t); return at == std::wstring::npos ? -1 : int(at); };
    int n = find(L"\\n"), p = find(L"\\p");
    while (n != -1 || p != -1)
    {
      ++breaks;
      // Each round cuts the string up to and including a break, so tabs before that break go with
      // it and the loop ends. The break handled last decides `kind`: after `\n` the next item gets
      // the first-line indent, after `\p` none.
      if (n > 0 && n < p)
      {
        s.erase(0, std::size_t(n) + 2);
        kind = 1;
      }
      else if (p > 0 && n > p)
      {
        s.erase(0, std::size_t(p) + 2);
        kind = 0;
      }
      else if (n > 0)
      {
        s.erase(0, std::size_t(n) + 2);
        kind = 1;
      }
      else
      {
        // Also reached with `\n` at index 0. Without a `\p`, p is -1 and only the backslash goes,
        // which is enough for the token not to be found again: `\n\n` becomes `n\n`, the next
        // round cuts the rest, and 2 breaks are counted.
        const int keep = int(s.size()) - p - 2;
        s = keep > 0 ? s.substr(s.size() - std::size_t(keep)) : std::wstring();
        kind = 0;
      }
      n = find(L"\\n");
      p = find(L"\\p");
    }
    // Counts the tabs behind the last break, which belong in front of the next item.
    int tabs = 0;
    for (std::size_t at = s.find(L"\\t"); at != std::wstring::npos; at = s.find(L"\\t"))
    {
      ++tabs;
      s.erase(0, at + 2);
    }
    // These replace earlier pending counts and do not add to them.
    pendingBreaks = breaks;
    pendingTabs = tabs;
  }
};

// A vector too short to normalize gives the fallback direction.
OdGeVector3d unitOr(OdGeVector3d v, const OdGeVector3d& fallback)
{
  if (v.length() <= 1e-10)
    return fallback;
  return v.normalize();
}

// The layout directions: x along the lines, y down from line to line.
void directions(const OdDgTextNodeRecord& node, OdGeVector3d& x, OdGeVector3d& y)
{
  if (node.is3d())
  {
    // The node's own x axis, and its y axis turned down.
    const OdGeQuaternion q = node.getOrientation();
    x = odDgRotateByQuaternion(q, OdGeVector3d::kXAxis);
    y = -odDgRotateByQuaternion(q, OdGeVector3d::kYAxis);
  }
  else
  {
    // At angle 0 this gives x = (1, 0) and y = (0, -1), so growing y goes down the page.
    const double r = node.getRotationAngle();
    x.set(std::cos(r), std::sin(r), 0.0);
    y.set(std::sin(r), -std::cos(r), 0.0);
  }
  x = unitOr(x, OdGeVector3d::kXAxis);
  y = unitOr(y, OdGeVector3d::kYAxis);
  // Mirroring flips a direction once, even when both the flag and a negative multiplier ask for
  // it.
  const CDGTextParams& b = node.textPropertyBlock();
  if (b.backwards || node.getStoredLengthMultiplier() < 0.0)
    x = -x;
  if (b.upsideDown || node.getStoredHeightMultiplier() < 0.0)
    y = -y;
}

// The largest descent on the line, scaled per item. Fillers copy their neighbour's sizes, and the
// result is never below 0.
double getLineDescent(const Line& line)
{
  double d = 0.0;
  for (const Item& i : line)
    d = std::max(d, (i.m.heightWithDescent - i.m.height) * std::fabs(i.scale));
  return d;
}

// The gap from the bottom of a line to the top of the next. It is used for both the block height
// and the line positions, so both stay in step.
double gapBelow(const OdDgTextNodeRecord& node, const Line& line, double lineHeight)
{
  const double s = node.getLineSpacing();
  const double c = std::fabs(node.getCharacterHeight());
  switch (node.textPropertyBlock().lineSpacingType)
  {
  // The spacing is the distance between line tops, so the line's own height is taken off; the gap
  // is negative when lines are higher than the spacing.
  case 2:
    return s - lineHeight;
  // The spacing acts as a factor. With c and lineHeight both 3, a factor of 1 gives a gap of 2 and
  // a factor of 2 gives 2 + 5 = 7, while zero gives a third of the line height, 1.
  case 3:
    return isZero(s) ? lineHeight / 3 : (c + lineHeight) / 3 + (c + 4 * lineHeight) / 3 * (s - 1);
  // A plain gap; when none is set, the line's descent keeps the next line clear of it.
  default:
    return !isZero(s) ? s : getLineDescent(line);
  }
}

// Shifts a line inside the block: in a block 10 wide, a line of 6 moves by 2 when centred and by 4
// when right-justified. Codes not listed are left-justified.
double lineOffset(int code, double blockWidth, double width)
{
  switch (code)
  {
  case kCenterTop: case kCenterMiddle: case kCenterBottom: case kCenterDescender: return (blockWidth - width) * 0.5;
  case kRightTop2: case kRightMiddle2: case kRightBottom2:
  case kRightTop: case kRightMiddle: case kRightBottom: case kRightDescender:
    return blockWidth - width;
  default: return 0.0;
  }
}

// Moves the block so that the justified point falls on the node origin. Since y points down,
// negative `ay` moves it up: kCenterMiddle with W 10 and T 4 gives 5 back and 2 up. The descender
// codes go a further 0.3 of the last line's height.
OdGeVector3d blockShift(int code, double W, double T, double lastHeight, const OdGeVector3d& x, const OdGeVector3d& y)
{
  double ax = 0.0, ay = 0.0;
  switch (code)
  {
  case kLeftMiddle: case kLeftMiddle2: ay = -0.5 * T; break;
  case kLeftBottom: case kLeftBottom2: ay = -T; break;
  case kCenterTop: ax = -0.5 * W; break;
  case kCenterMiddle: ax = -0.5 * W; ay = -0.5 * T; break;
  case kCenterBottom: ax = -0.5 * W; ay = -T; break;
  case kRightTop2: case kRightTop: ax = -W; break;
  case kRightMiddle2: case kRightMiddle: ax = -W; ay = -0.5 * T; break;
  case kRightBottom2: case kRightBottom: ax = -W; ay = -T; break;
  case kLeftDescender: ay = -(T + 0.3 * lastHeight); break;
  case kCenterDescender: ax = -0.5 * W; ay = -(T + 0.3 * lastHeight); break;
  case kRightDescender: ax = -W; ay = -(T + 0.3 * lastHeight); break;
  default: break;
  }
  return x * ax + y * ay;
}
} // namespace

// Expects the stops in ascending order. A position exactly on a stop moves on to the next one, so
// a tab always advances while stops remain.
double nextTabStop(const std::vector<double>& stops, double position, double interval)
{
  if (!stops.empty() && stops.back() > position)
    for (double s : stops)
      if (s > position)
        return s;
  // Without a usable interval the position itself is returned, which gives a tab of zero length.
  // The negated test also catches a NaN interval.
  if (!(interval > 1e-10) || !std::isfinite(position))
    return position;
  // Beyond the last stop a regular grid applies: position 12 with interval 5 gives 2 + 1 = 3
  // steps, so 15. Negative counts become 0.
  const double steps = std::trunc(position / interval) + 1.0;
  // The count is kept within 32 bits, as files expect.
  const double count = steps < 0 ? 0 : std::min(steps, 4294967295.0);
  return count * interval;
}

// The children are both input and output: their texts are measured, then their origins and
// rotations overwritten. All are checked before the first change, so eInvalidInput leaves them
// untouched and the result empty.
OdResult layoutTexts(const OdDgTextNodeRecord& node, const std::vector<OdDgTextRecord*>& children,
                     int justification, double wrapWidth, const OdDgTextEnvironment& env,
                     OdDgTextNodeLayoutResult& result)
{
  result = OdDgTextNodeLayoutResult();
  for (const OdDgTextRecord* c : children)
    if (!c || c->is3d() != node.is3d())
      return eInvalidInput;

  Builder b(node, wrapWidth);
  b.start(children);

  // Phase 1: the items of every line. `owner[i]` is the item index each
  // child went to (line, item), for phase 3.
  struct Place
  {
    std::size_t line = 0, item = 0;
    bool placed = false;
  };
  std::vector<Place> places(children.size());
  for (std::size_t ci = 0; ci < children.size(); ++ci)
  {
    const OdDgTextRecord& child = *children[ci];
    const CDGTextParams& cb = child.textPropertyBlock();
    Item item;
    // Texts after a fraction on the same line take over its alignment until a new line resets it.
    item.alignment = b.fractionAlignment;
    OdUInt32 itemChars = static_cast<OdUInt16>(child.getText().getLength());
    std::size_t last = ci;
    // Marks a numerator. The child after it is taken as the denominator without looking at its own
    // flag.
    if (cb.attributeExtBits1 == 1)
    {
      const int bar = cb.attributeExtBits5;
      b.fractionAlignment = cb.attributeExtBits3;
      item.numerator = measure(child, env, &item.scale);
      if (ci + 1 < children.size())
      {
        last = ci + 1;
        item.denominator = measure(*children[last], env);
        item.isFraction = true;
        item.alignment = b.fractionAlignment;
        // Texts already on the open line since the previous fraction get this fraction's alignment
        // too, so they line up with it.
        for (auto it = b.line.rbegin(); it != b.line.rend() && !it->isFraction; ++it)
          it->alignment = b.fractionAlignment;
        const Measures& n = item.numerator;
        const Measures& d = item.denominator;
        if (bar == 2)
        {
          // Side by side: the numerator is raised by the denominator's height and the denominator
          // starts where the numerator's box ends.
          item.m.height = item.m.heightWithDescent = d.height + n.height;
          item.m.width = n.width + d.width;
          item.m.advance = n.width + d.advance;
          item.numY = d.height;
          item.denX = n.width;
        }
        else
        {
          // Stacked, with a gap of a third of the denominator's height. Two parts 3 high give h =
          // 4 and a total of 7; with widths 6 and 4 the denominator moves in by 1.
          const double h = 4.0 * d.height / 3.0;
          item.m.height = item.m.heightWithDescent = h + n.height;
          item.m.width = std::max(n.width, d.width);
          item.m.advance = std::max(n.advance, d.advance);
          item.numX = (item.m.width - n.width) * 0.5;
          item.numY = h;
          item.denX = (item.m.width - d.width) * 0.5;
        }
        // A whole fraction counts as one character towards the line limit.
        itemChars = 1;
      }
      else
        item.m = item.numerator;
    }
    else
      item.m = measure(child, env, &item.scale);
    item.isText = true;
    result.maxTextHeight = std::max(result.maxTextHeight, item.m.height);
    // Must run before the place is recorded: it may close the open line, and only afterwards is
    // the item the last one on the line numbered `b.lines.size()`.
    b.place(item, child, item.m.advance, itemChars);
    // Both parts of a fraction point to the same item; phase 3 relies on this to tell them apart.
    for (std::size_t k = ci; k <= last; ++k)
    {
      places[k].line = b.lines.size();
      places[k].item = b.line.size() - 1;
      places[k].placed = true;
    }
    // Added after placing, because a new line sets the count back to 0.
    b.chars += itemChars;
    // For a fraction, the feeds and white space come from the denominator, the last child used,
    // which the next line then skips.
    b.after(*children[last], item.m.advance, item);
    ci = last;
  }
  if (!b.line.empty())
    b.endLine();

  // Phase 2: the measures of the lines and the block.
  const std::vector<Line>& lines = b.lines;
  result.lines = lines.size();
  if (lines.empty())
    return eOk;
  std::vector<double> widths(lines.size()), heights(lines.size());
  for (std::size_t l = 0; l < lines.size(); ++l)
  {
    double w = b.base;
    // The last item counts with its box, not its advance, so that space after the final character
    // does not widen the line.
    for (std::size_t i = 0; i < lines[l].size(); ++i)
      w += i + 1 < lines[l].size() ? lines[l][i].m.advance : lines[l][i].m.width;
    widths[l] = w;
    double h = 0.0;
    for (const Item& i : lines[l])
      h = std::max(h, i.m.height);
    heights[l] = h;
    result.width = std::max(result.width, w);
    result.height += h + (l + 1 < lines.size() ? gapBelow(node, lines[l], h) : 0.0);
  }
  if (node.is3d())
    result.lastLineDescent = getLineDescent(lines.back());

  // Phase 3: every child to its item.
  OdGeVector3d x, y;
  directions(node, x, y);
  const OdGeVector3d shift = blockShift(justification, result.width, result.height, heights.back(), x, y);
  std::vector<double> downs(lines.size(), 0.0), offsets(lines.size(), 0.0);
  for (std::size_t l = 0; l < lines.size(); ++l)
  {
    offsets[l] = lineOffset(justification, result.width, widths[l]);
    if (l > 0)
      downs[l] = downs[l - 1] + heights[l - 1] + gapBelow(node, lines[l - 1], heights[l - 1]);
  }
  for (std::size_t ci = 0; ci < children.size(); ++ci)
  {
    if (!places[ci].placed)
      continue;
    const Line& line = lines[places[ci].line];
    const std::size_t l = places[ci].line;
    // The advances of all items before it, fillers included, which is how indents and tabs move
    // the text.
    double along = offsets[l];
    for (std::size_t i = 0; i < places[ci].item; ++i)
      along += line[i].m.advance;
    const Item& item = line[places[ci].item];
    // The point lies at the bottom of the line, so smaller items stand on a common baseline unless
    // they are raised below.
    OdGePoint3d p = node.getOrigin() + x * (b.base + along) + y * (downs[l] + heights[l]) + shift;
    const OdDgTextRecord& child = *children[ci];
    if (item.isFraction)
    {
      // Each part uses its own alignment value here, not that of the item. Subtracting along y
      // raises the text, as y points down.
      const int own = child.textPropertyBlock().attributeExtBits3;
      const double lift = own == 0 ? heights[l] - item.m.height : own == 1 ? (heights[l] - item.m.height) * 0.5 : 0.0;
      // A numerator is known by sharing its item with the child after it.
      const bool numerator = child.textPropertyBlock().attributeExtBits1 == 1 && (ci + 1 < children.size()) &&
                             places[ci + 1].line == l && places[ci + 1].item == places[ci].item;
      if (numerator)
        p += x * item.numX - y * (lift + item.numY);
      else
        p += x * item.denX - y * (lift + item.denY);
    }
    else if (item.alignment == 0)
      p -= y * (heights[l] - item.m.height);
    else if (item.alignment != 2)
      p -= y * ((heights[l] - item.m.height) * 0.5);
    OdDgTextRecord& out = *children[ci];
    out.setOrigin(p);
    if (node.is3d())
      out.setOrientation(node.getOrientation());
    else
      out.setRotationAngle(node.getRotationAngle());
  }
  return eOk;
}

namespace
{
OdDgTextRecord markText(const OdDgTextNodeRecord& node, const OdDgTextEnvironment& env)
{
  // The node number drawn as a text of the node's font and size, placed by
  // the node's justification.
  OdDgTextRecord t(node.is3d());
  t.setFontEntryId(node.getFontEntryId());
  t.setLengthMultiplier(node.getStoredLengthMultiplier());
  t.setHeightMultiplier(node.getStoredHeightMultiplier());
  CDGTextParams b = node.textPropertyBlock();
  b.underline = b.overline = 0; // no underline or overline on the mark
  t.setTextPropertyBlock(b);
  if (node.is3d())
    t.setOrientation(node.getOrientation());
  else
    t.setRotationAngle(node.getRotationAngle());
  OdString number;
  // Formatted as unsigned to match %u.
  number.format(L"%u", unsigned(node.getNodeNumber()));
  t.setText(number);
  t.setOrigin(node.getOrigin());
  t.setJustification(node.getJustification());
  // The justification code names a point of the number's box: the box
  // moves so that the point lies on the node origin.
  setJustificationPoint(t, node.getOrigin(), env);
  // Changed only after the box was moved, while the text still carried the node's own code.
  t.setJustification(kLeftBottom);
  return t;
}

// Ends 0 and 1 form the stroke along the text, 2 and 3 the one across it, so a caller can draw
// each pair as a polyline of two points. The arms are half a character long.
void markCross(const OdDgTextNodeRecord& node, OdGePoint3d ends[4])
{
  OdGeVector3d x, y;
  directions(node, x, y);
  const OdGePoint3d o = node.getOrigin();
  const double w = std::fabs(node.getCharacterWidth()) / 2, h = std::fabs(node.getCharacterHeight()) / 2;
  ends[0] = o - x * w;
  ends[1] = o + x * w;
  ends[2] = o - y * h;
  ends[3] = o + y * h;
}

// A copy of a child as the drawing at an annotation scale shows it.
OdDgTextRecord scaledCopy(const OdDgTextRecord& child, const OdGePoint3d& about, double k)
{
  // The child itself stays unchanged. Position and size grow by the same factor: with k = 2, a
  // text 3 away from `about` is drawn 6 away and twice as large.
  OdDgTextRecord copy(child);
  if (k != 1.0)
  {
    copy.setOrigin(about + (child.getOrigin() - about) * k);
    copy.setLengthMultiplier(child.getLengthMultiplier() * k);
    copy.setHeightMultiplier(child.getHeightMultiplier() * k);
    copy.setTextWidth(child.getTextWidth() * k);
  }
  return copy;
}

// The factor from the node's stored scale to the requested one: 50 requested and 25 stored gives
// 2. It is 1 when no scale is requested, the node is not flagged or its own scale is practically
// zero.
double annotationFactor(const OdDgTextNodeRecord& node, const OdDgTextNodeDrawOptions& options)
{
  const double own = node.getAnnotationScale();
  if (options.annotationScale <= 1e-10 || !node.getAnnotationFlag() || std::fabs(own) <= 1e-10)
    return 1.0;
  return options.annotationScale / own;
}
} // namespace

bool odDgDrawTextNode(const OdDgTextNodeRecord& node, const std::vector<const OdDgTextRecord*>& children,
                      const OdDgTextEnvironment& env, OdGiGeometry& geometry, const OdDgTextNodeDrawOptions& options)
{
  // Turns false when drawing a child returns false. The result of the mark's number is not
  // counted.
  bool fonts = true;
  if (options.drawMark && !isZero(node.getCharacterHeight()) && !isZero(node.getCharacterWidth()))
  {
    OdGePoint3d ends[4];
    markCross(node, ends);
    geometry.polyline(2, ends);
    geometry.polyline(2, ends + 2);
    odDgDrawText(markText(node, env), env, geometry);
  }
  const double k = annotationFactor(node, options);
  for (const OdDgTextRecord* child : children)
  {
    if (!child || child->is3d() != node.is3d())
      continue;
    // The draw call stands before `&&` so that one failure does not stop the remaining children
    // from being drawn.
    fonts = odDgDrawText(scaledCopy(*child, node.getOrigin(), k), env, geometry) && fonts;
  }
  return fonts;
}

// The cross of the mark is included whenever the character size is not zero, whether or not the
// mark is drawn. Its number is not.
OdGeExtents3d odDgTextNodeExtents(const OdDgTextNodeRecord& node, const std::vector<const OdDgTextRecord*>& children,
                                  const OdDgTextEnvironment& env)
{
  OdGeExtents3d ext;
  if (!isZero(node.getCharacterHeight()) && !isZero(node.getCharacterWidth()))
  {
    OdGePoint3d ends[4];
    markCross(node, ends);
    for (const OdGePoint3d& p : ends)
      ext.addPoint(p);
  }
  for (const OdDgTextRecord* child : children)
    if (child && child->is3d() == node.is3d())
    {
      const OdGeExtents3d box = odDgTextExtents(*child, env);
      // A child without valid extents adds nothing; its points would spoil the box.
      if (box.isValidExtents())
      {
        ext.addPoint(box.minPoint());
        ext.addPoint(box.maxPoint());
      }
    }
  return ext;
}

namespace
{
// The node's frame: origin and unit axes x (along) and y (up), as the
// rows of its rotation.
void frame(const OdDgTextNodeRecord& node, OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z)
{
  if (node.is3d())
  {
    // The rows of the rotation matrix written out from the quaternion. Unlike the layout
    // directions, these axes ignore mirroring, so callers must handle mirrored texts themselves.
    const OdGeQuaternion q = node.getOrientation();
    const double w = q.w, a = q.x, b = q.y, c = q.z;
    x.set(w * w + a * a - b * b - c * c, 2 * (a * b - w * c), 2 * (w * b + a * c));
    y.set(2 * (a * b + w * c), w * w - a * a + b * b - c * c, 2 * (b * c - w * a));
    z.set(2 * (a * c - w * b), 2 * (b * c + w * a), w * w - a * a - b * b + c * c);
    x = unitOr(x, OdGeVector3d::kXAxis);
    y = unitOr(y, OdGeVector3d::kYAxis);
    z = unitOr(z, OdGeVector3d::kZAxis);
    return;
  }
  const double r = node.getRotationAngle();
  x.set(std::cos(r), std::sin(r), 0.0);
  y.set(-std::sin(r), std::cos(r), 0.0);
  z.set(0.0, 0.0, 1.0);
}
} // namespace

void odDgTextNodeBoxPoints(const OdDgTextNodeRecord& node, const std::vector<const OdDgTextRecord*>& children,
                           const OdDgTextEnvironment& env, OdGePoint3d corners[4])
{
  OdGeVector3d x, y, z;
  frame(node, x, y, z);
  const OdGePoint3d o = node.getOrigin();
  // The box starts inside out, and low above high marks that no point has been seen yet; the first
  // point then sets both ends.
  OdGeVector3d low(1e20, 1e20, 1e20), high(-1e20, -1e20, -1e20);
  for (const OdDgTextRecord* child : children)
  {
    if (!child || child->is3d() != node.is3d())
      continue;
    OdGePoint3d box[4];
    odDgTextBoxPoints(*child, env, box);
    for (const OdGePoint3d& p : box)
    {
      const OdGeVector3d rel = p - o;
      // Measured relative to the node origin and along its axes, so the box turns with the node.
      const OdGeVector3d local(rel.dotProduct(x), rel.dotProduct(y), rel.dotProduct(z));
      if (low.x > high.x)
      {
        low = high = local;
        continue;
      }
      low.set(std::min(low.x, local.x), std::min(low.y, local.y), std::min(low.z, local.z));
      high.set(std::max(high.x, local.x), std::max(high.y, local.y), std::max(high.z, local.z));
    }
  }
  // A 2D node has no depth: its corners stay in its plane.
  const double nearZ = node.is3d() ? low.z : 0.0;
  const double farZ = node.is3d() ? high.z : 0.0;
  // The corners run round the box from low x, low y, then high y, then across to high x. The low x
  // pair has the near depth, the high x pair the far one.
  const OdGeVector3d local[4] = {OdGeVector3d(low.x, low.y, nearZ), OdGeVector3d(low.x, high.y, nearZ),
                                 OdGeVector3d(high.x, high.y, farZ), OdGeVector3d(high.x, low.y, farZ)};
  for (int i = 0; i < 4; ++i)
    corners[i] = o + x * local[i].x + y * local[i].y + z * local[i].z;
}

void computeNodeSize(const OdDgTextNodeRecord& node, const std::vector<const OdDgTextRecord*>& children,
                     const OdDgTextEnvironment& env, double& width, double& height, double& maxTextHeight)
{
  // Cleared first, so an empty list, or a throw for a null or mismatched child, leaves zeros.
  width = height = maxTextHeight = 0.0;
  OdGeVector3d x, y, z;
  frame(node, x, y, z);
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  bool any = false;
  // Only texts of the node's dimension have a place in its box.
  for (const OdDgTextRecord* child : children)
    if (!child || child->is3d() != node.is3d())
      throw OdError(eNotThatKindOfClass);
  for (const OdDgTextRecord* child : children)
  {
    const OdDgTextMeasure m = measureText(*child, env);
    maxTextHeight = std::max(maxTextHeight, m.height);
    const OdGeVector3d rel = child->getOrigin() - node.getOrigin();
    const double px = rel.dotProduct(x), py = rel.dotProduct(y);
    const CDGTextParams& b = child->textPropertyBlock();
    // A mirrored text extends backwards from its origin: at 5 with a width of 3 it covers 2 to 5.
    const double xd = (b.backwards || child->getLengthMultiplier() < 0.0) ? -1.0 : 1.0;
    const double yd = (b.upsideDown || child->getHeightMultiplier() < 0.0) ? -1.0 : 1.0;
    for (double cx : {px, px + m.boxWidth * xd})
      for (double cy : {py, py + m.height * yd})
      {
        minX = std::min(minX, cx);
        maxX = std::max(maxX, cx);
        minY = std::min(minY, cy);
        maxY = std::max(maxY, cy);
      }
    any = true;
  }
  if (any)
  {
    width = maxX - minX;
    height = maxY - minY;
  }
}

// Finds the top left point from the children's origins, not their boxes, and steps from there to
// the node's justified point. Positions are taken from the world origin along the node's axes, and
// the depth is that of the last usable child.
OdGePoint3d getJustificationPoint(const OdDgTextNodeRecord& node,
                                  const std::vector<const OdDgTextRecord*>& children,
                                  const OdDgTextEnvironment& env)
{
  OdGeVector3d x, y, z;
  frame(node, x, y, z);
  double minX = 1e300, maxY = -1e300, lastZ = 0.0;
  bool any = false;
  for (const OdDgTextRecord* child : children)
  {
    if (!child || child->is3d() != node.is3d())
      continue;
    const OdGeVector3d v = child->getOrigin().asVector();
    minX = std::min(minX, v.dotProduct(x));
    maxY = std::max(maxY, v.dotProduct(y));
    lastZ = v.dotProduct(z);
    any = true;
  }
  if (!any)
    return node.getOrigin();
  OdGePoint3d p = OdGePoint3d::kOrigin + x * minX + y * maxY + z * lastZ;
  const int code = node.getJustification();
  if (code == kLeftTop)
    return p;
  // The size is needed only from here on, as the left top code has already returned.
  double W = 0.0, H = 0.0, tallest = 0.0;
  // Only matching children go in, because computeNodeSize throws on a null child or one of another
  // dimension.
  std::vector<const OdDgTextRecord*> texts;
  for (const OdDgTextRecord* child : children)
    if (child && child->is3d() == node.is3d())
      texts.push_back(child);
  computeNodeSize(node, texts, env, W, H, tallest);
  // In this frame y points up, so going down the block is negative: kCenterMiddle with W 10 and H
  // 4 steps 5 along and 2 down.
  double ax = 0.0, ay = 0.0;
  switch (code)
  {
  case kLeftMiddle: case kLeftMiddle2: ay = -H / 2; break;
  case kLeftBottom: case kLeftBottom2: ay = -H; break;
  case kCenterTop: ax = W / 2; break;
  case kCenterMiddle: ax = W / 2; ay = -H / 2; break;
  case kCenterBottom: ax = W / 2; ay = -H; break;
  case kRightTop2: case kRightTop: ax = W; break;
  case kRightMiddle2: case kRightMiddle: ax = W; ay = -H / 2; break;
  case kRightBottom2: case kRightBottom: ax = W; ay = -H; break;
  case kLeftDescender: ay = -0.3 * H; break;
  case kCenterDescender: ax = W / 2; ay = -0.3 * H; break;
  case kRightDescender: ax = W; ay = -0.3 * H; break;
  default: break;
  }
  return p + x * ax + y * ay;
}

// Moves the origins only and leaves the text sizes as they are. With factor 2, a child 3 from the
// centre ends up 6 from it.
void scaleChildPositions(const OdDgTextNodeRecord& node, const std::vector<OdDgTextRecord*>& children,
                         const OdGePoint3d& centre, double factor)
{
  for (OdDgTextRecord* child : children)
  {
    if (!child || child->is3d() != node.is3d())
      continue;
    child->setOrigin(centre + (child->getOrigin() - centre) * factor);
    child->setJustification(kLeftTop);
  }
}

// Returns 0, meaning no wrapping, when the flag is off or the stored length is not a finite
// positive number.
double odDgTextNodeWrapWidth(const OdDgTextNodeRecord& node)
{
  if (!node.textPropertyBlock().auxiliaryLengthFlag)
    return 0.0;
  const double wrap = node.textPropertyBlock().auxiliaryLength;
  return std::isfinite(wrap) && wrap > 0.0 ? wrap : 0.0;
}

OdResult relayout(const OdDgTextNodeRecord& node, const std::vector<OdDgTextRecord*>& children,
                  const OdDgTextEnvironment& env, OdDgTextNodeLayoutResult& result)
{
  return layoutTexts(node, children, node.getJustification(), odDgTextNodeWrapWidth(node), env, result);
}

// The counterpart of layoutTexts for columns: lengths run down the column and columns follow each
// other along x. Fractions are not built, so a child has an item of its own, and `wrapWidth`
// limits the column length.
OdResult layoutTextsVertical(const OdDgTextNodeRecord& node, const std::vector<OdDgTextRecord*>& children,
                             int justification, double wrapWidth, const OdDgTextEnvironment& env,
                             OdDgTextNodeLayoutResult& result)
{
  result = OdDgTextNodeLayoutResult();
  for (const OdDgTextRecord* c : children)
    if (!c || c->is3d() != node.is3d())
      return eInvalidInput;
  // Phase 1: the items of every column; each child is a plain run.
  Builder b(node, wrapWidth, true);
  b.start(children);
  struct Place
  {
    std::size_t column = 0, item = 0;
    bool placed = false;
  };
  std::vector<Place> places(children.size());
  for (std::size_t ci = 0; ci < children.size(); ++ci)
  {
    const OdDgTextRecord& child = *children[ci];
    const OdDgTextColumnMeasure m = measureVerticalText(child, env);
    Item item;
    item.alignment = b.fractionAlignment;
    item.m.width = item.m.advance = m.width;
    item.m.height = item.m.heightWithDescent = m.length;
    item.scale = m.descent;
    item.isText = true;
    result.maxTextHeight = std::max(result.maxTextHeight, m.width);
    const OdUInt32 itemChars = static_cast<OdUInt16>(child.getText().getLength());
    // The extent is the run's length down the column, which is what wrapping compares here.
    b.place(item, child, item.m.height, itemChars);
    places[ci].column = b.lines.size();
    places[ci].item = b.line.size() - 1;
    places[ci].placed = true;
    b.chars += itemChars;
    b.after(child, item.m.heightWithDescent, item);
  }
  if (!b.line.empty())
    b.endLine();
  const std::vector<Line>& columns = b.lines;
  result.lines = columns.size();
  if (columns.empty())
    return eOk;
  const double base = b.base;

  const double s = node.getLineSpacing();
  const bool type2 = node.textPropertyBlock().lineSpacingType == 2;
  std::vector<double> lengths(columns.size()), widths(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c)
  {
    // Fillers count in the length, and so does the base indent all columns share.
    double l = base, w = 0.0;
    for (const Item& r : columns[c])
    {
      l += r.m.height;
      w = std::max(w, r.m.width);
    }
    lengths[c] = l;
    widths[c] = w;
    result.height = std::max(result.height, l);
  }
  std::vector<double> across(columns.size(), 0.0);
  for (std::size_t c = 0; c < columns.size(); ++c)
  {
    // With type 2 the spacing is the distance between column starts, otherwise the gap between
    // columns. A column 4 wide with spacing 6 puts the next one at 6 or at 10.
    if (c > 0)
      across[c] = across[c - 1] + widths[c - 1] + (type2 ? s - widths[c - 1] : s);
    // Overwritten in each round, so the far edge of the last column remains.
    result.width = across[c] + widths[c];
  }
  OdGeVector3d x, y;
  directions(node, x, y);
  const double T = result.width, L = result.height;
  double sx = 0.0, sy = 0.0;
  // As in blockShift, negative values move the block back and up. The descender codes differ: here
  // they move up by 0.3 of the longest column.
  switch (justification)
  {
  case kLeftMiddle: case kLeftMiddle2: sy = -0.5 * L; break;
  case kLeftBottom: case kLeftBottom2: sy = -L; break;
  case kCenterTop: sx = -0.5 * T; break;
  case kCenterMiddle: sx = -0.5 * T; sy = -0.5 * L; break;
  case kCenterBottom: sx = -0.5 * T; sy = -L; break;
  case kRightTop2: case kRightTop: sx = -T; break;
  case kRightMiddle2: case kRightMiddle: sx = -T; sy = -0.5 * L; break;
  case kRightBottom2: case kRightBottom: sx = -T; sy = -L; break;
  case kLeftDescender: sy = -0.3 * L; break;
  case kCenterDescender: sx = -0.5 * T; sy = -0.3 * L; break;
  case kRightDescender: sx = -T; sy = -0.3 * L; break;
  default: break;
  }
  const OdGeVector3d shift = x * sx + y * sy;
  // Where each item of each column starts along it.
  std::vector<std::vector<double>> offsets(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c)
  {
    double offset = 0.0;
    // Moves shorter columns within the longest one: with L 10 and a length of 6 the shift is 2 for
    // middle codes and 4 for bottom and descender codes.
    switch (justification)
    {
    case kLeftMiddle: case kLeftMiddle2: case kCenterMiddle: case kRightMiddle2: case kRightMiddle:
      offset = (L - lengths[c]) * 0.5;
      break;
    case kLeftBottom: case kLeftBottom2: case kCenterBottom: case kRightBottom2: case kRightBottom:
    case kLeftDescender: case kCenterDescender: case kRightDescender:
      offset = L - lengths[c];
      break;
    default: break;
    }
    double along = base + offset;
    std::vector<double> at(columns[c].size());
    for (std::size_t i = 0; i < columns[c].size(); ++i)
    {
      at[i] = along;
      along += columns[c][i].m.heightWithDescent;
    }
    offsets[c] = at;
  }
  // Phase 3: every run centred across its column.
  for (std::size_t ci = 0; ci < children.size(); ++ci)
  {
    if (!places[ci].placed)
      continue;
    const std::size_t c = places[ci].column;
    const Item& r = columns[c][places[ci].item];
    OdDgTextRecord& out = *children[ci];
    // The origin lies where the run starts down the column, with no height added, unlike the
    // baseline used for lines.
    out.setOrigin(node.getOrigin() + x * (across[c] + (widths[c] - r.m.width) * 0.5) +
                  y * offsets[c][places[ci].item] + shift);
    if (node.is3d())
      out.setOrientation(node.getOrientation());
    else
      out.setRotationAngle(node.getRotationAngle());
  }
  return eOk;
}
