#include "cli/compile_command.h"

#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/diagnostics.h"
#include "cli/json_outcome.h"
#include "cli/source_texts.h"
#include "compiler/compiler.h"
#include "driver/driver.h"
#include "io/file_io.h"
#include "io/folder_lock.h"
#include "model/shown_text.h"

namespace sc {

Names deriveNames(const CompileOptions& o) {
  Names n{o.scenario, o.trainNumber, {}};
  std::string lineName = o.line.filename().string();
  std::string trainName = o.train.filename().string();
  if (n.scenario.empty()) {
    if (!lineName.ends_with("_linea.txt") || lineName.size() == 10) {
      n.problem = "cannot tell the scenario name from '" + displayText(lineName) +
                  "' (expected NAME_linea.txt); give --scenario";
      return n;
    }
    n.scenario = lineName.substr(0, lineName.size() - 10);
  }
  if (n.train.empty()) {
    std::string prefix = n.scenario + "_";
    if (trainName.rfind(prefix, 0) != 0 || !trainName.ends_with("-.txt") ||
        trainName.size() <= prefix.size() + 5) {
      n.problem = "cannot tell the train number from '" + displayText(trainName) + "' (expected " +
                  displayText(prefix) + "T-.txt); give --train-number";
      return n;
    }
    n.train = trainName.substr(prefix.size(), trainName.size() - prefix.size() - 5);
  }
  if (std::string why = checkName("scenario name", n.scenario); !why.empty()) n.problem = why;
  if (std::string why = checkName("train number", n.train); !why.empty()) n.problem = why;
  return n;
}

std::string checkName(const std::string& what, const std::string& name) {
  if (name.empty()) return "the " + what + " is empty";
  for (unsigned char c : name) {
    if (c < 0x20 || c > 0x7E) return "the " + what + " holds a character outside printable ASCII";
    if (std::strchr("/\\:*?\"<>|", c) != nullptr) {
      return "the " + what + " holds '" + std::string(1, static_cast<char>(c)) +
             "', which cannot stand in a file name";
    }
  }
  return {};
}

namespace {

// No file written may land on one of the texts it is compiled from: true (and said) when one
// would.
bool landsOnAnInput(const Build& build, const CompileOptions& options, std::ostream& err) {
  using Docs = CompileOptions::Documents;
  std::vector<std::filesystem::path> outputs;
  if (options.documents != Docs::Only) outputs = build.files.compiledFiles(!options.noPlan);
  if (options.documents != Docs::None) {
    for (auto& f : documents::documentFiles(build, options.output)) outputs.push_back(f);
  }
  for (const auto& output : outputs) {
    for (const auto& input : {options.line, options.train}) {
      if (sameFile(output, input)) {
        err << "scenario-compactor: " << displayPath(output) << ": is the input "
            << displayPath(input) << "; compiling would overwrite it (choose another -o)\n";
        return true;
      }
    }
  }
  return false;
}

// The outcome as one JSON object, or as diagnostics and the files written. lateFault: what
// failed after the files were in place.
void report(const CompileOptions& options, const Names& names, const Build& build,
            const std::vector<SourceText>& texts, int32_t erroreNumber,
            const std::vector<std::filesystem::path>& delivered, int status,
            const std::string& lateFault, std::ostream& out, std::ostream& err) {
  if (options.json) {
    nlohmann::json j = outcomeJson(names, build);
    putDiagnostics(build.diags, texts, j);
    j["written"] = nlohmann::json::array();
    for (const auto& f : delivered) j["written"].push_back(f.string());
    if (!lateFault.empty()) j["fileFault"] = lateFault;
    j["exitStatus"] = status;
    out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  } else {
    if (erroreNumber != 0) err << " Errore n. " << erroreNumber << "\n";
    printDiagnostics(build.diags, texts, err);
    printUnlisted(build.diags, err);
    if (erroreNumber != 0) err << "scenario-compactor: nothing was written\n";
    for (const auto& f : delivered) out << "wrote " << displayPath(f) << "\n";
  }
}

// The compiled files and the documents as one delivery, all or nothing: the documents never
// stand beside compiled files of another compile. The documents are made first, so that
// their warnings come before anything is staged.
// `delivered` names the files of the set before it is committed, so that a failure after
// they are in place can still say which they are.
void deliver(Build& build, const CompileOptions& options,
             std::vector<std::filesystem::path>& delivered) {
  using Docs = CompileOptions::Documents;
  std::optional<documents::Documents> docs;
  if (options.documents != Docs::None) {
    docs = documents::makeDocuments(build, options.documentOptions);
  }
  FileSet set;
  if (options.documents != Docs::Only) stageCompiledFiles(build, set);
  if (docs) documents::stageDocuments(set, build, options.output, *docs);
  delivered = set.destinations();
  set.commit();
}

// Every compiled file's name must fit in the output folder, with the temporary name beside
// it: true (and said) when one does not.
bool namesTooLong(const ScenarioFiles& files, const CompileOptions& options, std::ostream& err) {
  const size_t longest = longestDeliverableName(options.output);
  for (const auto& output : files.compiledFiles(!options.noPlan)) {
    const std::string name = output.filename().string();
    if (name.size() > longest) {
      err << "scenario-compactor: the scenario name and train number make the file name " << name
          << " " << name.size() << " bytes long; " << options.output.string()
          << " takes file names of at most " << longest
          << " bytes here (with room for the temporary file beside it)\n";
      return true;
    }
  }
  return false;
}

}  // namespace

std::string checkDocumentOptions(const documents::DocumentOptions& o) {
  const std::pair<const char*, const std::string*> values[] = {
      {"--classification", &o.classification},
      {"--braked-mass", &o.brakedMassTonnes},
      {"--speed-class", &o.speedClass}};
  for (const auto& [option, value] : values) {
    for (unsigned char c : *value) {
      if (c < 0x20 || c > 0x7E) return std::string(option) + " takes printable ASCII only";
    }
  }
  return {};
}

namespace {

int compile(const CompileOptions& options, std::ostream& out, std::ostream& err) {
  if (options.output.empty()) {
    err << "scenario-compactor: the output folder (-o) is empty\n";
    return kExitUsage;
  }
  Names names;
  WarningOptions warnings;
  if (int status = settleOptions(options, out, err, names, warnings); status != kExitClean) {
    return status;
  }

  std::vector<SourceText> texts;
  std::vector<std::filesystem::path> delivered;
  int32_t erroreNumber = 0;
  // The readers read the texts from memory; only the compiled files go to a folder.
  Build build({}, names.scenario, names.train, options.noPlan ? 0 : 1);
  build.diags.setWarningOptions(std::move(warnings));
  build.files.compiledFolder = options.output;
  if (std::string why = checkDocumentOptions(options.documentOptions); !why.empty()) {
    err << "scenario-compactor: " << why << "\n";
    return kExitUsage;
  }
  if (landsOnAnInput(build, options, err)) return kExitUsage;
  if (namesTooLong(build.files, options, err)) return kExitUsage;
  std::string lateFault;
  try {
    texts = readSourceTexts(options, build.files);
    if (int status = convertSourceTexts(options, texts, err); status != kExitClean) return status;
    std::error_code ec;
    std::filesystem::create_directories(options.output, ec);
    if (ec) throw FileError(options.output, "cannot create the folder: " + ec.message());

    // One build at a time in the output folder, until the last compiled file is in place.
    FolderLock lock =
        lockFolder(options.output, LockMode::Exclusive, folderNotice(err, options.output));
    try {
      CompileOutcome outcome = compileModel(build, texts[0].content, texts[1].content);
      if (outcome.end == CompileOutcome::End::Errore) erroreNumber = outcome.erroreNumber;
      if (outcome.end == CompileOutcome::End::Written) deliver(build, options, delivered);
    } catch (const FileError& e) {
      if (!e.inPlace()) throw;
      // The compiled files are in place; what failed came after them.
      fileFailureStatus(err, e);
      lateFault = e.what();
    }
  } catch (const FileError& e) {
    return reportFileError(options, out, err, e);
  }

  const int status = lateFault.empty() ? exitStatusOf(build) : kExitInPlace;
  report(options, names, build, texts, erroreNumber, delivered, status, lateFault, out, err);
  return status;
}

}  // namespace

int runCompile(const CompileOptions& options, std::ostream& out, std::ostream& err) {
  return runWithJsonOutcome(options.json, out, err, [&](std::ostream& o, std::ostream& e) {
    return compile(options, o, e);
  });
}

}  // namespace sc
