// `compile`: the scenario authors' way through the compiler, and the names of a scenario.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "documents/documents.h"

namespace sc {

struct CompileOptions {
  std::filesystem::path line;
  std::filesystem::path train;
  std::filesystem::path output = ".";
  std::string scenario;     // empty: from the line text's file name (NAME_linea.txt)
  std::string trainNumber;  // empty: from the train text's file name (NAME_T-.txt)
  bool noPlan = false;
  bool json = false;
  std::vector<std::string> warningFlags;  // the values of -W options
  bool werror = false;
  std::string inputEncoding;  // empty or "windows-1252": as read; "utf-8": converted
  // The driver's documents beside the compiled files (Beside), left out (None), or alone
  // without the compiled files (Only, the `documents` command).
  enum class Documents : uint8_t { Beside, None, Only };
  Documents documents = Documents::Beside;
  documents::DocumentOptions documentOptions;
  // (check) A text whose path is "-" is read from standard input; its messages name it so,
  // and its scenario name or train number follow from this name as from a path.
  std::string stdinName;
};

// The scenario name and train number of a compile, from the options or the file names.
struct Names {
  std::string scenario;
  std::string train;
  std::string problem;  // why they cannot be told; empty when they can
};
Names deriveNames(const CompileOptions& o);

// Compiles two source texts into the compiled files in options.output, with the driver's
// documents beside them. The author's files are only read, each once: the readers read the
// texts from memory, and the compiled files and the documents are delivered into the output
// folder as one set, all or nothing. Returns the exit status
// (0 clean, 1 fault recorded, 2 marker or code slot in use, 3 file system, 64 usage, 65 a
// text that --input-encoding cannot convert).
int runCompile(const CompileOptions& options, std::ostream& out, std::ostream& err);

// Why a value given for the documents cannot stand on them; empty when it can.
std::string checkDocumentOptions(const documents::DocumentOptions& o);

// Why a scenario name or train number cannot name files; empty when it can.
std::string checkName(const std::string& what, const std::string& name);

}  // namespace sc
