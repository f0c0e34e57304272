// The text blocks' construction, the measuring and placing of their parts,
// the angle block, and the small routines the text layouts share.
#include "dimensions/DgDimTextBlock.h"

#include <cmath>

#include "dimensions/DgDimTextMeasurer.h"
#include "dimensions/DgDimension.h"
#include "text/DgTextTableClasses.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
// The stacked fraction's offsets, in fraction heights, as the drawings
// place them.
constexpr double kThird = 0.3333333;
// With F the fraction height, an over-and-under fraction has its denominator from 0 to F, then a
// gap of a third of F, then its numerator from 4/3 F to 7/3 F. The whole stack is therefore 7/3 F
// high.
constexpr double kFourThirds = 1.3333333;
constexpr double kSevenThirds = 2.3333333;

OdGePoint3d pt(double x, double y) { return OdGePoint3d(x, y, 0.0); }

// The measured box's maximum x, else `fallback`.
double measuredWidth(OdDgDimTextMeasurer* measurer, const OdString& s, bool underline, bool excludeEndPoint,
                     double height, double fallback)
{
  OdGeExtents3d box;
  if (measurer && measurer->measure(s, underline, box, excludeEndPoint, height, 0.0))
    return box.maxPoint().x;
  // Reached without a measurer or when measuring fails, so callers pass a width counted in
  // characters and still get a box.
  return fallback;
}
} // namespace

OdDgDimValueSettings OdDgDimValueSettings::of(const OdDgDimension* dimension, bool allowLastDigitMarks)
{
  OdDgDimValueSettings out;
  if (!dimension)
    return out;
  // An option of another class fails the cast and leaves both symbol switches false.
  if (OdSmartPtr<OdDgDimOption> o = dimension->getOption(OdDgDimOption::kPrefixSuffix))
    if (const auto* ps = dynamic_cast<const OdDgDimOptionPrefixSuffix*>(o.get()))
    {
      out.hasPrefixChar = ps->getChar1() != 0;
      out.hasSuffixChar = ps->getChar2() != 0;
    }
  OdDgDimTextFormatData format;
  dimension->getDimTextFormat(format);
  out.lastDigitMarks = allowLastDigitMarks && format.getFlagBit(9);
  out.halfMarks = format.getFlagBit(10);
  return out;
}

OdDgDimTextBlock::OdDgDimTextBlock() = default;
OdDgDimTextBlock::~OdDgDimTextBlock() = default;

void OdDgDimTextBlock::formatValue(const OdDgDimension* dimension, const OdGiCommonDraw* drawContext,
                                   bool excludeEndPoint, bool allowLastDigitMarks, double value)
{
  OdDgDimTextMeasurer measurer;
  // Without a dimension or a draw context the measurer is passed on without being set up. The
  // width-to-height ratio becomes 1.0 for a text height of 0, which avoids a division by zero.
  if (dimension && drawContext)
    measurer.setUp(drawContext, dimension->database(), textStyle.get(), fontEntryId,
                   textHeight != 0.0 ? textWidth / textHeight : 1.0);
  formatValue(OdDgDimValueSettings::of(dimension, allowLastDigitMarks), &measurer, excludeEndPoint, value);
}

void OdDgDimTextBlock::measureUserText(OdDgDimTextMeasurer* measurer)
{
  const double w0 = measuredWidth(measurer, text, textStyleFlag, false, textHeight, text.getLength() * textWidth);
  textBox.addPoint(pt(0.0, 0.0));
  textBox.addPoint(pt(w0, textHeight));
}

