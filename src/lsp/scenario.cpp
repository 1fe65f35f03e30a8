#include "lsp/scenario.h"

#include <algorithm>

#include "compiler/compiler.h"
#include "documents/documents.h"
#include "io/file_io.h"

namespace sc::lsp {
namespace {

constexpr std::string_view kLineSuffix = "_linea.txt";
constexpr std::string_view kTrainSuffix = "-.txt";

// What stands in for a missing partner: a line of the longest length a route may have, so
// that a train text alone is checked for all but its positions against the real line; a train
// text of no rows, so that a line text alone is checked whole.
constexpr const char* kStandInLine = "[generale]\r\nlunghezza percorso, 1000000\r\n[fine]\r\n";
constexpr const char* kStandInTrain = "[generale]\r\n[fine]\r\n";

bool isTrainName(const std::string& file) {
  return file.size() > kTrainSuffix.size() && file.ends_with(kTrainSuffix);
}

}  // namespace

std::optional<SourceName> sourceNameOf(const std::filesystem::path& path) {
  const std::string file = path.filename().string();
  SourceName n{TextKind::Line, path.parent_path(), file, {}, {}};
  if (file.size() > kLineSuffix.size() && file.ends_with(kLineSuffix)) {
    n.scenario = file.substr(0, file.size() - kLineSuffix.size());
    return n;
  }
  if (isTrainName(file) && file.find('_') != std::string::npos) {
    n.kind = TextKind::Train;
    // Until a line text pairs it, the scenario name runs to the last underscore.
    const std::string stem = file.substr(0, file.size() - kTrainSuffix.size());
    const size_t cut = stem.rfind('_');
    n.scenario = stem.substr(0, cut);
    n.trainNumber = stem.substr(cut + 1);
    if (n.scenario.empty() || n.trainNumber.empty()) return std::nullopt;
    return n;
  }
  return std::nullopt;
}

Pairing pairOf(const SourceName& name, const TextSource& source) {
  Pairing p;
  std::vector<std::string> names = source.namesIn(name.folder);
  std::sort(names.begin(), names.end());
  if (name.kind == TextKind::Line) {
    p.linePath = name.folder / name.file;
    p.scenario = name.scenario;
    const std::string prefix = name.scenario + "_";
    // An open train text first, then the first on disk by name.
    std::string chosen;
    for (const std::string& f : names) {
      if (!isTrainName(f) || !f.starts_with(prefix) ||
          f.size() <= prefix.size() + kTrainSuffix.size()) {
        continue;
      }
      const bool open = source.open(name.folder / f) != nullptr;
      if (chosen.empty() || (open && source.open(name.folder / chosen) == nullptr)) chosen = f;
    }
    if (!chosen.empty()) {
      p.trainPath = name.folder / chosen;
      p.trainNumber =
          chosen.substr(prefix.size(), chosen.size() - prefix.size() - kTrainSuffix.size());
    }
    return p;
  }
  p.trainPath = name.folder / name.file;
  p.scenario = name.scenario;
  p.trainNumber = name.trainNumber;
  // The longest scenario name of a line text in the folder that begins the train text's name.
  std::string best;
  for (const std::string& f : names) {
    if (f.size() <= kLineSuffix.size() || !f.ends_with(kLineSuffix)) continue;
    const std::string s = f.substr(0, f.size() - kLineSuffix.size());
    if (name.file.size() > s.size() + 1 + kTrainSuffix.size() && name.file.starts_with(s + "_") &&
        s.size() > best.size()) {
      best = s;
    }
  }
  if (!best.empty()) {
    p.linePath = name.folder / (best + std::string(kLineSuffix));
    p.scenario = best;
    p.trainNumber =
        name.file.substr(best.size() + 1, name.file.size() - best.size() - 1 - kTrainSuffix.size());
  }
  return p;
}

const PairText* Analysis::textOf(const std::string& label) const {
  if (!line.path.empty() && label == line.label) return &line;
  if (!train.path.empty() && label == train.label) return &train;
  return nullptr;
}

namespace {

void load(PairText& t, const std::filesystem::path& path, const TextSource& source) {
  t.path = path;
  if (path.empty()) return;
  if (const Document* d = source.open(path)) {
    t.open = true;
    if (d->utf8().size() > 4 * kMaxSourceTextBytes) {
      t.tooLarge = "the text is larger than the " + std::to_string(kMaxSourceTextBytes >> 20) +
                   " MiB a source text can have; it is not compiled";
      return;
    }
    CodePageImage image = codePageImage(d->utf8());
    t.bytes = std::move(image.bytes);
    t.problems = std::move(image.problems);
  } else {
    try {
      t.bytes = readFile(path);
    } catch (const FileError& e) {
      t.tooLarge = "cannot read " + path.string() + ": " + e.reason();
      t.path.clear();
      return;
    }
  }
  if (t.bytes.size() > kMaxSourceTextBytes) {
    t.tooLarge = "the text is " + std::to_string(t.bytes.size()) + " bytes long, more than the " +
                 std::to_string(kMaxSourceTextBytes) +
                 " bytes a source text can have; it is "
                 "not compiled";
    t.bytes.clear();
    t.bytes.shrink_to_fit();
  }
}

}  // namespace

std::unique_ptr<Analysis> analyse(const Pairing& pairing, const TextSource& source) {
  auto a = std::make_unique<Analysis>();
  a->scenario = pairing.scenario;
  a->trainNumber = pairing.trainNumber;
  a->build =
      std::make_unique<Build>(std::filesystem::path(), pairing.scenario, pairing.trainNumber, 1);
  a->line.label = a->build->files.lineDescription().filename().string();
  a->train.label = a->build->files.trainDescription().filename().string();
  load(a->line, pairing.linePath, source);
  load(a->train, pairing.trainPath, source);
  if (pairing.linePath.empty()) {
    a->missing = "no line text " + a->line.label +
                 " in this folder, open or on disk: the train text is checked alone, against a "
                 "line of the greatest length";
  } else if (pairing.trainPath.empty()) {
    a->missing = "no train text " + pairing.scenario +
                 "_T-.txt in this folder, open or on disk: the line text is checked alone";
  }
  if (!a->line.tooLarge.empty() || !a->train.tooLarge.empty()) {
    a->build.reset();
    return a;
  }

  const bool lineHere = !a->line.path.empty();
  const bool trainHere = !a->train.path.empty();
  const std::string lineText = lineHere ? a->line.bytes : kStandInLine;
  const std::string trainText = trainHere ? a->train.bytes : kStandInTrain;
  // With both texts at hand, the documents compile would write give their warnings too, as in
  // check; a stand-in text would give documents of no one's scenario.
  checkModel(*a->build, lineText, trainText, [&](Build& b, const CompileOutcome& o) {
    if (lineHere && trainHere) documents::warnAsCompileWould(b, o);
  });
  // What the compile said of a stand-in text is not the author's.
  for (const Diagnostic& d : a->build->diags.listed()) {
    if (!d.place.file.empty() && a->textOf(d.place.file) == nullptr) continue;
    a->diagnostics.push_back(d);
  }
  // The plan is not shown in the editor: it is let go of at once.
  a->build->track.trackPlan.reset();
  for (TextKind k : {TextKind::Line, TextKind::Train}) {
    PairText& t = a->text(k);
    if (t.path.empty()) continue;
    t.lines = LineIndex(t.bytes);
    t.rows = textRows(k, t.bytes);
  }
  return a;
}

}  // namespace sc::lsp
