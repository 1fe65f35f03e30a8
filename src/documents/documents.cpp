/*
 * Makes the three driver documents in memory from a build and stages them as files. Documents,
 * documentFiles and stageDocuments share the order notes, slowdown order, timetable card, so the
 * indexes in stageDocuments rely on it.
 */
#include "documents/documents.h"

#include "io/file_io.h"
#include "sources/line_list.h"

namespace sc::documents {

Documents makeDocuments(Build& b, const DocumentOptions& options) {
  return {renderLines(notesLines(b)), renderLines(slowdownOrderLines(b)),
          renderLines(timetableCardLines(b, options))};
}

std::vector<std::filesystem::path> documentFiles(const Build& b,
                                                 const std::filesystem::path& folder) {
  // A copy, so the build's own folder stays unchanged.
  ScenarioFiles files = b.files;
  files.folder = folder;
  return {files.notes(), files.slowdownOrder(), files.timetableCard()};
}

void stageDocuments(FileSet& set, const Build& b, const std::filesystem::path& folder,
                    const Documents& d) {
  const auto files = documentFiles(b, folder);
  set.stage(files[0], d.notes);
  set.stage(files[1], d.slowdownOrder);
  set.stage(files[2], d.timetableCard);
}

void warnAsCompileWould(Build& b, const CompileOutcome& outcome, const DocumentOptions& options) {
  // The documents are made only for their warnings and dropped; any other outcome makes none.
  if (outcome.end == CompileOutcome::End::Written) makeDocuments(b, options);
}

}  // namespace sc::documents
