// A cell's text taken back from its text node once the node was edited:
// the node's own style and overrides become the document and paragraph
// styles, each text a run, the white space the tabs and paragraph breaks,
// and lengths go back from element units into document units.
#include "texttables/DgTableCellContent.h"
#include "texttables/DgTableCellText.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgTextRecord.h"
#include "elements/DgUnitDefinition.h"
#include "text/DgTextElements.h"
#include "text/DgTextEnvironmentCache.h"
#include "text/DgTextStyle.h"
#include "text/DgTextStyleOverrideFlags.h"

namespace
{
typedef OdDgTableCellContentTextStyleAndOverrides Style;
typedef OdDgTableCellContentRun Run;

constexpr double kTol = 1e-10;
constexpr double kFractionScale = 0.7;

// The tolerance is absolute: 2.0 and 2.00000000001 count as equal, so small rounding errors from
// the scaling below do not turn into overrides.
bool differs(double a, double b)
{
  return std::fabs(a - b) > kTol;
}

// The master unit of a model as one number.
bool masterUnitValue(const OdDgElementId& modelId, double& value, OdDgModel** model)
{
  // Returns false, with value and model untouched, for a null or erased id, an object that is no
  // model, or a denominator too close to zero to divide by.
  if (modelId.isNull() || modelId.isErased())
    return false;
  OdDgElementPtr e = modelId.openObject();
  OdDgModel* m = dynamic_cast<OdDgModel*>(e.get());
  if (!m)
    return false;
  const UnitDefinition unit = m->getMasterUnit();
  if (std::fabs(unit.denominator) <= kTol)
    return false;
  value = unit.numerator / unit.denominator;
  // The pointer handed out is raw, and e drops its reference when this function returns, so the
  // caller has to hold the model open itself, as modelRatio does with keep.
  if (model)
    *model = m;
  return true;
}

// How much larger the element's model measures than the database's first
// model: its lengths compare with the style's only after this factor.
double modelRatio(const OdDgElement& element, OdDgDatabase& db)
{
  // Wherever a unit cannot be had, the answer is 1.0, which leaves the style unscaled: no model
  // table, no models, or a master unit that masterUnitValue refuses.
  OdDgModelTablePtr models = db.getModelTable();
  if (models.isNull() || models->members().empty())
    return 1.0;
  double own = 0.0, first = 0.0;
  OdDgModel* model = nullptr;
  // Keeps the element's model open to the end of the function, because model is used further down,
  // after masterUnitValue has released its own reference.
  OdDgElementPtr keep;
  const OdDgElementId modelId = element.getRootModelId();
  if (!modelId.isNull() && !modelId.isErased())
    keep = modelId.openObject();
  if (!masterUnitValue(modelId, own, &model) || !masterUnitValue(models->members().front(), first, nullptr) ||
      std::fabs(first) <= kTol)
    return 1.0;
  // A master unit of 1000/1 here against 1/1 in the first model gives 1000, before the conversion
  // factor below is applied.
  double r = own / first;
  if (model->getWorkingUnitKind() == 0)
    r *= model->getUnitConversionFactor(3, 0);
  return r;
}

// The values an element is compared with: its text style's (the table's
// default style for an id the table does not hold), at the element's
// model ratio. The database's style stays as it is.
bool styleForComparison(const OdDgElement& element, OdUInt32 styleId, OdDgTextStyleData& data)
{
  // db is dereferenced further down, so the element has to be in a database; captureFromTextNode
  // and captureFromText return early when it is not.
  OdDgDatabase* db = element.database();
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db);
  CDGTextStyle style;
  if (!odDgTableCellTextStyle(db, tables.get(), styleId, style, data))
    return false;
  const double r = modelRatio(element, *db);
  // A ratio of 1 skips the scaling, so the values stay exactly as the style holds them.
  if (differs(r, 1.0))
  {
    CDGTextStyle scaled;
    scaled.setData(data);
    scaled.applyUnitScale(r);
    data = scaled.data();
  }
  return true;
}

bool hasDirection(const OdDgTextStyleData& d, OdUInt16 bit)
{
  return (d.textDirection & bit) != 0;
}

