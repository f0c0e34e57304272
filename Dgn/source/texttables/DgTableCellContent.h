// The text of a table cell as paragraphs of styled runs.
//
// A cell keeps its text as a "TextBlock" document (a processed-XML item
// list). To be drawn, or after its text node has changed, the document is
// turned into this model and back: a header, a document style, a paragraph
// style and paragraphs of runs, where every run is a complete copy of the
// style state in force when it was read plus its content, so that each run
// can be styled on its own without replaying the document.
#pragma once

#include "xml/DgProcessedXml.h"
#include "OdArray.h"
#include "OdGePoint2d.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdDgText3d;
class OdDgTextNode3d;

// What one run holds besides its style.
struct OdDgTableCellContentRun
{
  enum Kind
  {
    kRunNone = 0,
    kRunText = 1,
    kRunEnterDataField = 2,
    kRunStackedFraction = 3,
    kRunFieldText = 4
  };

  OdUInt32 m_kind = kRunNone;
  OdString m_text;
  OdString m_enterDataFieldText;
  OdUInt32 m_enterDataFieldJustification = 0; // 0 left, 1 center, 2 right
  OdString m_numerator;
  OdString m_denominator;
  OdUInt32 m_fractionType = 2;      // 0 no bar, 1 horizontal bar, 2 diagonal bar
  OdUInt32 m_fractionAlignment = 1; // 0 top, 1 center, 2 bottom
  OdString m_field;                 // data of the field a field-text run sits in
  OdString m_fieldText;
  OdUInt32 m_tabsAfter = 0;
  OdUInt32 m_tabsBefore = 0;

  bool operator==(const OdDgTableCellContentRun& other) const;
  bool operator!=(const OdDgTableCellContentRun& other) const { return !(*this == other); }
};

// A text style of the database plus overrides of its properties, and the
// content of one run.
class OdDgTableCellContentTextStyleAndOverrides
{
public:
  // In the order the overrides are kept; the document names are those of
  // propertyName.
  enum Property
  {
    kIsVertical,
    kIsBackwards,
    kIsUpsideDown,
    kJustification,
    kLineSpacingType,
    kLineSpacingValue,
    kIsFullJustification,
    kTextHeight,
    kWidthFactor,
    kCharacterSpacingType,
    kCharacterSpacingValue,
    kIsSuperScript,
    kIsSubScript,
    kHasColor,
    kColor,
    kFont,
    kBigFont,
    kIsItalic,
    kIsBold,
    kCustomSlantAngle,
    kIsUnderlined,
    kUnderlineOffset,
    kUnderlineColor,
    kUnderlineLineStyle,
    kUnderlineWeight,
    kIsOverlined,
    kOverlineOffset,
    kOverlineColor,
    kOverlineLineStyle,
    kOverlineWeight,
    kShowBackground,
    kBackgroundBorderColor,
    kBackgroundBorderWeight,
    kBackgroundBorderLineStyle,
    kBackgroundFillColor,
    kBackgroundBorderPadding,
    kPropertyCount
  };

  enum ValueKind
  {
    kBoolValue,
    kDoubleValue,
    kIntegerValue,
    kJustificationValue,
    kLineSpacingValueKind,
    kCharacterSpacingValueKind,
    kPairValue
  };

  OdDgTableCellContentTextStyleAndOverrides();
  virtual ~OdDgTableCellContentTextStyleAndOverrides();

  // The property's name in the document, its value kind, and the property of
  // a document name (kPropertyCount for a name that is none, compared
  // exactly).
  static const OdChar* propertyName(Property p);
  static ValueKind propertyKind(Property p);
  static Property propertyOfName(const OdString& name);

  OdUInt32 getTextStyleId() const { return m_textStyleId; }
  // Selecting a style drops every override.
  void setTextStyle(OdUInt32 textStyleId);
  // Style id 0, no override, every value at its reset value; the default
  // colour and the run content stay.
  void resetOverrides();

  bool isOverridden(Property p) const { return p < kPropertyCount && m_overridden[p]; }
  // Clearing a flag keeps the stored value; only the flag decides whether it
  // applies.
  void setOverridden(Property p, bool on);

