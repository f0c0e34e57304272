// The formatting of a dimension value into a text block's strings: the
// accuracy codes, carry and rounding, zero handling, separators, labels,
// the "*" template and the last-digit marks.
#include "dimensions/DgDimTextBlock.h"

#include <cmath>

namespace
{
// Turns one measured value into up to four strings of a text block: the main text, a stacked
// numerator and denominator, and what follows the fraction. formatValue converts the value to
// master and sub units, picks a layout from unitFormat and hands the number to formatSingleUnit or
// formatTwoUnits. Both build the whole part and the fraction part separately from the same
// accuracy code, so carryIntegerPart and the fraction digits have to agree on when a value rolls
// over to the next whole. Sign, prefix, suffix and template text are added only after that, and
// measuring comes last, on the finished strings.
constexpr double kTol = 1e-10;

OdString formatted(const OdChar* fmt, double value)
{
  OdString s;
  s.format(fmt, value);
  return s;
}

OdString formattedInt(const OdChar* fmt, int value)
{
  OdString s;
  s.format(fmt, value);
  return s;
}

OdString fractionText(const OdChar* fmt, int n, int d)
{
  OdString s;
  s.format(fmt, n, d);
  return s;
}

bool isScientific(OdUInt32 accuracy) { return accuracy >= 64 && accuracy <= 71; }

// A value in the scientific form of its code (1 to 8 digits after the
// point), with a decimal comma when asked.
OdString scientificText(double x, OdUInt32 accuracy, bool decimalComma)
{
  OdString s;
  s.format(L"%0.*E", static_cast<int>(accuracy % 8) + 1, x);
  if (decimalComma)
  {
    const int dot = s.find(L'.');
    if (dot >= 0)
      s = s.left(dot) + L"," + s.mid(dot + 1);
  }
  return s;
}

// The decimals of a decimal code, -1 for other codes.
int decimalsOf(OdUInt32 accuracy)
{
  switch (accuracy)
  {
  case 129: return 1;
  case 130: return 2;
  case 132: return 3;
  case 136: return 4;
  case 144: return 5;
  case 160: return 6;
  case 192: return 7;
  case 128: return 8;
  default: return -1;
  }
}

// The denominator of a fraction code, 0 for other codes.
int denominatorOf(OdUInt32 accuracy)
{
  // Each denominator is twice its code, and all are powers of two, which reduceFraction relies on.
  // The 0 for other codes also serves as a "no fraction" flag for callers.
  switch (accuracy)
  {
  case 1: return 2;
  case 2: return 4;
  case 4: return 8;
  case 8: return 16;
  case 16: return 32;
  case 32: return 64;
  default: return 0;
  }
}

const OdChar* decimalFormat(int decimals)
{
  static const OdChar* const forms[] = {L"%0.0f", L"%0.1f", L"%0.2f", L"%0.3f", L"%0.4f",
                                        L"%0.5f", L"%0.6f", L"%0.7f", L"%0.8f"};
  // The clamp keeps the index inside the table for a count below 0 or above 8.
  return forms[decimals < 0 ? 0 : (decimals > 8 ? 8 : decimals)];
}

// From 2^52 on a double has no fraction bits, so such a value is already whole and is returned as
// it is.
double truncated(double x) { return std::fabs(x) >= 4503599627370496.0 ? x : std::trunc(x); }

// A whole number of units that a conversion may have left a hair below
// itself (24 inches in feet is 1.9999999999999998) counts as that number.
double wholeUnits(double x) { return truncated(x + (x < 0.0 ? -1e-9 : 1e-9)); }

OdString stripTrailingZeros(OdString s)
{
  // Meant for the digits after the separator only: "500" becomes "5" and "000" becomes empty. A
  // whole number such as "100" would lose its value here.
  int n = s.getLength();
  while (n > 0 && s[n - 1] == L'0')
    --n;
  return s.left(n);
}

// The numerator of f (0 <= f < 1) in steps of 1/k, halves down; 0 when the
// fraction rounds up to a whole (the whole part has carried).
int fractionNumerator(double f, int k, bool carried)
{
  const double fk = f * k;
  // An infinite or undefined value has no fraction part to show.
  if (k == 0 || carried || !(fk >= 0.0 && fk <= k))
    return 0;
  const double whole = std::floor(fk);
  // Exactly half a step stays down: 0.3125 in eighths is 2.5 steps and gives 2. The carry rounds
  // its half up, so 4.9375 in eighths has already become 5; without the carried flag the 7.5 steps
  // would give 7 and the text would read 5 7/8.
  int n = static_cast<int>(whole) + (fk - whole > 0.5 ? 1 : 0);
  return n >= k ? 0 : n;
}

// The denominator shown for n/k: k, or the fraction reduced.
void reduceFraction(int& n, int& d, int k, bool keep)
{
  d = k;
  if (keep)
    return;
  // Halving is enough because the denominators are powers of two: 4/8 goes to 2/4, then 1/2. The
  // test n > 0 also ends the loop for a code without a fraction, where n and d are both 0 and
  // would stay even forever.
  while (n > 0 && n % 2 == 0 && d % 2 == 0)
  {
    n /= 2;
    d /= 2;
  }
}
} // namespace

