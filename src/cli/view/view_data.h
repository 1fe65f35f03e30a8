// The data of the route viewer's page: everything the page draws and shows on hover, taken
// from a compiled model (and, with the source texts, from their compile), as one JSON value.
// The page decodes nothing itself: the packings, the names of the fields and of the kinds,
// and the value names of the rows come from the model's and the format tables' one home.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "compiler/build.h"
#include "model/compiled_model.h"

namespace sc {

struct SourceText;

// What the source texts add to the page: the rows that placed the items, and the faults and
// warnings of `check`. The build is the texts' compile (its origins and diagnostics).
struct ViewSources {
  const Build* build = nullptr;
  const std::vector<SourceText>* texts = nullptr;
  // The texts do not compile to the files drawn: their rows may not be these items'.
  bool differs = false;
};

nlohmann::json viewDataOf(const CompiledModel& m, const ViewSources& sources = {});

}  // namespace sc