// The node's line spacing; a text has none of its own to capture.
double lineSpacingOf(const OdDgTextNode3d& node)
{
  return node.getLineSpacing();
}
// Lets captureStyle compile for texts too. Its call stands under level.node, which captureFromText
// passes as false.
double lineSpacingOf(const OdDgText3d&)
{
  return 0.0;
}

// Which capture runs: a node at document or paragraph level, or a text.
struct Level
{
  // node is false for a text. document makes captureStyle take the vertical flag, and paragraph
  // the justification, even where they equal the style's.
  bool node;
  bool document;
  bool paragraph;
};

// The style of the element's own text style id, then each property.
template <class Element>
void captureStyle(Style& s, const Element& e, const Level& level, double u, double an, bool fraction)
{
  // u and an are used as divisors and must not be zero; initFromTextNode replaces values near zero
  // by 1 before it gets here. A property that is not captured has its override flag cleared, so a
  // second capture into the same style drops old flags. The line spacing value is the exception:
  // for a text it is not touched.
  const OdUInt32 styleId = static_cast<OdUInt32>(e.getTextStyleEntryId());
  OdDgTextStyleData d;
  // Without a usable style the comparison runs against default data; the assignment also discards
  // whatever the failed call left in d.
  if (!styleForComparison(e, styleId, d))
    d = OdDgTextStyleData();
  const double a = 1.0 / u;
  // Tells whether the element marks a property as overridden. Many captures below need both this
  // mark and a value that really differs from the style's.
  const auto bit = [&](unsigned flag) { return e.getOverrideFlag(flag); };
  // Each property: captured with its value, else its flag cleared and its
  // value left as it was.
  const auto boolProp = [&](Style::Property p, bool capture, bool value) {
    if (capture)
      s.setBool(p, value);
    else
      s.setOverridden(p, false);
  };
  const auto uintProp = [&](Style::Property p, bool capture, OdUInt32 value) {
    if (capture)
      s.setUInt(p, value);
    else
      s.setOverridden(p, false);
  };
  const auto doubleProp = [&](Style::Property p, bool capture, double value) {
    if (capture)
      s.setDouble(p, value);
    else
      s.setOverridden(p, false);
  };

  const bool vertical = e.getVerticalFlag(), backwards = e.getBackwardsFlag(), upsideDown = e.getUpsideDownFlag();
  const bool styleVertical = hasDirection(d, OdDgTextStyleData::kVertical);
  const bool styleBackwards = hasDirection(d, OdDgTextStyleData::kBackwards);
  const bool styleUpsideDown = hasDirection(d, OdDgTextStyleData::kUpsideDown);
  // At document level this is captured even when it equals the style's, since writeTextBlock
  // writes isVertical unconditionally.
  boolProp(Style::kIsVertical, level.document || (bit(12) && vertical != styleVertical), vertical);
  // At document level an active flag is enough. An inactive one is captured only when bit 41 is
  // set and the style has it on, so ordinary text adds no entry to the document's delta.
  boolProp(Style::kIsBackwards, (level.document && backwards) || (bit(41) && backwards != styleBackwards),
           backwards);
  boolProp(Style::kIsUpsideDown, (level.document && upsideDown) || (bit(42) && upsideDown != styleUpsideDown),
           upsideDown);
  const OdUInt32 justification = e.getJustification();
  // Captured at paragraph level regardless of the style, as writeTextBlock always writes the
  // paragraph style's justification.
  uintProp(Style::kJustification, level.paragraph || (bit(9) && justification != d.justification), justification);
  const bool full = e.getFullJustificationFlag();
  // No override mark is asked for here; a difference from the style is enough.
  boolProp(Style::kIsFullJustification, full != d.hasFlag(OdDgTextStyleData::kFullJustification), full);

  // Sizes: the height divided back; a stacked fraction's part was drawn
  // at 0.7 of the run's height. The width factor compares proportions.
  const double rawHeight = std::fabs(e.getCharacterHeight()) * a / an;
  const double width = std::fabs(e.getCharacterWidth()) * a / an;
  // A fraction part measured at 1.4 gives 1.4 / 0.7 = 2, the height of the whole run.
  const double height = fraction ? rawHeight / kFractionScale : rawHeight;
  doubleProp(Style::kTextHeight, bit(3) && differs(height, std::fabs(d.height)), height);
  const double styleHeight = std::fabs(d.height);
  // Both heights are divisors, one in factor and one in the style's own proportion. When either is
  // near zero the width factor is not captured, and the && in the call below keeps the second
  // division from being evaluated.
  const bool proportions = rawHeight > kTol && styleHeight > kTol;
  // Uses rawHeight and not height, because width has not been divided by 0.7 either. Width 1.5
  // over raw height 1 gives 1.5; a style 2 wide and 2 high has 1, so 1.5 is captured.
  const double factor = proportions ? width / rawHeight : 0.0;
  doubleProp(Style::kWidthFactor, proportions && differs(factor, std::fabs(d.width) / styleHeight), factor);

  const OdUInt32 spacingType = e.getLineSpacingType();
  uintProp(Style::kLineSpacingType, bit(40) && spacingType != d.lineSpacingType(), spacingType);
  if (level.node)
  {
    const double spacing = lineSpacingOf(e);
    // Type 3 spacing is compared as it stands; for other types it is a length and goes back into
    // document units.
    const double v = spacingType == 3 ? spacing : spacing * a;
    doubleProp(Style::kLineSpacingValue, bit(5) && differs(v, d.lineSpacing), v);
  }

  double charValue = 0.0;
  OdDgTextProperties::SpacingType charType = OdDgTextProperties::kSpacingNone;
  e.getCharacterSpacing(charValue, charType);
  OdUInt32 t = static_cast<OdUInt32>(charType);
  // Type 3 is factor spacing, as styleType below shows. A factor has no unit, so it is not
  // divided.
  if (t != 3)
    charValue *= a;
  // The style side below yields 1, 2 or 3, so 0 is folded into 1. Otherwise type 0 would differ
  // from every style and be captured each time. characterSpacingTypeToString writes both as
  // absolute.
  if (t == 0)
    t = 1;
  const OdUInt32 styleType = d.hasFlag(OdDgTextStyleData::kFactorSpacing)       ? 3
                             : d.hasFlag(OdDgTextStyleData::kFixedWidthSpacing) ? 2
                                                                                 : 1;
  uintProp(Style::kCharacterSpacingType, t != styleType, t);
  doubleProp(Style::kCharacterSpacingValue, differs(charValue, d.characterSpacing), charValue);

  // An element that marks bold as overridden and switches it off under a bold style is captured
  // with the value false; the override then says "not bold".
  const auto flagProp = [&](Style::Property p, unsigned flag, bool value, OdUInt32 styleBit) {
    boolProp(p, bit(flag) && value != d.hasFlag(styleBit), value);
  };
  flagProp(Style::kIsSuperScript, 17, e.getSuperscriptFlag(), OdDgTextStyleData::kSuperscript);
  flagProp(Style::kIsSubScript, 18, e.getSubscriptFlag(), OdDgTextStyleData::kSubscript);
  flagProp(Style::kHasColor, 38, e.getColorFlag(), OdDgTextStyleData::kColor);
  const OdUInt32 color = e.getColorIndex();
  const bool colorCaptured = bit(36) && color != d.textColor;
  uintProp(Style::kColor, colorCaptured, color);
  // A text's own colour is a colour it has.
  if (colorCaptured && !level.node)
    s.setBool(Style::kHasColor, true);
  uintProp(Style::kFont, bit(0) && e.getFontEntryId() != d.fontEntryId, e.getFontEntryId());
  uintProp(Style::kBigFont, bit(1) && e.getBigFontEntryId() != d.bigFontEntryId, e.getBigFontEntryId());
  flagProp(Style::kIsItalic, 15, e.getItalicsFlag(), OdDgTextStyleData::kItalics);
  flagProp(Style::kIsBold, 16, e.getBoldFlag(), OdDgTextStyleData::kBold);
  doubleProp(Style::kCustomSlantAngle, bit(4) && differs(e.getSlantAngle(), d.slant), e.getSlantAngle());

  // The underline, then the overline: switch, offset, line symbology.
  const auto line = [&](bool under) {
    flagProp(under ? Style::kIsUnderlined : Style::kIsOverlined, under ? 13 : 14,
             under ? e.getUnderlineFlag() : e.getOverlineFlag(),
             under ? OdDgTextStyleData::kUnderline : OdDgTextStyleData::kOverline);
    // The offset is a length and is divided back; colour, line style and weight are compared as
    // they are.
    const double offset = (under ? e.getUnderlineOffset() : e.getOverlineOffset()) * a;
    doubleProp(under ? Style::kUnderlineOffset : Style::kOverlineOffset,
               bit(under ? 7 : 8) && differs(offset, under ? d.underlineOffset : d.overlineOffset), offset);
    const OdUInt32 color = under ? e.getUnderlineColor() : e.getOverlineColor();
    const OdUInt32 style = under ? e.getUnderlineLineStyle() : e.getOverlineLineStyle();
    const OdUInt32 weight = under ? e.getUnderlineWeight() : e.getOverlineWeight();
    uintProp(under ? Style::kUnderlineColor : Style::kOverlineColor,
             bit(under ? 28 : 31) && color != (under ? d.underlineColor : d.overlineColor), color);
    uintProp(under ? Style::kUnderlineLineStyle : Style::kOverlineLineStyle,
             bit(under ? 35 : 34) && style != (under ? d.underlineLineStyle : d.overlineLineStyle), style);
    uintProp(under ? Style::kUnderlineWeight : Style::kOverlineWeight,
             bit(under ? 27 : 30) && weight != (under ? d.underlineWeight : d.overlineWeight), weight);
  };
  line(true);
  line(false);

  flagProp(Style::kShowBackground, 20, e.getBackgroundFlag(), OdDgTextStyleData::kBackground);
  uintProp(Style::kBackgroundBorderColor, bit(23) && e.getBackgroundBorderColor() != d.backgroundColor,
           e.getBackgroundBorderColor());
  uintProp(Style::kBackgroundBorderLineStyle, bit(21) && e.getBackgroundBorderLineStyle() != d.backgroundLineStyle,
           e.getBackgroundBorderLineStyle());
  uintProp(Style::kBackgroundBorderWeight, bit(22) && e.getBackgroundBorderWeight() != d.backgroundWeight,
           e.getBackgroundBorderWeight());
  uintProp(Style::kBackgroundFillColor, bit(24) && e.getBackgroundFillColor() != d.backgroundFillColor,
           e.getBackgroundFillColor());
  const OdGeVector2d pad = e.getBackgroundBorderPadding();
  const OdGePoint2d padding(pad.x * a, pad.y * a);
  // The padding has its own setter and storage, so it cannot go through doubleProp. A difference
  // in one coordinate captures both.
  if (bit(25) && !padding.isEqualTo(OdGePoint2d(d.backgroundBorderX, d.backgroundBorderY)))
    s.setBackgroundBorderPadding(padding);
  else
    s.setOverridden(Style::kBackgroundBorderPadding, false);
}