double carryIntegerPart(OdUInt32 accuracy, double x)
{
  const double t = truncated(x);
  const double f = std::fabs(x - t);
  // A negative threshold marks a code without a carry, such as the scientific ones, which get the
  // plain truncated value back.
  double threshold = -1.0;
  if (accuracy == 0)
    threshold = 0.5;
  else if (const int k = denominatorOf(accuracy))
    threshold = 1.0 - 0.5 / k;
  else if (const int n = decimalsOf(accuracy); n > 0)
    threshold = 1.0 - 0.5 * std::pow(0.1, n);
  // The threshold is one whole less half a step of the last place shown. With two decimals it is
  // 0.995, so 2.996 carries to 3 and 2.99 stays 2; a negative value carries away from zero, -2.996
  // to -3.
  if (threshold < 0.0 || f < threshold)
    return t;
  return x >= 0.0 ? t + 1.0 : t - 1.0;
}

double roundToDecimals(int decimals, double x)
{
  const double c = std::pow(0.1, decimals);
  // The small addition lifts a half that binary storage left just below itself: 2.675 with two
  // decimals becomes 267.50000001 steps and rounds to 2.68. It pushes towards positive, so
  // formatValue passes the magnitude and puts the sign back afterwards.
  const double d = (x + kTol) / c;
  const double e = std::floor(d);
  return d - e >= 0.5 ? c * (e + 1.0) : c * e;
}

bool markLastDigit(bool halfMode, OdString& digits)
{
  const int n = digits.getLength();
  if (n == 0)
    return false;
  static const OdChar* const normal[] = {L"", L"!", L"@", L"#", L"$", L"%", L"\u00B0", L"&", L"*", L"("};
  const OdChar last = digits[n - 1];
  OdString mark;
  if (last >= L'0' && last <= L'9')
  {
    const int v = last - L'0';
    // In half mode 5 to 9 become "%" and lower digits vanish, so "27" gives "2%" and "23" gives
    // "2". Otherwise each digit has its own mark and only 0 vanishes. A string that got shorter
    // tells the caller that no mark was set.
    mark = halfMode ? (v >= 5 ? L"%" : L"") : normal[v];
  }
  digits = digits.left(n - 1) + mark;
  return true;
}

OdChar OdDgDimTextBlock::decimalSeparator(bool metricUnit) const
{
  return metricUnit && decimalComma ? L',' : L'.';
}

OdString OdDgDimTextBlock::groupThousands(const OdString& whole, bool metricUnit) const
{
  if (!metricUnit || (thousandsSeparator != 1 && thousandsSeparator != 2))
    return whole;
  // The grouping character is the opposite of the metric decimal separator, so the two can't be
  // confused in one number.
  const OdChar sep = thousandsSeparator == 1 ? L' ' : (decimalComma ? L'.' : L',');
  // The sign is set aside so that it isn't counted as a digit: "-123456" becomes "-123,456" and
  // not "-,123,456".
  const bool negative = whole.getLength() > 0 && whole[0] == L'-';
  const OdString digits = negative ? whole.mid(1) : whole;
  OdString out;
  const int n = digits.getLength();
  for (int i = 0; i < n; ++i)
  {
    if (i > 0 && (n - i) % 3 == 0)
      out += sep;
    out += digits[i];
  }
  return negative ? OdString(L"-") + out : out;
}