// Settles the fraction scale first, then finds the widths of the four strings and hands them to
// placeParts. The order matters because both the measured height and the fallback width of the
// fraction digits depend on that scale.
void OdDgDimTextBlock::measureAndPlace(OdDgDimTextMeasurer* measurer, bool excludeEndPoint)
{
  const bool stacked = !numeratorText.isEmpty();
  // The side-by-side form other than the slanted one is drawn at 0.75 of
  // the height; its digits are measured at the height they are drawn at.
  if (stacked && fractionForm != 1 && fractionForm != 2)
    fractionScale = 0.75;
  // The end point can be left out just when this string is the whole value. With a fraction or
  // more text behind it the full advance is needed, since the next part starts at this box's right
  // edge.
  const double w0 = measuredWidth(measurer, text, textStyleFlag, excludeEndPoint && !stacked && afterFractionText.isEmpty(),
                                  textHeight, text.getLength() * textWidth);
  double wn = 0.0, wd = 0.0;
  if (stacked)
  {
    const double h = textHeight * fractionScale;
    // The fallback counts characters at the reduced size: 3 digits at a text width of 2 and a
    // scale of 0.75 give 4.5.
    wn = measuredWidth(measurer, numeratorText, false, false, h, numeratorText.getLength() * textWidth * fractionScale);
    wd = measuredWidth(measurer, denominatorText, false, false, h,
                       denominatorText.getLength() * textWidth * fractionScale);
  }
  double wa = afterFractionText.getLength() * textWidth;
  if (!afterFractionText.isEmpty())
    wa = measuredWidth(measurer, afterFractionText, textStyleFlag, false, textHeight, wa);
  placeParts(w0, wn, wd, wa);
}

