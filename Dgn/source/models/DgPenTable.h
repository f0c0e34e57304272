// A pen table: how a DGN drawing is printed. An ordered list of sections,
// each an element filter and the print overrides that the elements it
// matches are printed with; how line weight numbers become printed widths;
// how colour indexes are mapped; which texts are printed as other texts.
// Before a model is printed every element is run through it; the overrides
// of the sections that match are gathered and pushed onto the element's
// cached drawing symbology, where the drawing, and the order a plot draws
// in, find them.
#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgPlotStyleData.h"
#include "registry/DgRegistryClasses.h"
#include "OdArray.h"
#include "OdString.h"

class OdGiContextForDgDatabase;
class OdGiAuxDataForDgDatabase;

// An ordered set of distinct values with positional access.
template <class T>
class OdDgPsValueSet : public std::set<T>
{
public:
  using std::set<T>::set;
  OdDgPsValueSet() = default;
  OdDgPsValueSet(const std::set<T>& other) : std::set<T>(other) {}
  OdDgPsValueSet(std::set<T>&& other) : std::set<T>(std::move(other)) {}

  OdUInt32 getCount() const { return static_cast<OdUInt32>(this->size()); }
  // A default value (0, an empty string) past the end.
  T getAt(OdUInt32 position) const
  {
    if (position >= this->size())
      return T();
    auto it = this->begin();
    std::advance(it, position);
    return *it;
  }
  bool contains(const T& value) const { return this->find(value) != this->end(); }
  void add(const T& value) { this->insert(value); }
  void remove(const T& value) { this->erase(value); }
  // The values in ascending order.
  OdArray<T> getValues() const
  {
    OdArray<T> out;
    for (const T& v : *this)
      out.push_back(v);
    return out;
  }
};

// How a pen table as a whole goes about its sections.
class OdDgPsPlotStyleSettings
{
public:
  OdInt32 getCode() const { return m_code; }
  void setCode(OdInt32 code) { m_code = code; }
  // 1: the section match resolves colours and line styles with the
  // option of the drawing context and takes a level's override weight
  // while level symbology is shown; any other value: neither.
  OdInt32 getSymbologyMode() const { return m_symbologyMode; }
  void setSymbologyMode(OdInt32 mode) { m_symbologyMode = mode; }
  // Off: the first matching section ends the pass for an element; on:
  // every section is tried.
  bool getContinueAfterMatch() const { return m_continueAfterMatch; }
  void setContinueAfterMatch(bool on) { m_continueAfterMatch = on; }
  // Switches 1 to 6, carried as they are; false and ignored out of range.
  bool getExtraSwitch(int n) const { return n >= 1 && n <= 6 && m_extra[n - 1]; }
  void setExtraSwitch(int n, bool on)
  {
    if (n >= 1 && n <= 6)
      m_extra[n - 1] = on;
  }

  OdUInt32 getNumberCount() const { return m_numbers.getCount(); }
  OdInt32 getNumberAt(OdUInt32 position) const { return m_numbers.getAt(position); }
  bool hasNumber(OdInt32 n) const { return m_numbers.contains(n); }
  void insertNumber(OdInt32 n) { m_numbers.add(n); }
  void eraseNumber(OdInt32 n) { m_numbers.remove(n); }
  void clearNumbers() { m_numbers.clear(); }
  OdArray<OdInt32> getNumbers() const { return m_numbers.getValues(); }

private:
  OdInt32 m_code = 890;
  OdDgPsValueSet<OdInt32> m_numbers = {1, 2, 3, 4, 5, 6, 7, 8};
  OdInt32 m_symbologyMode = 1;
  bool m_continueAfterMatch = false;
  bool m_extra[6] = {};
};

