#pragma once
// The converter's host services for drawings: where referenced drawings,
// images and fonts are looked for. Two ordered folder lists (references and
// fonts) beside the drawing's own folder; a repository switch that ignores
// the folder a drawing names. Every answer lies inside one of those folders
// (checked on the real path), so a name in a drawing can never reach
// elsewhere on the machine.

#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <vector>

#include "OdDbHostAppServices.h"

class MyServices : public OdDbHostAppServices
{
public:
  void setRepoMode(bool on);
  bool isRepoMode() const;
  void addXRefPath(const OdString& folder);
  void setXRefPaths(const OdString& list);
  void addFontPath(const OdString& folder);
  void setFontPaths(const OdString& list);
  // Folders derived from the working directory (no closing separator) and
  // the input's folder (with it; the whole input path when it has none):
  // their folder parts, and a relative first reference folder resolved
  // against both.
  void addDefaultXRefPaths(const OdString& workingDirectory, const OdString& inputFolder);
  // One candidate trial: the candidate when it is an existing file inside
  // the allowed folders; empty otherwise.
  OdString lookupFile(const OdString& fileName, OdDbDatabase* pDb = nullptr,
                      OdDbBaseHostAppServices::FindFileHint hint = OdDbBaseHostAppServices::kDefault) const;
  // The drawing's own folder (with or without its closing separator).
  void setDrawingFolder(const OdString& folder);
  // The program's own folder: support files of the program (the character
  // mapping) are found there by their bare name, before anything else.
  void setSupportFolder(const OdString& folder);
  // Copies: the lists may change while draws search them.
  OdString supportFolder() const;
  std::vector<OdString> xrefPaths() const;
  std::vector<OdString> fontPaths() const;
  void clear();

  // The search never reads `pDb`: the drawing's folder is the one given
  // here, whatever database asks.
  OdString findFile(const OdString& fileName, OdDbDatabase* pDb = nullptr,
                    OdDbBaseHostAppServices::FindFileHint hint = OdDbBaseHostAppServices::kDefault) override;

private:
  // The candidate when it is an existing regular file inside an allowed
  // folder; empty otherwise.
  OdString confined(const std::string& candidate) const;
  // Whether the path lies inside a search folder, the folders taken in the
  // same form as the path (real or by their text).
  bool insideRoots(const std::string& path, std::string (*form)(const std::string&)) const;
  // Whether the path, "." and ".." taken by their text, names a place inside
  // one of the search roots (traced when it does not).
  bool namesInsideRoots(const std::string& candidate) const;
  OdString supportFile(const OdString& name) const;
  // A font the system has installed under that bare name (or with ".ttf"
  // appended), as the drawing database's font services find it.
  OdString systemFont(const OdString& base, const std::string& lowerBase) const;
  // The whole search behind findFile, without the memory of earlier answers;
  // the caller holds the folders.
  OdString searchFile(const OdString& fileName, OdDbBaseHostAppServices::FindFileHint hint) const;
  // lookupFile for a caller that holds the folders.
  OdString trial(const OdString& fileName) const;
  // Forgets every remembered answer: the folders they were found in changed.
  void forgetFound();
  // The folder lists, the drawing's and the program's folder and the
  // repository switch: changed only under the exclusive lock, read for a
  // whole search under the shared one (draws search from several threads
  // while a reference or a font folder may be added).
  mutable std::shared_mutex m_foldersMutex;
  std::vector<OdString> m_xrefPaths;
  std::vector<OdString> m_fontPaths;
  OdString m_drawingFolder;
  OdString m_supportFolder;
  bool m_repo = false;
  // Files found earlier, by hint, name as asked and working folder. A
  // drawing asks for the same font once for every text it places
  // (thousands of times), and each search costs dozens of file system
  // calls. Only hits are kept, and each is checked to still be a file when
  // it is handed out again: a name not found yet (a font the import writes
  // later) is searched for again.
  typedef std::tuple<int, std::wstring, std::string> FoundKey;
  std::map<FoundKey, OdString> m_found;
  std::mutex m_foundMutex; // draws ask from several threads
};

// The one services object of the run.
MyServices& hostServices();

// Appends a relative name to a folder in place ("../" goes up one level,
// "./" stays); an empty folder becomes the name.
void joinPath(OdString& folder, const OdString& name);