  // Values whatever their flags; the setters also set the override.
  bool getBool(Property p) const;
  OdUInt32 getUInt(Property p) const;
  double getDouble(Property p) const;
  OdGePoint2d getBackgroundBorderPadding() const { return m_padding; }
  void setBool(Property p, bool value);
  void setUInt(Property p, OdUInt32 value);
  void setDouble(Property p, double value);
  void setBackgroundBorderPadding(const OdGePoint2d& padding);

  OdUInt32 getDefaultColor() const { return m_defaultColor; }
  void setDefaultColor(OdUInt32 color) { m_defaultColor = color; }

  const OdDgTableCellContentRun& runContent() const { return m_run; }
  void setRunContent(const OdDgTableCellContentRun& run) { m_run = run; }
  void clearRunContent() { m_run = OdDgTableCellContentRun(); }
  void addTabAfter() { ++m_run.m_tabsAfter; }

  // ---- Laying the state over elements (DgTableCellStyleApply.cpp).
  // The element takes the text style of this id from its database's table
  // (the table's default style when it holds none of the id), lengths
  // times `unitScale`, then every override in the order of Property. Sizes
  // keep the element's proportion unless the width factor is overridden;
  // offsets and style groups leave the line and background switches as they
  // were. A text whose style and overrides give no colour takes the default
  // colour, and a backwards (upside-down) text ends with a negative width
  // (height). Nothing for an element in no database.
  void applyToText(OdDgText3d* text, double unitScale) const;
  void applyToTextNode(OdDgTextNode3d* node, double unitScale) const;

  // ---- Taking the state back from elements (DgTableCellCapture.cpp).
  // Lengths are divided by `unitScale` and sizes also by `annotationScale`
  // (neither 0). A property is captured where the element's value differs
  // from its text style's (at the model's ratio to the first model) and
  // the element marks it overridden; every other flag is cleared. Nothing
  // for an element in no database.
  // A node at document level always gives its vertical flag, and its
  // backwards and upside-down flags when set; at paragraph level its
  // justification. `wordWrapDistance` (may be null) takes its wrap length.
  void captureFromTextNode(const OdDgTextNode3d* node, double* wordWrapDistance, bool documentLevel,
                           bool paragraphLevel, double unitScale, double annotationScale);
  // A text's style and its run content; a stacked fraction's part counts
  // at the run's full height.
  void captureFromText(const OdDgText3d* text, double unitScale, double annotationScale);
  // The run a text stands for: a fraction's part, an enter-data field
  // (padded with spaces to its length by its justification) or text.
  void captureRunContent(const OdDgText3d* text);

  // Same style, same flags and the same value for every overridden property
  // (values under a cleared flag do not count), same default colour and run
  // content.
  bool isEquivalentTo(const OdDgTableCellContentTextStyleAndOverrides& other) const;

private:
  OdUInt32 m_textStyleId = 0;
  bool m_overridden[kPropertyCount];
  bool m_bools[kPropertyCount];
  OdUInt32 m_uints[kPropertyCount];
  double m_doubles[kPropertyCount];
  OdGePoint2d m_padding;
  OdUInt32 m_defaultColor = 0;
  OdDgTableCellContentRun m_run;
};

// A paragraph's indents and tab stops.
class OdDgTableCellContentTextIndentations
{
public:
  OdDgTableCellContentTextIndentations() = default;
  virtual ~OdDgTableCellContentTextIndentations() = default;
  void reset();

  double m_firstLineIndent = 0.0;
  double m_hangingIndent = 0.0;
  OdArray<double> m_tabStops;
};

struct OdDgTableCellContentParagraph
{
  OdArray<OdDgTableCellContentTextStyleAndOverrides> m_runs;
  OdDgTableCellContentTextIndentations m_indentations;
};

class OdDgElement;

class OdDgTableCellContentParser
{
public:
  // The white-space codes of a text or text node element as text: a tab
  // for each code 0, a line feed for each code 2, other codes left out.
  // Empty for any other element.
  static OdString getWhiteSpaceText(const OdDgElement* element);
  // Codes 0 and 2 from the tabs and line feeds of `text`, other characters
  // left out. A text that gives no code leaves the element alone; so does
  // an element that is no text or text node. What the element's setter
  // answers (eOk when nothing was written).
  static OdResult setWhiteSpaceFromText(OdDgElement* element, const OdString& text);