// A count of zero or less gives an empty text.
OdString spaces(int n)
{
  OdString s;
  for (int i = 0; i < n; ++i)
    s += L' ';
  return s;
}

// The value 1 marks the numerator; captureRunContent takes other non-zero values as the
// denominator.
bool isFractionPart(const OdDgText3d& text)
{
  return text.getAttributeExtBits1() != 0;
}
} // namespace

// Fills the style from a node and leaves the run content alone. wordWrapDistance may be null;
// otherwise it receives the auxiliary length divided by both scales, so 120 with scales 10 and 2
// gives 6. Neither scale may be zero. A null node, or one outside a database, changes nothing.
void OdDgTableCellContentTextStyleAndOverrides::captureFromTextNode(const OdDgTextNode3d* node,
                                                                    double* wordWrapDistance, bool documentLevel,
                                                                    bool paragraphLevel, double unitScale,
                                                                    double annotationScale)
{
  if (!node || !node->database())
    return;
  if (wordWrapDistance)
    *wordWrapDistance = node->getAuxiliaryLength() / unitScale / annotationScale;
  m_textStyleId = static_cast<OdUInt32>(node->getTextStyleEntryId());
  captureStyle(*this, *node, Level{true, documentLevel, paragraphLevel}, unitScale, annotationScale, false);
}

