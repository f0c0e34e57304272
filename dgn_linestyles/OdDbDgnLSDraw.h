// Drawing of drawing-database linetypes that carry a DGN line style.
//
// A linetype with an extension-dictionary entry "DGNLSDEF" holds an
// OdDbLSDefinition whose component tree (compounds, stroke patterns,
// internal line codes, point components with their symbols) is turned into
// the pattern list the DGN line-style renderer lays along each curve: one
// pattern entry per parallel stroke pattern, at its lateral offset, with
// lengths, widths and offsets in drawing units (times the style scale).
//
// OdDbDgnLSDraw is the OdDbDgnLSPE extension of OdDbLinetypeTableRecord;
// one static object serves every linetype and holds no state.
#pragma once

#include <vector>

#include "OdDbDgnLSModifiers.h"
#include "OdDbDgnLineStyles.h"
#include "linestyles/DgLinetypeComponents.h"

class OdDbLinetypeTableRecord;

// A pattern list built once, for handing over to every entity drawn with
// its linetype. Independent of later edits of the definition.
class OdDbDgnLSDrawCache : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbDgnLSDrawCache)

public:
  static OdSmartPtr<OdDbDgnLSDrawCache> createObject(const OdGiDgLinetypePatternList& list);
  const OdGiDgLinetypePatternList& patternList() const { return m_list; }
  // Always 0.0: the renderer measures the patterns itself.
  double patternLength() const { return 0.0; }

protected:
  OdDbDgnLSDrawCache() = default;

private:
  OdGiDgLinetypePatternList m_list;
};
typedef OdSmartPtr<OdDbDgnLSDrawCache> OdDbDgnLSDrawCachePtr;

class OdDbDgnLSDraw : public OdDbDgnLSPE
{
public:
  static OdDbDgnLSDraw& instance();

  void addRef() override {}
  void release() override {}
  long numRefs() const override { return 1; }

  bool isDgnLineStyle(const OdDbLinetypeTableRecord* pLinetype) const override;
  // No definition: false. No DGN line-style traits: 0x400000, nothing
  // built. Otherwise the pattern list is built and handed over (0x600000),
  // or could not be built (0x80000, the line draws continuous).
  bool setAttributes(const OdDbLinetypeTableRecord* pLinetype, OdUInt32& flags,
                     OdGiDrawableTraits* pTraits) const override;
  // The cache replaces what `cache` held; false, `cache` untouched, without
  // a definition or when the list cannot be built.
  bool createCache(const OdDbLinetypeTableRecord* pLinetype, OdRxObjectPtr& cache) const override;
  bool setAttributesFromCache(const OdRxObject* pCache, OdUInt32& flags, OdGiDrawableTraits* pTraits) const override;

  // The linetype's definition, or null: the extension dictionary's entry
  // "DGNLSDEF" when it is an OdDbLSDefinition.
  static OdDbLSDefinitionPtr getDefinition(const OdDbLinetypeTableRecord* pLinetype);

  // The pattern list of a definition; false when its top component gives
  // none (missing, of the wrong class, a symbol) or the tree is too large
  // to expand (a warning goes to the database's host services).
  static bool buildPatternList(const OdDbLSDefinition* pDefinition, std::vector<OdGiDgLinetypeComponent>& list);

  // Pattern entries and component visits one build may make at most: a
  // tree of compounds that share their children expands exponentially.
  static constexpr std::size_t kMaxPatternEntries = 4096;
  static constexpr std::size_t kMaxComponentVisits = 65536;
};