  OdDgTableCellContentParser();
  virtual ~OdDgTableCellContentParser();

  // Fills the model from the items of a "TextBlock" document (the list's own
  // name is not looked at). Every item read is taken out of `block`; pass a
  // copy to keep it. Missing items take their defaults. An "EndField" with
  // no open field throws OdError_InvalidIndex; the paragraphs read before
  // it stay.
  void parseTextBlock(OdDgProcessedXmlItemList& block);
  // Names `block` "TextBlock" and appends the document to it; pass an empty
  // list. Tab stops are not written.
  void writeTextBlock(OdDgProcessedXmlItemList& block) const;
  // Fills a fresh parser from an edited text node: the document and
  // paragraph styles from the node, a run per text (one per stacked
  // fraction), paragraphs cut at paragraph ends and line feeds, tabs from
  // the white space. `annotationScale` is kept; sizes are divided by it
  // (by 1 when it is 0) and by `unitScale`. Nothing without a node.
  void initFromTextNode(const OdDgTextNode3d* node, double unitScale, double annotationScale);
  // A text's or text node's indents and tab stops, taken as they are,
  // replace the paragraph's when any is not 0.
  static void readIndentations(const OdDgElement* element, OdDgTableCellContentParagraph& paragraph);

  // ---- The cell's text node from the model (DgTableCellText.cpp).
  // Fills `node` (new, empty, of a database; nothing happens without one)
  // with the model's texts, one a run (two a stacked fraction), their white
  // space, paragraph ends and indents, at the annotation scale, and lays
  // them out with their left bottom at the node's origin. Width and height
  // are those measured and `extraTextHeight` the descent of the last line;
  // a justification that is not measured gives width and height 0 and
  // leaves `extraTextHeight` as it was. Leading blank paragraphs leave the
  // model.
  void fillTextNode(OdSmartPtr<OdDgTextNode3d>& node, double& textHeight, double& textWidth,
                    double& extraTextHeight, double unitScale);
  // Both indents on a text or text node; nothing when both are within
  // 1e-10 of zero or for another element. Tab stops are not applied.
  static void applyIndentations(OdDgElement* element, const OdDgTableCellContentTextIndentations& indentations);

  OdUInt32 getMajorVersion() const { return m_majorVersion; }
  OdUInt32 getMinorVersion() const { return m_minorVersion; }
  double getAnnotationScale() const { return m_annotationScale; }
  void setAnnotationScale(double scale) { m_annotationScale = scale; }
  double getWordWrapDistance() const { return m_wordWrapDistance; }
  void setWordWrapDistance(double distance) { m_wordWrapDistance = distance; }
  // The colour runs use when neither overrides nor their style give one; set
  // by the owner before reading.
  OdUInt32 getDefaultColor() const { return m_defaultColor; }
  void setDefaultColor(OdUInt32 color) { m_defaultColor = color; }

  OdDgTableCellContentTextStyleAndOverrides& documentStyle() { return m_documentStyle; }
  const OdDgTableCellContentTextStyleAndOverrides& documentStyle() const { return m_documentStyle; }
  OdDgTableCellContentTextStyleAndOverrides& paragraphStyle() { return m_paragraphStyle; }
  const OdDgTableCellContentTextStyleAndOverrides& paragraphStyle() const { return m_paragraphStyle; }
  OdArray<OdDgTableCellContentParagraph>& paragraphs() { return m_paragraphs; }
  const OdArray<OdDgTableCellContentParagraph>& paragraphs() const { return m_paragraphs; }

private:
  void readParagraphs(OdDgProcessedXmlItemList& items, OdDgTableCellContentTextStyleAndOverrides& style);
  void readParagraph(OdDgProcessedXmlItemList& items, OdDgTableCellContentTextStyleAndOverrides& style);

  OdUInt32 m_majorVersion = 1;
  OdUInt32 m_minorVersion = 0;
  double m_annotationScale = 0.0;
  double m_wordWrapDistance = 0.0;
  OdUInt32 m_defaultColor = 0;
  OdDgTableCellContentTextStyleAndOverrides m_documentStyle;
  OdDgTableCellContentTextStyleAndOverrides m_paragraphStyle;
  OdArray<OdDgTableCellContentParagraph> m_paragraphs;
};

