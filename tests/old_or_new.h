// What a build interrupted by a failure at one of its steps may leave in its folder: the
// compiled files all of the earlier set or all of the new one, every other file its earlier
// self, its new self or (with no earlier self) absent. Shared by the fault-injection tests
// here and by the Windows probe that runs them under Wine, so it needs no test framework.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "io/file_io.h"

namespace sc::test {

// Every name in a folder, with its bytes.
using Contents = std::map<std::string, std::string>;

inline Contents contents(const std::filesystem::path& folder) {
  Contents out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    out[e.path().filename().string()] =
        e.is_regular_file() ? readFile(e.path(), SIZE_MAX) : "<folder>";
  }
  return out;
}

// The names of the built-in scenario's files, by kind, as the build forms them.
inline std::vector<std::string> namesOf(const std::vector<std::filesystem::path>& files) {
  std::vector<std::string> names;
  for (const std::filesystem::path& f : files) names.push_back(f.filename().string());
  return names;
}
inline const std::vector<std::string> kTexts =
    namesOf(ScenarioFiles{{}, kScenarioName, kTrainNumber}.texts());
inline const std::vector<std::string> kSources(kTexts.begin(), kTexts.begin() + 2);
inline const std::vector<std::string> kDocuments(kTexts.begin() + 2, kTexts.end());
inline const std::vector<std::string> kCompiled =
    namesOf(ScenarioFiles{{}, kScenarioName, kTrainNumber}.compiledFiles());

inline bool among(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The bytes of the earlier file planted under a name before the failing build.
inline std::string oldBytes(const std::string& name) {
  return "earlier " + name + "\n";
}

inline void plantOldSet(const std::filesystem::path& folder,
                        const std::vector<std::string>& names) {
  for (const auto& n : names) replaceFile(folder / n, oldBytes(n));
}

// The backups a failed commit says it kept ("its earlier file is kept as PATH"), by the file
// name they stand under.
inline std::vector<std::string> keptBackups(const std::string& message) {
  const std::string mark = "its earlier file is kept as ";
  std::vector<std::string> kept;
  for (size_t at = message.find(mark); at != std::string::npos; at = message.find(mark, at)) {
    at += mark.size();
    size_t end = message.find_first_of(";\n", at);
    kept.push_back(std::filesystem::path(message.substr(at, end - at)).filename().string());
  }
  return kept;
}

// What is wrong with the folder found after a failure, against the new files of a clean run
// and the names planted before it; empty when all is well. The files delivered together (the
// compiled files, by default) are all earlier or all new; only when the failure's message says an
// earlier file could not be put back may they be mixed, and then every earlier file that was
// replaced is kept under the name the message gives.
inline std::string checkOldOrNew(const Contents& found, const Contents& fresh,
                                 const std::vector<std::string>& planted,
                                 const std::string& message = {},
                                 const std::vector<std::string>& together = kCompiled) {
  const std::vector<std::string> kept = keptBackups(message);
  int oldOnes = 0, newOnes = 0;
  std::vector<std::string> replaced;
  for (const auto& n : together) {
    auto it = found.find(n);
    if (it == found.end()) return n + " is gone";
    if (it->second == oldBytes(n)) {
      ++oldOnes;
    } else if (it->second == fresh.at(n)) {
      ++newOnes;
      if (among(planted, n)) replaced.push_back(n);
    } else {
      return n + " is neither the earlier file nor the new one";
    }
  }
  if (oldOnes != 0 && newOnes != 0) {
    for (const auto& n : replaced) {
      bool keptWhole = std::any_of(kept.begin(), kept.end(), [&](const std::string& k) {
        auto b = found.find(k);
        return b != found.end() && b->second == oldBytes(n);
      });
      if (!keptWhole) {
        return std::to_string(oldOnes) + " earlier and " + std::to_string(newOnes) +
               " new compiled files: a mixed set, and the earlier " + n + " is not kept";
      }
    }
  }
  for (const auto& [name, bytes] : found) {
    if (among(together, name) || among(kept, name)) continue;
    auto isNew = fresh.find(name);
    bool ok = (among(planted, name) && bytes == oldBytes(name)) ||
              (isNew != fresh.end() && bytes == isNew->second);
    if (!ok) return name + " is left in the folder, neither earlier nor new";
  }
  for (const auto& n : planted) {
    if (!found.count(n)) return n + " is gone";
  }
  return {};
}

}  // namespace sc::test