void OdDgDimTextBlock::formatSingleUnit(bool metricUnit, const OdString& label, bool subUnitsOnly,
                                        const OdString& masterLabel, bool lastDigitMarks, double value,
                                        bool halfMarks)
{
  // empty() clears the string. All four must start clear, since only some branches fill them and
  // formatValue later reads numeratorText to decide where the suffix goes.
  text.empty();
  afterFractionText.empty();
  numeratorText.empty();
  denominatorText.empty();
  // For a value shown in sub units only, this puts a zero master in front, for example 0' before
  // 6".
  const OdString lead = subUnitsOnly && showZeroMaster ? OdString(L"0") + masterLabel + L" " : OdString();
  const double x = value;

  if (accuracy == 0)
  {
    text = groupThousands(formatted(L"%.0f", x), metricUnit) + label;
    text = lead + text;
    return;
  }
  if (isScientific(accuracy))
  {
    const OdString s = scientificText(x, accuracy, decimalComma && metricUnit);
    text = lead + s + label;
    return;
  }

  double w = carryIntegerPart(accuracy, x);
  const double t = truncated(x);
  const int decimals = decimalsOf(accuracy);
  OdString digits;
  if (decimals > 0)
  {
    // Only the fraction is printed here, so the result starts with "0." or "1.", which is cut off
    // further down. The added tolerance makes an exact half print upwards: 0.125 with two decimals
    // gives 0.13.
    digits = formatted(decimalFormat(decimals), std::fabs(x - t) + kTol);
    // A fraction part just below the carry threshold can still print as
    // "1.0…": the whole part then takes the unit the digits gave away.
    if (digits.getLength() > 0 && digits[0] == L'1' && std::fabs(w - t) < 0.5)
      w = x >= 0.0 ? t + 1.0 : t - 1.0;
  }
  OdString whole;
  // A negative value without a leading zero keeps a bare "-" as its whole part, so that -0.25 can
  // read "-.25". The branches below must turn that into "-0" if no digits follow.
  if (std::fabs(w) > kTol)
    whole = formatted(L"%0.0f", w);
  else if (leadingZero)
    whole = x < 0.0 ? L"-0" : L"0";
  else if (x < 0.0)
    whole = L"-";

  if (decimals > 0)
  {
    text = groupThousands(whole, metricUnit);
    // Has to be taken before the separator is appended, while an empty text still means that
    // neither sign nor whole digits were written.
    const bool separatorAlone = text.isEmpty();
    text += decimalSeparator(metricUnit);
    digits = digits.getLength() <= 2 ? OdString() : digits.mid(2);
    bool dropSeparator = false;
    // Marking comes before the zeros are stripped, because the mark belongs to the last place of
    // the accuracy. 2.5 with two decimals has the digits "50"; the 0 goes without a mark and the
    // text is "2.5". Stripped first, the 5 itself would be marked and give "2%".
    if (lastDigitMarks && !digits.isEmpty())
    {
      const int before = digits.getLength();
      markLastDigit(halfMarks, digits);
      // A mark stands for the last digit itself: alone, or with no whole
      // digits before it, it needs no separator ("2%" is 2.5). A digit
      // taken off without a mark leaves the digits before it as they read.
      const bool marked = digits.getLength() == before;
      dropSeparator = marked && (before == 1 || separatorAlone);
    }
    if (!trailingZeros)
      digits = stripTrailingZeros(digits);
    // The last character of text is still the separator at this point, so cutting one character
    // removes just that.
    if (digits.isEmpty() || dropSeparator)
      text = text.left(text.getLength() - 1);
    text += digits;
    // A negative value that rounds to nothing keeps a digit behind its
    // sign, as with a leading zero.
    if (text == L"-")
      text = L"-0";
    else if (text.isEmpty())
      text = L"0";
    text = lead + text + label;
    return;
  }

  // Fractions, and codes of no form: the whole part only.
  text = whole;
  const int k = denominatorOf(accuracy);
  // A difference of more than half between the carried and the truncated whole means the carry
  // took place, and the fraction must then be 0.
  int n = fractionNumerator(std::fabs(x - t), k, std::fabs(w - t) > 0.5);
  int d = 0;
  reduceFraction(n, d, k, keepFractionDenominator);
  if (stackFractions)
  {
    if (n != 0)
    {
      numeratorText = formattedInt(L"%d", n);
      denominatorText = formattedInt(L"%d", d);
      // In a stacked fraction the label belongs behind the fraction, not behind the whole part.
      afterFractionText += label;
    }
    else
    {
      if (text == L"-")
        text = L"-0";
      else if (text.isEmpty())
        text = L"0";
      text += label;
    }
  }
  else
  {
    // A bare sign joins the fraction without a space: -0.25 in eighths gives "-1/4" without a
    // leading zero, but "-0 1/4" with one.
    if (text == L"-")
      text = n != 0 ? fractionText(L"-%d/%d", n, d) : OdString(L"-0");
    else if (text.isEmpty())
      text = n != 0 ? fractionText(L"%d/%d", n, d) : OdString(L"0");
    else if (n != 0)
      text += OdString(L" ") + fractionText(L"%d/%d", n, d);
    if (text.isEmpty())
      text = L"0";
    if (!label.isEmpty())
      text += (fractionLabelSpace && n != 0 ? OdString(L" ") : OdString()) + label;
  }
  text = lead + text;
}

