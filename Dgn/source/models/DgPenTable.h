// A pen table: an ordered list of sections, each an element filter and the
// print overrides that the elements it matches are printed with. Before a
// model is printed every element is run through it; the overrides of the
// sections that match are gathered and pushed onto the element's cached
// drawing symbology, where the drawing, and the order a plot draws in, find
// them.
#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "DgElement.h"
#include "DgPlotStyleData.h"
#include "DgRegistryClasses.h"
#include "OdString.h"

// What a section asks of an element. Each criterion applies when its set
// (or the pattern) is not empty; an element matches when at least one
// criterion applies and it meets all that apply. A new filter is switched
// off and matches nothing.
struct OdDgPsSectionFilter
{
  bool off = true;
  std::set<OdInt32> elementTypes;
  std::set<OdInt32> elementClasses;
  std::set<OdString> levelNames;
  // ".*" stands for any run of characters; everything else for itself.
  OdString levelNamePattern;
  std::set<OdInt32> weights;
  std::set<OdInt32> colors;
  std::set<OdInt32> fillColors;
  // Element handles, first and last of each range included.
  std::vector<std::pair<OdUInt32, OdUInt32>> idRanges;

  // Empties every criterion and switches the filter on.
  void clear();
};

struct OdDgPsPlotStyleSection
{
  OdString name;
  OdDgPsSectionFilter filter;
  OdDgPlotStyleData data;
};

// The pen table with its sections. A table made through the registered
// class is empty and overrides nothing.
class OdDgPsPlotStyleImpl : public OdDgPsPlotStyle
{
public:
  const OdString& getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  // Off: the first matching section ends the pass for an element; on:
  // every section is tried.
  bool getContinueAfterMatch() const { return m_continueAfterMatch; }
  void setContinueAfterMatch(bool on) { m_continueAfterMatch = on; }

  OdUInt32 getSectionCount() const { return static_cast<OdUInt32>(m_sections.size()); }
  // A default section past the end.
  OdDgPsPlotStyleSection getSectionAt(OdUInt32 position) const;
  // Ignored past the end.
  void setSectionAt(OdUInt32 position, const OdDgPsPlotStyleSection& section);
  void appendSection(const OdDgPsPlotStyleSection& section) { m_sections.push_back(section); }
  void removeSectionAt(OdUInt32 position);

  // Texts printed in place of others: exact, case-sensitive.
  void setTextSubstitution(const OdString& text, const OdString& replacement) { m_texts[text] = replacement; }
  void removeTextSubstitution(const OdString& text) { m_texts.erase(text); }
  bool hasTextSubstitution(const OdString& text) const { return m_texts.count(text) != 0; }
  // The text itself when it has no replacement.
  OdString getTextSubstitution(const OdString& text) const;
  OdUInt32 getTextSubstitutionCount() const { return static_cast<OdUInt32>(m_texts.size()); }

private:
  OdString m_name;
  bool m_continueAfterMatch = false;
  std::vector<OdDgPsPlotStyleSection> m_sections;
  std::map<OdString, OdString> m_texts;
};
typedef OdSmartPtr<OdDgPsPlotStyleImpl> OdDgPsPlotStyleImplPtr;

// Whether the whole level name fits the pattern (case-sensitive). An empty
// pattern, and ".*" alone, fit every name.
bool odDgMatchesLevelPattern(const OdString& pattern, const OdString& name);

// Whether the filter matches the element of `database` (may be null: no
// level criterion is met then).
bool odDgMatchesSection(const OdDgPsSectionFilter& filter, const OdDgElement& element, OdDgDatabase* database);

// Takes every override the source holds into the target; `priorityChanged`
// is set when the source overrides the display priority.
void odDgMergePlotStyleData(OdDgPlotStyleData& target, const OdDgPlotStyleData& source, bool& priorityChanged);

// The pass for one element: the overrides of the matching sections (and
// the text substitution of a text or tag) pushed onto the element's cached
// symbology. `orderChanged` is set, never cleared, when a matching section
// overrides the display priority or the element is a reference
// attachment, whose own priority a plot may order by. A table without
// sections pushes an entry that overrides nothing.
void odDgApplyPenTable(const OdDgPsPlotStyle& penTable, const OdDgElement& element, OdDgDatabase* database,
                       bool& orderChanged);