// Lays the parts out from left to right, each starting at the maximum x of the box before it.
// Boxes grow by added points, so they must be empty on entry; an old extent would push all later
// parts to the right.
void OdDgDimTextBlock::placeParts(double w0, double wn, double wd, double wa)
{
  const double h = textHeight;
  const double w = textWidth;
  const bool after = !afterFractionText.isEmpty();
  if (numeratorText.isEmpty())
  {
    textBox.addPoint(pt(0.0, 0.0));
    textBox.addPoint(pt(w0, h));
    // The unused boxes get the origin as a single point, which makes them valid extents of no
    // size.
    numeratorBox.addPoint(pt(0.0, 0.0));
    denominatorBox.addPoint(pt(0.0, 0.0));
    afterFractionBox.addPoint(pt(0.0, 0.0));
    fractionBarStart = fractionBarEnd = OdGePoint3d();
    return;
  }
  auto addAfter = [&](double x, double y) {
    if (after)
    {
      afterFractionBox.addPoint(pt(x, y));
      afterFractionBox.addPoint(pt(x + wa, y + h));
    }
    else
      afterFractionBox.addPoint(pt(0.0, 0.0));
  };

  // Slanted form. With h = 4 and a scale of 0.5, F is 2 and q is 0.5: the text spans y 0.5 to 4.5,
  // the numerator 1.9 to 3.9 and the denominator 0 to 2.
  if (fractionForm == 2)
  {
    const double s = fractionScale;
    const double F = h * s;
    const double q = F / 4.0;
    textBox.addPoint(pt(0.0, q));
    textBox.addPoint(pt(w0, q + h));
    const double T = textBox.maxPoint().x;
    numeratorBox.addPoint(pt(T, 0.95 * F));
    numeratorBox.addPoint(pt(T + wn, 1.95 * F));
    const double N = numeratorBox.maxPoint().x;
    denominatorBox.addPoint(pt(N, 0.0));
    denominatorBox.addPoint(pt(N + wd, F));
    addAfter(denominatorBox.maxPoint().x, q);
    // The bar is centred on N, the border between numerator and denominator, and is one scaled
    // character wide. In the example above it rises from y 1 to y 3.
    fractionBarStart = pt(N - w * s / 2.0, F / 2.0);
    fractionBarEnd = pt(N - w * s / 2.0 + w * s, 1.5 * F);
    return;
  }
  if (fractionForm == 1)
  {
    const double F = h * fractionScale;
    // Shift that centres the numerator over the denominator: widths of 4 and 6 give a shift of 1.
    const double c = (wd - wn) / 2.0;
    if (fractionAlignment == 0)
    {
      textBox.addPoint(pt(0.0, 0.0));
      textBox.addPoint(pt(w0, h));
      const double T = textBox.maxPoint().x;
      denominatorBox.addPoint(pt(T, 0.0));
      denominatorBox.addPoint(pt(T + wd, F));
      numeratorBox.addPoint(pt(T + c, kFourThirds * F));
      numeratorBox.addPoint(pt(T + c + wn, kSevenThirds * F));
      addAfter(denominatorBox.maxPoint().x, 0.0);
    }
    else
    {
      // How far the stack is higher than the text. Alignment 2 uses all of it, which lines up the
      // tops; other non-zero codes use half, which centres them. With h = 3 and F = 3 the excess
      // is 4, so the text starts at y 4 or at y 2 beside a stack from 0 to 7.
      double e = kSevenThirds * F - h;
      if (fractionAlignment != 2)
        e /= 2.0;
      if (e <= 0.0)
      {
        textBox.addPoint(pt(0.0, 0.0));
        textBox.addPoint(pt(w0, h));
        const double T = textBox.maxPoint().x;
        // The stack is lower than the text here, so the fraction is raised instead and the text
        // stays on y 0. With h = 3, F = 1 and centring, e is about -0.33 and the stack runs from
        // 0.33 to 2.67.
        denominatorBox.addPoint(pt(T, std::fabs(e)));
        denominatorBox.addPoint(pt(T + wd, std::fabs(e) + F));
      }
      else
      {
        textBox.addPoint(pt(0.0, e));
        textBox.addPoint(pt(text.getLength() * w, e + h));
        const double T = textBox.maxPoint().x;
        denominatorBox.addPoint(pt(T, 0.0));
        denominatorBox.addPoint(pt(T + wd, F));
      }
      const double T = textBox.maxPoint().x;
      const double dy = denominatorBox.maxPoint().y;
      numeratorBox.addPoint(pt(T + c, kThird * F + dy));
      numeratorBox.addPoint(pt(T + c + wn, kFourThirds * F + dy));
      addAfter(denominatorBox.maxPoint().x, textBox.minPoint().y);
    }
    // Half of the gap of a third above the denominator, so the bar lies midway between the two
    // numbers and is as wide as the denominator.
    const double dy = denominatorBox.maxPoint().y + kThird * F / 2.0;
    fractionBarStart = pt(denominatorBox.minPoint().x, dy);
    fractionBarEnd = pt(denominatorBox.maxPoint().x, dy);
    return;
  }

  // Set here as well as in measureAndPlace because draw takes the digits' size from this field,
  // and placeParts can be called directly. With h = 4, F is 3: the text spans y 1 to 5, the
  // numerator 3 to 6 and the denominator 0 to 3.
  fractionScale = 0.75;
  const double s = 0.75;
  const double F = s * h;
  textBox.addPoint(pt(0.0, F - h / 2.0));
  textBox.addPoint(pt(w0, F + h / 2.0));
  const double T = textBox.maxPoint().x;
  numeratorBox.addPoint(pt(T, F));
  numeratorBox.addPoint(pt(T + wn, 2.0 * F));
  const double N = numeratorBox.maxPoint().x;
  denominatorBox.addPoint(pt(N, 0.0));
  denominatorBox.addPoint(pt(N + wd, F));
  addAfter(denominatorBox.maxPoint().x, F / 2.0);
  fractionBarStart = pt(N - w * s / 2.0, 0.0);
  fractionBarEnd = pt(N - w * s / 2.0 + w * s, numeratorBox.maxPoint().y);
}

// Merges the boxes of the parts that hold text. The string tests keep the placeholder points at
// the origin, and boxes that were not filled, out of the result.
OdGeExtents3d OdDgDimTextBlock::getExtents() const
{
  OdGeExtents3d out = textBox;
  if (!numeratorText.isEmpty())
  {
    out.addExt(numeratorBox);
    out.addExt(denominatorBox);
  }
  if (!afterFractionText.isEmpty())
    out.addExt(afterFractionBox);
  return out;
}