// Document texts of the enumerations.
OdString justificationToString(OdUInt32 code);
OdString lineSpacingTypeToString(OdUInt32 type);
OdString characterSpacingTypeToString(OdUInt32 type);
// The justification a cell alignment stands for when the cell has no text
// node; empty for a code that is none.
OdString cellAlignmentToString(OdUInt32 alignment);

// Value texts as the document holds them: the leading number after any
// white space (0 when there is none); integers keep their low 32 bits.
double tableCellContentDouble(const OdString& text);
OdUInt32 tableCellContentInteger(const OdString& text);
bool tableCellContentBool(const OdString& text);

// Reading and writing the style deltas and run items of "Runs".
void applyStyleDelta(OdDgTableCellContentTextStyleAndOverrides& style, const OdDgProcessedXmlItemList& delta);
void applySetEntry(OdDgTableCellContentTextStyleAndOverrides& style, const OdDgProcessedXmlItemList& entry);
void applyRemoveOverrideEntry(OdDgTableCellContentTextStyleAndOverrides& style,
                              const OdDgProcessedXmlItemList& entry);
void readTextRun(OdDgProcessedXmlItemList& children, OdDgTableCellContentTextStyleAndOverrides& style,
                 OdUInt32 tabsBefore);
void readFieldTextRun(OdDgProcessedXmlItemList& children, OdDgTableCellContentTextStyleAndOverrides& style,
                      const OdString& field, OdUInt32 tabsBefore);
void readEnterDataFieldRun(OdDgProcessedXmlItemList& children, OdDgTableCellContentTextStyleAndOverrides& style,
                           OdUInt32 tabsBefore);
void readStackedFractionRun(OdDgProcessedXmlItemList& children, OdDgTableCellContentTextStyleAndOverrides& style,
                            OdUInt32 tabsBefore);

OdDgProcessedXmlItem makeSetEntry(const OdDgProcessedXmlItem& property);
OdDgProcessedXmlItem makeRemoveOverrideEntry(const OdDgProcessedXmlItem& property);
void writeRunWithStyle(const OdDgTableCellContentTextStyleAndOverrides& run, OdDgProcessedXmlItemList& runs);
void writeRunDelta(const OdDgTableCellContentTextStyleAndOverrides& previous,
                   const OdDgTableCellContentTextStyleAndOverrides& run, OdDgProcessedXmlItemList& runs);
void writeRunContent(const OdDgTableCellContentTextStyleAndOverrides& run, OdDgProcessedXmlItemList& runs);

class OdDgIdMapping;
class OdDgTextNode3d;

// Upkeep of a cell's stored document without the model. The cell's
// orientation (3 vertical) goes into the top "StyleDelta" as "isVertical"
// (none without one); its justification, the text node's when it has one,
// else its alignment's, into the paragraphs' "StyleDelta" (made when
// missing). A list without a name (no document) is left alone.
void odDgUpdateCellTextBlockFormat(OdDgProcessedXmlItemList& block, OdUInt32 orientation, OdUInt32 alignment,
                                   const OdDgTextNode3d* textNode);
// The text style, font and line style ids of a document mapped through a
// clone's mapping: "UseStyle" ids at every level, the "font", "bigFont"
// and line style entries of every "StyleDelta". Ids without a partner stay.
// Each walk takes its level's children, changes them in place and answers
// whether it changed anything.
bool odDgTranslateCellTextBlockIds(OdDgProcessedXmlItemList& block, const OdDgIdMapping& mapping);
bool translateParagraphsIds(OdDgProcessedXmlItemList& paragraphs, const OdDgIdMapping& mapping);
bool translateParagraphIds(OdDgProcessedXmlItemList& paragraph, const OdDgIdMapping& mapping);
bool translateRunsIds(OdDgProcessedXmlItemList& runs, const OdDgIdMapping& mapping);
bool translateStyleDeltaIds(OdDgProcessedXmlItemList& delta, const OdDgIdMapping& mapping);
// A set entry's own list: rebuilt as "Set" of its property and the new id.
bool translateSetEntryIds(OdDgProcessedXmlItemList& entry, const OdDgIdMapping& mapping);
