// A scenario as the editor meets it: the line text "S_linea.txt" and the train text
// "S_T-.txt" of one folder, each the open buffer when the client holds it open, the file on
// disk otherwise, compiled together in memory as `check` compiles them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compiler/build.h"
#include "lsp/document.h"
#include "lsp/text_rows.h"

namespace sc::lsp {

// What a file's name makes of it: a line text of scenario S, or a train text.
struct SourceName {
  TextKind kind;
  std::filesystem::path folder;
  std::string file;      // the file name
  std::string scenario;  // of a line text; of a train text, only once paired
  std::string trainNumber;
};
std::optional<SourceName> sourceNameOf(const std::filesystem::path& path);

// The texts the server can see: the open buffers, by path, and the folder's files.
struct TextSource {
  // The open buffer at a path, or null.
  std::function<const Document*(const std::filesystem::path&)> open;
  // The file names of the open buffers and of the files in a folder.
  std::function<std::vector<std::string>(const std::filesystem::path&)> namesIn;
};

// One text of a compiled pair.
struct PairText {
  std::filesystem::path path;  // empty when the text is missing
  std::string label;           // the file name the compiler places its diagnostics in
  std::string bytes;           // Windows-1252
  std::vector<EncodingProblem> problems;
  std::string tooLarge;  // why the text was not compiled
  bool open = false;
  LineIndex lines;
  std::vector<TextRow> rows;  // one for each line
};

// A pair compiled: both texts, the model and every diagnostic `check` would list.
struct Analysis {
  std::string scenario;
  std::string trainNumber;
  PairText line;
  PairText train;
  std::string missing;  // the partner that is missing, said to the author; empty when whole
  std::unique_ptr<Build> build;
  std::vector<Diagnostic> diagnostics;

  PairText& text(TextKind kind) { return kind == TextKind::Line ? line : train; }
  const PairText& text(TextKind kind) const { return kind == TextKind::Line ? line : train; }
  // The text a diagnostic's file label names, or null.
  const PairText* textOf(const std::string& label) const;
};

// The partner of a text and the names of the pair. Always succeeds for a source name; the
// partner's path is empty when there is none.
struct Pairing {
  std::filesystem::path linePath;
  std::filesystem::path trainPath;
  std::string scenario;
  std::string trainNumber;
};
Pairing pairOf(const SourceName& name, const TextSource& source);

// Reads both texts of a pairing (open buffer or disk) and compiles them.
std::unique_ptr<Analysis> analyse(const Pairing& pairing, const TextSource& source);

}  // namespace sc::lsp