OdString OdDgDimTextBlock::getSingleLineText() const
{
  OdString out = text;
  // Both halves of the fraction must be present. "12", "3" and "4" give "12 3/4".
  if (!numeratorText.isEmpty() && !denominatorText.isEmpty())
    out += OdString(L" ") + numeratorText + L"/" + denominatorText;
  if (!afterFractionText.isEmpty())
    out += OdString(L" ") + afterFractionText;
  return out;
}

// ---------------------------------------------------------------------------

OdDgDimAngleTextBlock::OdDgDimAngleTextBlock() = default;
OdDgDimAngleTextBlock::~OdDgDimAngleTextBlock() = default;

void OdDgDimAngleTextBlock::formatValue(const OdDgDimension* dimension, const OdGiCommonDraw* drawContext,
                                        bool excludeEndPoint, double angle)
{
  OdDgDimTextMeasurer measurer;
  if (dimension && drawContext)
    measurer.setUp(drawContext, dimension->database(), textStyle.get(), fontEntryId,
                   textHeight != 0.0 ? textWidth / textHeight : 1.0);
  formatValue(&measurer, excludeEndPoint, angle);
}

namespace
{
int angleDecimals(OdUInt32 accuracy)
{
  // Apart from 0, the codes are 128 plus one bit, and the bit's position gives the decimals: 136
  // is 128 + 8, the fourth bit, hence 4.
  switch (accuracy)
  {
  case 129: return 1;
  case 130: return 2;
  case 132: return 3;
  case 136: return 4;
  case 144: return 5;
  case 160: return 6;
  default: return 0;
  }
}

OdString angleNumber(OdUInt32 accuracy, double v, bool trailingZeros)
{
  static const OdChar* const forms[] = {L"%0.0f", L"%0.1f", L"%0.2f", L"%0.3f", L"%0.4f", L"%0.5f", L"%0.6f"};
  OdString s;
  s.format(forms[angleDecimals(accuracy)], v);
  // The search for a point protects whole numbers: "100" stays as it is, while "12.500" becomes
  // "12.5" and "12.000" becomes "12.", whose point is removed below.
  if (!trailingZeros && s.find(L'.') >= 0)
  {
    int n = s.getLength();
    while (n > 0 && s[n - 1] == L'0')
      --n;
    s = s.left(n);
  }
  // Must come before the last character is read, since the index would be -1 for an empty string.
  if (s.isEmpty())
    s = L"0";
  if (s[s.getLength() - 1] == L'.')
    s = s.left(s.getLength() - 1);
  return s;
}

// Degrees and minutes as whole numbers; printed from the double, since an
// angle of many turns does not fit an int.
OdString whole(bool pad, double v)
{
  OdString s;
  // The padded form fills up to two characters, so 5 becomes "05" while 123 stays "123".
  s.format(pad ? L"%02.0f" : L"%0.0f", v);
  return s;
}
} // namespace