// What printing does with one colour index. Used only while enabled and no
// longer default; a setter that changes what printing would do clears the
// default switch for good.
class OdDgPsColorMapping
{
public:
  bool getEnabled() const { return m_enabled; }
  void setEnabled(bool on) { m_enabled = on; }
  bool getUseColor() const { return m_useColor; }
  void setUseColor(bool on)
  {
    m_useColor = on;
    if (on)
      m_isDefault = false;
  }
  bool getGrayscale() const { return m_grayscale; }
  void setGrayscale(bool on)
  {
    m_grayscale = on;
    if (on)
      m_isDefault = false;
  }
  // RGB, red in the low byte. Turns the colour on.
  OdUInt32 getColor() const { return m_color; }
  void setColor(OdUInt32 rgb)
  {
    m_color = rgb;
    m_useColor = true;
    if (rgb != 0)
      m_isDefault = false;
  }
  bool getAuxSwitch() const { return m_auxSwitch; }
  void setAuxSwitch(bool on)
  {
    m_auxSwitch = on;
    if (on)
      m_isDefault = false;
  }
  // 0 millimetres, 1 inches.
  OdInt32 getWidthUnit() const { return m_widthUnit; }
  void setWidthUnit(OdInt32 unit) { m_widthUnit = unit; }
  double getWidth() const { return m_width; }
  void setWidth(double width);
  // A percentage; 100 prints the colour as it is.
  double getScreening() const { return m_screening; }
  void setScreening(double percent);
  bool isDefault() const { return m_isDefault; }

private:
  bool m_enabled = false;
  bool m_useColor = false;
  bool m_grayscale = false;
  OdUInt32 m_color = 0;
  bool m_auxSwitch = false;
  OdInt32 m_widthUnit = 0;
  double m_width = 0.0;
  double m_screening = 100.0;
  bool m_isDefault = true;
};

// What a section asks of an element. Each criterion applies when its set
// (or the pattern) is not empty; an element matches when at least one
// criterion applies and it meets all that apply. A new filter is switched
// off and matches nothing.
struct OdDgPsSectionFilter
{
  typedef std::pair<OdUInt32, OdUInt32> Range;

  bool off = true;
  OdDgPsValueSet<OdInt32> elementTypes;
  OdDgPsValueSet<OdString> lineStyleNames;
  OdDgPsValueSet<OdInt32> elementClasses;
  OdDgPsValueSet<OdString> levelNames;
  // ".*" stands for any run of characters; everything else for itself.
  OdString levelNamePattern;
  OdDgPsValueSet<OdInt32> weights;
  OdDgPsValueSet<OdInt32> colors;
  OdDgPsValueSet<OdInt32> fillColors;
  OdInt32 extraValue = 0;
  OdDgPsValueSet<OdInt32> extraNumbers;
  // Element handles, first and last of each range included.
  std::vector<Range> idRanges;
  OdDgPsValueSet<OdInt32> referenceNumbers;
  OdDgPsValueSet<OdString> referenceNames;

  // Empties every criterion and switches the filter on.
  void clear();

  bool getOff() const { return off; }
  void setOff(bool on) { off = on; }
  const OdString& getLevelNamePattern() const { return levelNamePattern; }
  void setLevelNamePattern(const OdString& pattern) { levelNamePattern = pattern; }
  OdInt32 getExtraValue() const { return extraValue; }
  void setExtraValue(OdInt32 value) { extraValue = value; }

  OdUInt32 getIdRangeCount() const { return static_cast<OdUInt32>(idRanges.size()); }
  // (0, 0) past the end.
  Range getIdRangeAt(OdUInt32 position) const { return position < idRanges.size() ? idRanges[position] : Range(0, 0); }
  void appendIdRange(OdUInt32 first, OdUInt32 last) { idRanges.emplace_back(first, last); }
  // Ignored past the end.
  void setIdRangeAt(OdUInt32 position, OdUInt32 first, OdUInt32 last)
  {
    if (position < idRanges.size())
      idRanges[position] = Range(first, last);
  }
  void removeIdRangeAt(OdUInt32 position)
  {
    if (position < idRanges.size())
      idRanges.erase(idRanges.begin() + position);
  }
};

struct OdDgPsPlotStyleSection
{
  OdString name;
  OdDgPsSectionFilter filter;
  OdDgPlotStyleData data;
};

// The pen table as the drawing context holds it. Made through its run-time
// class, a pen table is empty and overrides nothing.
class OdDgPsPlotStyle : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgPsPlotStyle);

