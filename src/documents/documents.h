// The driver's documents for any scenario: the timetable card, the slowdown order and the
// notes, made from what the readers took from the two texts (documents/service.h) in the forms
// of the built-in ones (sources/document_forms.h). Windows-1252, CR LF after every line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/build.h"
#include "compiler/compiler.h"

namespace sc {

class FileSet;

namespace documents {

// What the texts do not give; empty: the form's placeholder.
struct DocumentOptions {
  std::string classification{};    // the train's category ("IC")
  std::string brakedMassTonnes{};  // "800"
  std::string speedClass{};        // "200"
};

// Each document as its lines. A name or value longer than its cell is cut there, with a
// warning (-Wcut-name) through the build's diagnostics.
std::vector<std::string> timetableCardLines(Build& b, const DocumentOptions& options = {});
std::vector<std::string> slowdownOrderLines(Build& b);
std::vector<std::string> notesLines(const Build& b);

// The bytes of the three documents, in the order the build writes them.
struct Documents {
  std::string notes;
  std::string slowdownOrder;
  std::string timetableCard;
};
Documents makeDocuments(Build& b, const DocumentOptions& options = {});

// The documents compile would write with this outcome, made in memory and dropped, for the
// warnings they give (check, the viewer and the editor say what compile says).
void warnAsCompileWould(Build& b, const CompileOutcome& outcome,
                        const DocumentOptions& options = {});

// The documents' files in `folder`, named after the build's scenario: notes, slowdown order,
// timetable card.
std::vector<std::filesystem::path> documentFiles(const Build& b,
                                                 const std::filesystem::path& folder);
// Stages the three documents into a delivery, in that order.
void stageDocuments(FileSet& set, const Build& b, const std::filesystem::path& folder,
                    const Documents& d);

}  // namespace documents
}  // namespace sc
