/*
 * Prepares the two source texts for `compile` and `check` and builds the head and diagnostics of
 * their JSON outcome. `settleOptions` must run before `readSourceTexts`. It rejects reading both
 * texts from standard input and rejects oversized files. It then derives the names, with standard
 * input renamed by `named`, and applies the warning flags. `readSourceTexts` reads the files, or
 * standard input for "-". `convertSourceTexts` may then turn UTF-8 into the code page in place.
 * `outcomeJson` and `putDiagnostics` fill the JSON outcome, and `reportFileError` writes the
 * outcome when a file cannot be read.
 */
#include "cli/source_texts.h"

#include <cstdio>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "driver/driver.h"
#include "io/file_io.h"
#include "model/code_page.h"
#include "model/shown_text.h"

namespace sc {

// Flags apply in order, so later ones win. For example, "no-x" then "x" leaves x enabled, and
// "all" re-enables everything disabled before it. On an unknown flag it stops, with the earlier
// flags already applied to options.
std::string applyWarningFlags(const std::vector<std::string>& flags, WarningOptions& options) {
  for (const std::string& flag : flags) {
    if (flag == "error") {
      options.werror = true;
    } else if (flag == "all") {
      options.disabled.clear();
    } else if (flag.rfind("no-", 0) == 0 && warningInfo(flag.substr(3))) {
      options.disabled.insert(flag.substr(3));
    } else if (warningInfo(flag)) {
      options.disabled.erase(flag);
    } else {
      std::string names;
      for (const WarningInfo& w : warningTable()) names += std::string(" ") + w.name;
      return "unknown warning option '-W" + flag + "'; the warnings are:" + names;
    }
  }
  return {};
}

std::string warningOptions(const CompileOptions& options, WarningOptions& warnings) {
  std::string why = applyWarningFlags(options.warningFlags, warnings);
  // The werror option only ever sets werror on top of the flags and never clears it.
  if (options.werror) warnings.werror = true;
  return why;
}

bool isStandardInput(const std::filesystem::path& path) {
  return path == "-";
}

namespace {

// The name a text read from standard input goes by.
std::filesystem::path stdinPath(const CompileOptions& options) {
  return options.stdinName.empty() ? std::filesystem::path("<stdin>")
                                   : std::filesystem::path(options.stdinName);
}

// The options with standard input named as --stdin-name names it.
CompileOptions named(const CompileOptions& options) {
  CompileOptions o = options;
  if (isStandardInput(o.line)) o.line = stdinPath(options);
  if (isStandardInput(o.train)) o.train = stdinPath(options);
  return o;
}

std::string readStandardInput() {
#ifdef _WIN32
  // Binary mode keeps Windows from translating CRLF line ends, so the bytes arrive as they were
  // sent.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  std::string text;
  char buf[65536];
  for (;;) {
    const size_t n = std::fread(buf, 1, sizeof buf, stdin);
    text.append(buf, n);
    // Checked after every append, so reading stops once the limit is passed, at most one buffer
    // beyond it.
    if (text.size() > kMaxSourceTextBytes) {
      throw FileError("<stdin>", "cannot read: more than the " +
                                     std::to_string(kMaxSourceTextBytes) +
                                     " bytes a source text can have");
    }
    // A short read means end of file or an error. The ferror test after the loop tells the two
    // apart.
    if (n < sizeof buf) break;
  }
  if (std::ferror(stdin)) throw FileError("<stdin>", "cannot read standard input");
  return text;
}

}  // namespace

int reportFileError(const CompileOptions& options, std::ostream& out, std::ostream& err,
                    const FileError& e) {
  if (!options.json) {
    printFileError(err, e);
    return kExitFileSystem;
  }
  nlohmann::json fault;
  fault["severity"] = "error";
  fault["code"] = "file";
  fault["message"] = e.reason();
  fault["file"] = e.file().string();
  // Fields a file fault has no value for are written as null rather than left out.
  for (const char* absent : {"number", "line", "column", "endColumn", "position", "cell"}) {
    fault[absent] = nullptr;
  }
  fault["detail"] = "";
  fault["afterFirst"] = false;
  fault["notes"] = nlohmann::json::array();
  fault["fixIts"] = nlohmann::json::array();
  nlohmann::json j;
  for (const char* absent : {"scenario", "trainNumber", "errorNumber", "errorPosition", "errore"}) {
    j[absent] = nullptr;
  }
  j["faults"] = nlohmann::json::array({fault});
  j["warnings"] = nlohmann::json::array();
  j["unlistedFaults"] = 0;
  j["unlistedWarnings"] = 0;
  j["exitStatus"] = kExitFileSystem;
  // The replace handler substitutes invalid UTF-8 in the reason or path instead of throwing.
  out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return kExitFileSystem;
}

int settleOptions(const CompileOptions& options, std::ostream& out, std::ostream& err, Names& names,
                  WarningOptions& warnings) {
  // Standard input can be read only once, so it can supply only one of the texts.
  if (isStandardInput(options.line) && isStandardInput(options.train)) {
    err << "scenario-compactor: only one of the two texts can be read from standard input\n";
    return kExitUsage;
  }
  // Sizes are checked before anything is read, so an oversized file is rejected unread. Standard
  // input is skipped because its size is known only while reading.
  for (const auto& input : {options.line, options.train}) {
    if (isStandardInput(input)) continue;
    try {
      uint64_t size = regularFileSize(input);
      if (size > kMaxSourceTextBytes) {
        throw FileError(
            input, "cannot read: it is " + std::to_string(size) + " bytes long, more than the " +
                       std::to_string(kMaxSourceTextBytes) + " bytes a source text can have");
      }
    } catch (const FileError& e) {
      return reportFileError(options, out, err, e);
    }
  }
  names = deriveNames(named(options));
  if (!names.problem.empty()) {
    err << "scenario-compactor: " << names.problem << "\n";
    return kExitUsage;
  }
  if (std::string why = warningOptions(options, warnings); !why.empty()) {
    err << "scenario-compactor: " << why << "\n";
    return kExitUsage;
  }
  return kExitClean;
}

std::vector<SourceText> readSourceTexts(const CompileOptions& options, const ScenarioFiles& files) {
  auto read = [](const std::filesystem::path& path) {
    return isStandardInput(path) ? readStandardInput() : readFile(path);
  };
  // The shown paths label the texts, but the content is read through the original options, where
  // "-" still marks standard input.
  const CompileOptions shown = named(options);
  std::vector<SourceText> texts;
  texts.push_back({files.lineDescription().filename().string(), shown.line, read(options.line)});
  texts.push_back({files.trainDescription().filename().string(), shown.train, read(options.train)});
  return texts;
}

int convertSourceTexts(const CompileOptions& options, std::vector<SourceText>& texts,
                       std::ostream& err) {
  const std::string& e = options.inputEncoding;
  // An empty encoding or windows-1252 leaves the bytes as they are.
  if (e.empty() || e == "windows-1252" || e == "cp1252") return kExitClean;
  if (e != "utf-8" && e != "utf8") {
    err << "scenario-compactor: unknown input encoding '" << displayText(e)
        << "' (utf-8 converts the texts; windows-1252 reads them as they are)\n";
    return kExitUsage;
  }
  for (SourceText& t : texts) {
    // A byte-order mark only says that the text is UTF-8: it is no character of the text.
    if (t.content.starts_with("\xEF\xBB\xBF")) t.content.erase(0, 3);
    CodePageText converted = utf8ToCodePage(t.content);
    if (!converted.problem.empty()) {
      // Stops at the first text that fails. A text before it has already been converted in place.
      err << displayPath(t.path) << ":" << converted.line << ":" << converted.column
          << ": error: " << converted.problem << "; the text cannot be converted\n";
      return kExitBadEncoding;
    }
    t.content = std::move(converted.bytes);
  }
  return kExitClean;
}

nlohmann::json outcomeJson(const Names& names, const Build& b) {
  nlohmann::json j;
  j["scenario"] = names.scenario;
  j["trainNumber"] = names.train;
  j["errorNumber"] = b.error().errorNumber;
  j["errorPosition"] = b.error().errorPosition;
  const Diagnostic* stamp = b.diags.stampMessage();
  // errore is null when the build has no stamp message.
  j["errore"] = stamp != nullptr ? nlohmann::json(stamp->number) : nlohmann::json();
  return j;
}

void putDiagnostics(const DiagnosticsEngine& diags, const std::vector<SourceText>& texts,
                    nlohmann::json& j) {
  j["faults"] = nlohmann::json::array();
  j["warnings"] = nlohmann::json::array();
  // A diagnostic with a warning goes to warnings even if it is also a fault. One that is neither
  // goes into no array.
  for (const Diagnostic& d : diags.listed()) {
    if (d.warning != nullptr) {
      j["warnings"].push_back(diagnosticJson(d, texts));
    } else if (isFault(d)) {
      j["faults"].push_back(diagnosticJson(d, texts));
    }
  }
  j["unlistedFaults"] = diags.unlistedFaults();
  j["unlistedWarnings"] = diags.unlistedWarnings();
}

}  // namespace sc