// Takes the overrides first, then the content. Passing isFractionPart on lets captureStyle bring
// the height of a fraction part back to that of the full run.
void OdDgTableCellContentTextStyleAndOverrides::captureFromText(const OdDgText3d* text, double unitScale,
                                                                double annotationScale)
{
  if (!text || !text->database())
    return;
  m_textStyleId = static_cast<OdUInt32>(text->getTextStyleEntryId());
  captureStyle(*this, *text, Level{false, false, false}, unitScale, annotationScale, isFractionPart(*text));
  captureRunContent(text);
}

void OdDgTableCellContentTextStyleAndOverrides::captureRunContent(const OdDgText3d* text)
{
  if (!text)
    return;
  // Starts from a copy of the present content, so tab counts already set survive, as do fields
  // that belong to another kind of run.
  Run run = m_run;
  if (isFractionPart(*text))
  {
    run.m_kind = Run::kRunStackedFraction;
    run.m_fractionType = text->getAttributeExtBits5();
    run.m_fractionAlignment = text->getAttributeExtBits3();
    // One text holds one half of a fraction, so the other half is emptied here; initFromTextNode
    // adds the denominator from the following child.
    const bool numerator = text->getAttributeExtBits1() == 1;
    run.m_numerator = numerator ? text->getText() : OdString();
    run.m_denominator = numerator ? OdString() : text->getText();
  }
  else if (text->getEnterDataFieldCount() > 0)
  {
    // The first data field stands for the whole text, which is padded to its length: a centred
    // "ab" in a field of 5 lacks 3, so 1 space goes in front and 2 behind. A longer text is not
    // cut.
    const OdDgTextEditField field = text->getEnterDataField(0);
    const int length = field.length;
    run.m_kind = Run::kRunEnterDataField;
    run.m_enterDataFieldJustification = field.justification;
    OdString value = text->getText();
    const int missing = length - value.getLength();
    if (missing > 0)
    {
      // Left: the spaces follow; right: they lead; centred: end and front
      // by turns, the end first.
      if (field.justification == 0)
        value += spaces(missing);
      else if (field.justification == 2)
        value = spaces(missing) + value;
      else if (field.justification == 1)
        value = spaces(missing / 2) + value + spaces(missing - missing / 2);
    }
    run.m_enterDataFieldText = value;
  }
  else
  {
    run.m_kind = Run::kRunText;
    run.m_text = text->getText();
  }
  m_run = run;
}