public:
  virtual OdString getName() const = 0;
  virtual void setName(const OdString& name) = 0;
  virtual OdDgPsPlotStyleSettings getSettings() const = 0;
  virtual void setSettings(const OdDgPsPlotStyleSettings& settings) = 0;

  // The printed widths of line weight numbers, in ascending weight order.
  virtual OdUInt32 getWeightWidthCount() const = 0;
  // False past the end.
  virtual bool getWeightWidthAt(OdUInt32 position, OdDgPsWeightWidth& value, OdInt32& weight) const = 0;
  virtual void setWeightWidth(const OdDgPsWeightWidth& value, OdInt32 weight) = 0;
  virtual void removeWeightWidth(OdInt32 weight) = 0;
  virtual bool hasWeightWidth(OdInt32 weight) const = 0;
  // The stored width; for a weight without one, with `useDefault`, the
  // standard width of the weight number in millimetres (0.9 per step from
  // 0.25). False, `value` untouched, otherwise.
  virtual bool getWeightWidth(OdInt32 weight, OdDgPsWeightWidth& value, bool useDefault) const = 0;

  // The colour mappings, in ascending colour index order.
  virtual OdUInt32 getColorMappingCount() const = 0;
  virtual bool getColorMappingAt(OdUInt32 position, OdDgPsColorMapping& mapping, OdInt32& colorIndex) const = 0;
  virtual void setColorMapping(const OdDgPsColorMapping& mapping, OdInt32 colorIndex) = 0;
  virtual void removeColorMapping(OdInt32 colorIndex) = 0;
  virtual bool hasColorMapping(OdInt32 colorIndex) const = 0;
  virtual bool getColorMapping(OdInt32 colorIndex, OdDgPsColorMapping& mapping) const = 0;
  virtual bool hasColorMappings() const = 0;

  // Texts printed in place of others: exact, case-sensitive.
  virtual void setTextSubstitution(const OdString& text, const OdString& replacement) = 0;
  virtual void removeTextSubstitution(const OdString& text) = 0;
  // The text itself when it has no replacement.
  virtual OdString getTextSubstitution(const OdString& text) const = 0;
  virtual bool hasTextSubstitution(const OdString& text) const = 0;
  virtual OdUInt32 getTextSubstitutionCount() const = 0;
  virtual bool getTextSubstitutionAt(OdUInt32 position, OdString& text, OdString& replacement) const = 0;

  virtual OdUInt32 getSectionCount() const = 0;
  // A default section (filter off, nothing overridden) past the end.
  virtual OdDgPsPlotStyleSection getSectionAt(OdUInt32 position) const = 0;
  // Ignored past the end.
  virtual void setSectionAt(OdUInt32 position, const OdDgPsPlotStyleSection& section) = 0;
  virtual void appendSection(const OdDgPsPlotStyleSection& section) = 0;
  // Ignored past the end.
  virtual void removeSectionAt(OdUInt32 position) = 0;

  // Shortcuts to the settings' switch.
  bool getContinueAfterMatch() const { return getSettings().getContinueAfterMatch(); }
  void setContinueAfterMatch(bool on)
  {
    OdDgPsPlotStyleSettings s = getSettings();
    s.setContinueAfterMatch(on);
    setSettings(s);
  }
};
typedef OdSmartPtr<OdDgPsPlotStyle> OdDgPsPlotStylePtr;

class OdDgPsPlotStyleImpl : public OdDgPsPlotStyle
{
public:
  OdString getName() const override { return m_name; }
  void setName(const OdString& name) override { m_name = name; }
  OdDgPsPlotStyleSettings getSettings() const override { return m_settings; }
  void setSettings(const OdDgPsPlotStyleSettings& settings) override { m_settings = settings; }

  OdUInt32 getWeightWidthCount() const override { return static_cast<OdUInt32>(m_widths.size()); }
  bool getWeightWidthAt(OdUInt32 position, OdDgPsWeightWidth& value, OdInt32& weight) const override;
  void setWeightWidth(const OdDgPsWeightWidth& value, OdInt32 weight) override { m_widths[weight] = value; }
  void removeWeightWidth(OdInt32 weight) override { m_widths.erase(weight); }
  bool hasWeightWidth(OdInt32 weight) const override { return m_widths.count(weight) != 0; }
  bool getWeightWidth(OdInt32 weight, OdDgPsWeightWidth& value, bool useDefault) const override;

  OdUInt32 getColorMappingCount() const override { return static_cast<OdUInt32>(m_colors.size()); }
  bool getColorMappingAt(OdUInt32 position, OdDgPsColorMapping& mapping, OdInt32& colorIndex) const override;
  void setColorMapping(const OdDgPsColorMapping& mapping, OdInt32 colorIndex) override { m_colors[colorIndex] = mapping; }
  void removeColorMapping(OdInt32 colorIndex) override { m_colors.erase(colorIndex); }
  bool hasColorMapping(OdInt32 colorIndex) const override { return m_colors.count(colorIndex) != 0; }
  bool getColorMapping(OdInt32 colorIndex, OdDgPsColorMapping& mapping) const override;
  bool hasColorMappings() const override { return !m_colors.empty(); }