void OdDgDimTextBlock::formatTwoUnits(bool metricUnit, const OdString& masterLabel, const OdString& subLabel,
                                      const OdString& separator, double masterWhole, double subRest)
{
  // With a zero master that isn't to be shown, the sub value stands alone and carries its own
  // sign.
  if (std::fabs(masterWhole) <= kTol && !showZeroMaster)
  {
    formatSingleUnit(false, subLabel, false, OdString(), false, subRest, false);
    return;
  }
  text.empty();
  afterFractionText.empty();
  numeratorText.empty();
  denominatorText.empty();
  // The sign is written here once, on the master part; the sub part below uses the magnitude. A
  // zero master therefore has to read "-0" when the rest is negative, or the sign would be lost.
  if (std::fabs(masterWhole) > kTol)
    text = groupThousands(formatted(L"%0.0f", masterWhole), metricUnit);
  else
    text = subRest < 0.0 ? L"-0" : L"0";
  text += masterLabel;
  text += separator;

  const double a = std::fabs(subRest);
  const double w = carryIntegerPart(accuracy, a);
  if (accuracy == 0)
  {
    text += std::fabs(w) <= kTol && showZeroSub ? OdString(L"0") : formatted(L"%0.0f", a);
    text += subLabel;
    return;
  }
  if (const int decimals = decimalsOf(accuracy); decimals > 0)
  {
    const double f = a - truncated(a);
    OdString z;
    if (std::fabs(w) > kTol)
      z = formatted(L"%0.0f", std::fabs(w));
    else if ((std::fabs(f) <= kTol && showZeroSub) || leadingZero)
      z = L"0";
    z += decimalSeparator(metricUnit);
    OdString digits = formatted(decimalFormat(decimals), f);
    digits = digits.getLength() <= 2 ? OdString() : digits.mid(2);
    if (!trailingZeros)
      digits = stripTrailingZeros(digits);
    if (digits.isEmpty())
      z = z.left(z.getLength() - 1);
    z += digits;
    if (!z.isEmpty())
      text += z + subLabel;
    return;
  }
  if (isScientific(accuracy))
  {
    const OdString z = scientificText(a, accuracy, decimalComma && metricUnit);
    text += z + subLabel;
    return;
  }

  OdString z;
  if (std::fabs(w) > kTol)
    z = formatted(L"%0.0f", std::fabs(w));
  else if ((a == 0.0 && showZeroSub) || leadingZero)
    z = L"0";
  const int k = denominatorOf(accuracy);
  const double ta = truncated(a);
  int n = fractionNumerator(a - ta, k, std::fabs(w - ta) > 0.5);
  int d = 0;
  reduceFraction(n, d, k, keepFractionDenominator);
  // With stacking, the sub label moves behind the fraction, while the whole sub units stay in
  // text. A quarter without a leading zero still gets a "0" in front when showZeroSub is set.
  if (stackFractions)
  {
    if (n != 0)
    {
      numeratorText = formattedInt(L"%d", n);
      denominatorText = formattedInt(L"%d", d);
      afterFractionText += subLabel;
      if (z.isEmpty() && showZeroSub)
        z = L"0";
      text += z;
    }
    else if (!z.isEmpty())
      text += z + subLabel;
    else if (showZeroSub)
      text += OdString(L"0") + subLabel;
    return;
  }
  if (z.isEmpty())
  {
    if (n != 0)
      z = fractionText(showZeroSub ? L"0 %d/%d" : L"%d/%d", n, d);
    else if (showZeroSub)
      z = L"0";
    else
      return;
  }
  else if (n != 0)
    z += OdString(L" ") + fractionText(L"%d/%d", n, d);
  text += z;
  if (!subLabel.isEmpty())
    text += (fractionLabelSpace && n != 0 ? OdString(L" ") : OdString()) + subLabel;
}