// Zero indents without tab stops change nothing, so values read earlier stay in force.
// initFromTextNode builds on this: it reads the node first and then each text into the same
// paragraph.
void OdDgTableCellContentParser::readIndentations(const OdDgElement* element, OdDgTableCellContentParagraph& paragraph)
{
  double first = 0.0, hanging = 0.0;
  std::vector<double> tabs;
  if (const OdDgTextNodeElement* node = dynamic_cast<const OdDgTextNodeElement*>(element))
  {
    first = node->getIndentFirst();
    hanging = node->getIndentSecond();
    tabs = node->getTabStops();
  }
  else if (const OdDgTextElement* text = dynamic_cast<const OdDgTextElement*>(element))
  {
    // A text holds indentation data only when it was given or read some.
    if (!text->hasIndentation())
      return;
    first = text->getIndentFirst();
    hanging = text->getIndentSecond();
    tabs = text->getTabStops();
  }
  else
    return;
  if (!differs(first, 0.0) && !differs(hanging, 0.0) && tabs.empty())
    return;
  paragraph.m_indentations.m_firstLineIndent = first;
  paragraph.m_indentations.m_hangingIndent = hanging;
  // The stops are replaced, not added to, since the same paragraph is read into repeatedly.
  paragraph.m_indentations.m_tabStops.clear();
  for (double t : tabs)
    paragraph.m_indentations.m_tabStops.push_back(t);
}