  void setTextSubstitution(const OdString& text, const OdString& replacement) override { m_texts[text] = replacement; }
  void removeTextSubstitution(const OdString& text) override { m_texts.erase(text); }
  OdString getTextSubstitution(const OdString& text) const override;
  bool hasTextSubstitution(const OdString& text) const override { return m_texts.count(text) != 0; }
  OdUInt32 getTextSubstitutionCount() const override { return static_cast<OdUInt32>(m_texts.size()); }
  bool getTextSubstitutionAt(OdUInt32 position, OdString& text, OdString& replacement) const override;

  OdUInt32 getSectionCount() const override { return static_cast<OdUInt32>(m_sections.size()); }
  OdDgPsPlotStyleSection getSectionAt(OdUInt32 position) const override;
  void setSectionAt(OdUInt32 position, const OdDgPsPlotStyleSection& section) override;
  void appendSection(const OdDgPsPlotStyleSection& section) override { m_sections.push_back(section); }
  void removeSectionAt(OdUInt32 position) override;

private:
  OdString m_name;
  OdDgPsPlotStyleSettings m_settings;
  std::map<OdInt32, OdDgPsWeightWidth> m_widths;
  std::map<OdInt32, OdDgPsColorMapping> m_colors;
  std::map<OdString, OdString> m_texts;
  std::vector<OdDgPsPlotStyleSection> m_sections;
};
typedef OdSmartPtr<OdDgPsPlotStyleImpl> OdDgPsPlotStyleImplPtr;

// Whether the whole level name fits the pattern (case-sensitive). An empty
// pattern, and ".*" alone, fit every name.
bool matchesLevelPattern(const OdString& pattern, const OdString& name);

// Element type classes of the match: the types that carry a weight (with
// `lineStyle`: also a line style), and texts and tags.
bool hasLineStyleOrWeight(const OdDgElement& element, bool lineStyle);
bool isTextOrTag(const OdDgElement& element);
// The fill colour index of an element filled with a colour (not a
// gradient). OdError(eNotThatKindOfClass) for a fillable type that is no
// graphic element.
bool getFillColorIndex(const OdDgElement& element, OdInt32& index);

// Whether the filter matches the element of `database` (may be null: no
// level or line style criterion is met then). `context` (may be null)
// resolves colours, line styles and the level symbology switch; `auxData`
// (may be null) tells the reference being drawn. Without a pen table the
// settings' defaults hold.
bool matchesSection(const OdDgPsPlotStyle* penTable, const OdDgElement& element, OdDgDatabase* database,
                        const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                        const OdDgPsSectionFilter& filter);
bool matchesSection(const OdDgPsSectionFilter& filter, const OdDgElement& element, OdDgDatabase* database);

// Tries one section: when it matches, its data is merged into `overrides`
// and `orderChanged` set when it changes the priority.
bool applySection(const OdDgPsPlotStyle& penTable, const OdDgElement& element, OdDgDatabase* database,
                      const OdDgPsPlotStyleSection& section, const OdGiContextForDgDatabase* context,
                      const OdGiAuxDataForDgDatabase* auxData, OdDgPlotStyleData& overrides, bool& orderChanged);

// The pen table's replacement of a text's or tag's text, into `result`.
void applyTextSubstitution(const OdDgPsPlotStyle& penTable, const OdDgElement& element,
                               OdDgPlotStyleResult& result);

// Takes every override the source holds into the target (the merge rule
// of OdDgPlotStyleData).
void odDgMergePlotStyleData(OdDgPlotStyleData& target, const OdDgPlotStyleData& source, bool& priorityChanged);

// The element's weight made a printed width through the pen table's
// weight-to-width map, as the weight override of `overrides`; nothing when
// the overrides give a weight of their own or the map has no entry.
void applyWeightMap(const OdDgPsPlotStyle& penTable, const OdDgElement& element,
                        const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                        OdDgPlotStyleData& overrides);

// The pass for one element: the overrides of the matching sections and
// the text substitution of a text or tag, pushed onto the element's cached
// symbology. `orderChanged` is set, never cleared, when a matching section
// overrides the display priority or the element is a reference
// attachment, whose own priority a plot may order by. A table without
// sections pushes an entry that overrides nothing. An element whose level
// or attachment cannot be read is printed as it is (its entry overrides
// nothing): the end of the plot takes one entry off every element.
void applyPenTable(const OdDgPsPlotStyle& penTable, const OdDgElement& element, OdDgDatabase* database,
                       const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                       bool& orderChanged);
void applyPenTable(const OdDgPsPlotStyle& penTable, const OdDgElement& element, OdDgDatabase* database,
                       bool& orderChanged);
