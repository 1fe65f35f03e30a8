// Beside the error table: for each error number, a small example that raises it and how to
// mend it, as `explain N` and docs/FORMAT.md show them. An example is a few rows put into a
// clean scenario at a given line (after it, or in its place); the tests compile each one into
// a clean short scenario and expect its number as the first fault.
#pragma once

#include <cstdint>
#include <span>

#include "compiler/formats.h"

namespace sc {

struct ErrorExample {
  enum class Edit : uint8_t { After, Replace };

  int32_t number;
  format::Text text;  // the text the rows go into
  const char* at;     // the line of a clean text they follow or replace ("[segnali]")
  Edit edit;
  const char* rows;   // one row per line; empty when no few rows can show it
  const char* cause;  // why the example raises the error
  const char* mend;   // how to mend it
};

// One example for every number of the error table, in its order.
std::span<const ErrorExample> errorExamples();
const ErrorExample* errorExample(int32_t number);

}  // namespace sc