void OdDgTableCellContentParser::initFromTextNode(const OdDgTextNode3d* node, double unitScale,
                                                  double annotationScale)
{
  if (!node)
    return;
  // A unit scale of 0 would make every length infinite: taken as 1.
  const double u = std::fabs(unitScale) > kTol ? unitScale : 1.0;
  m_majorVersion = 1;
  m_minorVersion = 0;
  // Stored as given, even when it is 0, which writeTextBlock leaves out; s, with its fallback of
  // 1, serves as the divisor.
  m_annotationScale = annotationScale;
  const double s = std::fabs(annotationScale) > kTol ? annotationScale : 1.0;
  // The same node is captured twice, once with the document's forced properties and once with the
  // paragraph's. Both calls store the same word wrap distance.
  m_documentStyle.captureFromTextNode(node, &m_wordWrapDistance, true, false, u, s);
  m_paragraphStyle.captureFromTextNode(node, &m_wordWrapDistance, false, true, u, s);

  OdDgTableCellContentParagraph current;
  readIndentations(node, current);
  // Counts tabs met before there is a run to attach them to; the next run takes them as
  // m_tabsBefore.
  OdUInt32 pending = 0;
  // Appends the paragraph being built and starts the next with its
  // indentations.
  const auto closeParagraph = [&]() {
    m_paragraphs.push_back(current);
    current.m_runs.clear();
  };
  // A run without text in the paragraph style, for a break with nothing in front of it. It reads
  // pending but does not reset it; that is left to the caller.
  const auto emptyRun = [&]() {
    Style run = m_paragraphStyle;
    Run content;
    content.m_kind = Run::kRunText;
    content.m_tabsBefore = pending;
    run.setRunContent(content);
    return run;
  };

  const OdString lead = getWhiteSpaceText(node);
  for (int i = 0; i < lead.getLength(); ++i)
  {
    if (lead[i] == L'\t')
    {
      if (!m_paragraphs.isEmpty() && !m_paragraphs.last().m_runs.isEmpty())
        m_paragraphs.last().m_runs.last().addTabAfter();
      else
        ++pending;
      continue;
    }
    // getWhiteSpaceText yields only tabs and line breaks, so this is a break. Two leading breaks
    // make two paragraphs with one empty run each.
    current.m_runs.push_back(emptyRun());
    closeParagraph();
    pending = 0;
  }

  // Every child counts, texts or not: a stacked fraction's denominator is
  // the child right after it, and anything else there leaves the fraction
  // a plain text.
  const std::vector<OdDgElementPtr> children = node->getChildren();
  for (std::size_t i = 0; i < children.size(); ++i)
  {
    // The raw pointers taken here and for next are borrowed from children, which holds the
    // elements for the whole loop.
    const OdDgText3d* text = dynamic_cast<const OdDgText3d*>(children[i].get());
    if (!text)
      continue;
    readIndentations(text, current);
    Style run;
    run.captureFromText(text, u, s);
    if (isFractionPart(*text))
    {
      const OdDgText3d* next =
          i + 1 < children.size() ? dynamic_cast<const OdDgText3d*>(children[i + 1].get()) : nullptr;
      Run content = run.runContent();
      if (next)
      {
        content.m_denominator = next->getText();
        // From here on the denominator stands for the pair, so the paragraph flag and the white
        // space below are read from the text that ends the fraction. The extra step of i keeps it
        // from becoming a run of its own.
        text = next;
        ++i;
      }
      else
      {
        // A numerator without its denominator is plain text; the child of
        // another class after it is passed over either way.
        content.m_kind = Run::kRunText;
        content.m_text = content.m_numerator;
        if (i + 1 < children.size())
          ++i;
      }
      run.setRunContent(content);
    }
    Run content = run.runContent();
    content.m_tabsBefore = pending;
    run.setRunContent(content);
    current.m_runs.push_back(run);
    // The paragraph is closed before the white space is read, so a tab found there has no run to
    // follow and waits in pending for the next one.
    if (text->getAttributeExtByte7Flag())
      closeParagraph();
    pending = 0;
    const OdString ws = getWhiteSpaceText(text);
    for (int k = 0; k < ws.getLength(); ++k)
    {
      if (ws[k] == L'\t')
      {
        if (!current.m_runs.isEmpty())
          current.m_runs.last().addTabAfter();
        else
          ++pending;
        continue;
      }
      // A text followed by two breaks gives its own paragraph at the first break and one with an
      // empty run at the second.
      if (current.m_runs.isEmpty())
      {
        current.m_runs.push_back(emptyRun());
        pending = 0;
      }
      closeParagraph();
    }
  }
  // The last text may have no break after it; its paragraph is stored here.
  if (!current.m_runs.isEmpty())
    closeParagraph();
}