void OdDgDimTextBlock::formatValue(const OdDgDimValueSettings& settings, OdDgDimTextMeasurer* measurer,
                                   bool excludeEndPoint, double value)
{
  // Only the first "*" stands for the value; later ones stay in the text as they are.
  const int star = textTemplate.find(L'*');
  if (star < 0)
  {
    // A text of the user's own: a prefix or suffix symbol stands for the
    // last prefix and first suffix character, which the text replaces.
    OdString p = prefix;
    OdString s = suffix;
    if (settings.hasPrefixChar)
      p = p.getLength() <= 1 ? OdString() : p.left(p.getLength() - 1);
    if (settings.hasSuffixChar)
      s = s.getLength() <= 1 ? OdString() : s.mid(1);
    text = p + textTemplate + s;
    measureUserText(measurer);
    return;
  }
  const OdString left = prefix + textTemplate.left(star);
  const OdString right = textTemplate.mid(star + 1) + suffix;

  // A zero denominator makes the ratio 1, so the value passes through unconverted.
  const double masterRatio = masterUnit.denominator != 0.0 ? masterUnit.numerator / masterUnit.denominator : 1.0;
  const double subRatio = subUnit.denominator != 0.0 ? subUnit.numerator / subUnit.denominator : 1.0;
  const double m = value * masterRatio;
  const double s = value * subRatio;
  const double mWhole = wholeUnits(m);

  // The sub value is rounded to its accuracy before whole master units are taken from it, so that
  // a rest which rounds up to a full master unit moves into the master part. Codes without a
  // rounding step here keep the value as it is.
  double a = std::fabs(s);
  if (accuracy == 0)
    a = roundToDecimals(0, a);
  else if (const int decimals = decimalsOf(accuracy); decimals > 0)
    a = roundToDecimals(decimals, a);
  else if (const int k = denominatorOf(accuracy))
  {
    const double fk = a * k;
    const double fl = std::floor(fk);
    a = (fk - fl >= 0.5 ? fl + 1.0 : fl) / k;
  }
  if (s < 0.0)
    a = -a;
  const double aWhole = wholeUnits(a * masterRatio / subRatio);
  // With 12 sub units to the master and two decimals, 5.9999 is 71.9988, rounds to 72 and gives 6
  // whole against a truncated 5, so the rest is 0. For 5.5 both are 5 and the rest is 66 - 60 = 6.
  // The rest comes from the unrounded value and is rounded later, when it is printed.
  const double rest = aWhole == mWhole ? s - (mWhole / masterRatio) * subRatio : 0.0;

  const bool sameUnits = std::fabs(masterUnit.numerator - subUnit.numerator) <= kTol &&
                         std::fabs(masterUnit.denominator - subUnit.denominator) <= kTol;
  // Equal units leave nothing to split, and a scientific number can't be divided into whole and
  // rest, so both use the single-unit form.
  const bool oneUnit = sameUnits || isScientific(accuracy);
  const bool marks = settings.lastDigitMarks;
  const bool half = settings.halfMarks;
  const bool masterMetric = masterUnit.base == 2;
  const bool subMetric = subUnit.base == 2;

  bool written = true;
  switch (unitFormat)
  {
  case 0: formatSingleUnit(masterMetric, OdString(), false, OdString(), marks, m, half); break;
  case 2: formatSingleUnit(masterMetric, masterUnit.label, false, OdString(), marks, m, half); break;
  case 3:
  case 7:
    if (oneUnit)
      formatSingleUnit(masterMetric, masterUnit.label, false, OdString(), marks, m, half);
    else
      formatTwoUnits(masterMetric, masterUnit.label, subUnit.label, unitFormat == 3 ? L" " : L"-", aWhole, rest);
    break;
  case 5:
    if (oneUnit)
      formatSingleUnit(masterMetric, OdString(), false, OdString(), marks, m, half);
    else
      formatTwoUnits(masterMetric, OdString(), OdString(), L"-", aWhole, rest);
    break;
  case 9: formatSingleUnit(subMetric, OdString(), true, OdString(), marks, s, half); break;
  case 11: formatSingleUnit(subMetric, subUnit.label, true, masterUnit.label, marks, s, half); break;
  default:
    // An unknown format writes no number, and the flag keeps a lone sign from appearing. The text
    // around the "*" is still added below.
    text.empty();
    numeratorText.empty();
    denominatorText.empty();
    afterFractionText.empty();
    written = false;
    break;
  }

  if (written && showSign)
  {
    // The value decides, not the printed text, so a small positive value shown as 0 still gets
    // "+". Negative values already have their sign.
    if (std::fabs(value) > kTol)
    {
      if (value > 0.0)
        text = OdString(L"+") + text;
    }
    else
    {
      // A zero may have come out as "-0"; that sign is removed first so that the one chosen by
      // zeroSign isn't doubled.
      if (text.getLength() > 0 && text[0] == L'-')
        text = text.mid(1);
      text = OdString(zeroSign < 1 ? L"-" : L"+") + text;
    }
  }
  // Added after the sign, so that the sign stands directly before the number and not before the
  // prefix.
  text = left + text;
  // With a stacked fraction the closing text must follow the fraction and its label, which
  // afterFractionText already holds.
  if (numeratorText.isEmpty())
    text += right;
  else
    afterFractionText += right;
  measureAndPlace(measurer, excludeEndPoint);
}
