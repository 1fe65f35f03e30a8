#include "cli/compile_command.h"

#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/diagnostics.h"
#include "cli/source_texts.h"
#include "compiler/compiler.h"
#include "driver/driver.h"
#include "io/file_io.h"

namespace sc {

Names deriveNames(const CompileOptions& o) {
  Names n{o.scenario, o.trainNumber, {}};
  std::string lineName = o.line.filename().string();
  std::string trainName = o.train.filename().string();
  if (n.scenario.empty()) {
    if (!lineName.ends_with("_linea.txt") || lineName.size() == 10) {
      n.problem = "cannot tell the scenario name from '" + lineName +
                  "' (expected NAME_linea.txt); give --scenario";
      return n;
    }
    n.scenario = lineName.substr(0, lineName.size() - 10);
  }
  if (n.train.empty()) {
    std::string prefix = n.scenario + "_";
    if (trainName.rfind(prefix, 0) != 0 || !trainName.ends_with("-.txt") ||
        trainName.size() <= prefix.size() + 5) {
      n.problem = "cannot tell the train number from '" + trainName + "' (expected " + prefix +
                  "T-.txt); give --train-number";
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
        err << "scenario-compactor: " << output.string() << ": is the input " << input.string()
            << "; compiling would overwrite it (choose another -o)\n";
        return true;
      }
    }
  }
  return false;
}

// The outcome as one JSON object, or as diagnostics and the files written.
void report(const CompileOptions& options, const Names& names, const Build& build,
            const std::vector<SourceText>& texts, int32_t erroreNumber,
            const std::vector<std::filesystem::path>& delivered, int status, std::ostream& out,
            std::ostream& err) {
  if (options.json) {
    nlohmann::json j = outcomeJson(names, build);
    putDiagnostics(build.diags, texts, j);
    j["written"] = nlohmann::json::array();
    for (const auto& f : delivered) j["written"].push_back(f.string());
    j["exitStatus"] = status;
    out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  } else {
    if (erroreNumber != 0) err << " Errore n. " << erroreNumber << "\n";
    printDiagnostics(build.diags, texts, err);
    printUnlisted(build.diags, err);
    if (erroreNumber != 0) err << "scenario-compactor: nothing was written\n";
    for (const auto& f : delivered) out << "wrote " << f.string() << "\n";
  }
}

// The compiled files and the documents as one delivery, all or nothing: the documents never
// stand beside compiled files of another compile. The documents are made first, so that
// their warnings come before anything is staged.
std::vector<std::filesystem::path> deliver(Build& build, const CompileOptions& options) {
  using Docs = CompileOptions::Documents;
  std::optional<documents::Documents> docs;
  if (options.documents != Docs::None) {
    docs = documents::makeDocuments(build, options.documentOptions);
  }
  FileSet set;
  if (options.documents != Docs::Only) stageCompiledFiles(build, set);
  if (docs) documents::stageDocuments(set, build, options.output, *docs);
  set.commit();
  return set.destinations();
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

int runCompile(const CompileOptions& options, std::ostream& out, std::ostream& err) {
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
  try {
    texts = readSourceTexts(options, build.files);
    if (int status = convertSourceTexts(options, texts, err); status != kExitClean) return status;
    std::error_code ec;
    std::filesystem::create_directories(options.output, ec);
    if (ec) throw FileError(options.output, "cannot create the folder: " + ec.message());

    CompileOutcome outcome = compileModel(build, texts[0].content, texts[1].content);
    if (outcome.end == CompileOutcome::End::Errore) erroreNumber = outcome.erroreNumber;
    if (outcome.end == CompileOutcome::End::Written) {
      delivered = deliver(build, options);
    }
  } catch (const FileError& e) {
    return reportFileError(options, out, err, e);
  }

  const int status = exitStatusOf(build);
  report(options, names, build, texts, erroreNumber, delivered, status, out, err);
  return status;
}

}  // namespace sc