void OdDgDimAngleTextBlock::formatValue(OdDgDimTextMeasurer* measurer, bool excludeEndPoint, double angle)
{
  const int star = textTemplate.find(L'*');
  // Without a star the angle is ignored and the template is shown as it stands, its width counted
  // in characters instead of measured.
  if (star < 0)
  {
    text = textTemplate;
    textBox.addPoint(pt(0.0, 0.0));
    textBox.addPoint(pt(text.getLength() * textWidth, textHeight));
    return;
  }
  const OdString left = textTemplate.left(star);
  const OdString right = textTemplate.mid(star + 1);
  // Clears the string, so an angle format outside 0 to 4 leaves just the template's text around
  // the star.
  text.empty();
  const double degrees = angle * 180.0 / kPi;
  switch (angleFormat)
  {
  case 0:
  case 3:
  case 4:
  {
    // A grad is 0.9 degrees, so 90 degrees show as 100; format 4 prints the radians as they came
    // in.
    const double v = angleFormat == 0 ? degrees : (angleFormat == 3 ? degrees / 0.9 : angle);
    text = angleNumber(accuracy, v, trailingZeros);
    // Turns "0.5" into ".5". The test for a point keeps a plain "0" from becoming empty.
    if (!leadingZero && text.find(L'.') >= 0 && text[0] == L'0')
      text = text.mid(1);
    text += angleFormat == 0 ? L"%%d" : (angleFormat == 3 ? L"g" : L"r");
    break;
  }
  case 1:
  case 2:
  {
    double d = std::trunc(degrees);
    // Truncation goes toward zero, so a carry out of the minutes has to move the degrees away from
    // zero; the sign gives that direction.
    const double sign = degrees < 0.0 ? -1.0 : 1.0;
    double minutes = 0.0;
    double seconds = 0.0;
    if (angleFormat == 1)
    {
      // With whole minutes, 29.9999 degrees leave 59.994 minutes, which carry to 60. They become 0
      // and the degrees go to 30, so no text reads 60 minutes.
      minutes = carryIntegerPart(accuracy, std::fabs(degrees - d) * 60.0);
      if (minutes >= 60.0)
      {
        minutes -= 60.0;
        d += sign;
      }
    }
    else
    {
      const double t = std::fabs(degrees - d) * 60.0;
      minutes = std::trunc(t);
      seconds = (t - minutes) * 60.0;
      // Seconds that would print as 60 roll over. With whole seconds, 59.7 carries to 60, leaves
      // 0.3, which prints as "0", and adds a minute; that minute may in turn fill up a degree.
      if (carryIntegerPart(accuracy, seconds) > 59.0)
      {
        seconds = std::fabs(seconds - 60.0);
        minutes += 1.0;
        if (minutes >= 60.0)
        {
          minutes -= 60.0;
          d += sign;
        }
      }
    }
    text = whole(leadingZero, d) + L"%%d" + whole(leadingZero, minutes) + L"'";
    if (angleFormat == 2)
      text += angleNumber(accuracy, seconds, trailingZeros) + L"\"";
    break;
  }
  default: break;
  }
  text = left + text + right;

  // Adding the minimum x to the maximum repeats the left margin on the right: a box from 0.2 to
  // 9.8 gives a width of 10. The fallback counts "%%d" as one character by taking off 2.
  OdGeExtents3d box;
  double w = 0.0;
  if (measurer && measurer->measure(text, textStyleFlag, box, excludeEndPoint, textHeight, 0.0))
    w = box.maxPoint().x + box.minPoint().x;
  else
    w = (text.getLength() - (text.find(L"%%d") >= 0 ? 2 : 0)) * textWidth;
  textBox.addPoint(pt(0.0, 0.0));
  textBox.addPoint(pt(w, textHeight));
}

// ---------------------------------------------------------------------------

OdString getDimSymbolText(OdUInt32 code, bool blankAfter, bool blankForRadius)
{
  OdString s;
  switch (code)
  {
  case 1: s = L"%%c"; break;
  case 2: s = L"R"; break;
  case 3: s = L"\u25A1"; break;
  case 4: s = L"SR"; break;
  case 5: s = L"S%%c"; break;
  default: break;
  }
  // Applies to "R" and "SR"; "S%%c" holds no "R" and gets no blank. "SR" becomes "SR " or " SR"
  // depending on blankAfter.
  if (!s.isEmpty() && blankForRadius && s.find(L'R') >= 0)
    s = blankAfter ? s + L" " : OdString(L" ") + s;
  return s;
}

int countTextChars(const OdString& text)
{
  int n = text.getLength();
  // A code is three characters long and counts as one, so 2 come off for each: "%%c12" has length
  // 5 and counts 3. The search resumes behind both percent signs so that neither is matched twice.
  for (int at = text.find(L"%%"); at >= 0; at = text.find(L"%%", at + 2))
    n -= 2;
  return n;
}
