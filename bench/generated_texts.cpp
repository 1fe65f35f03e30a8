// Writes the two source texts of a generated scenario of LENGTH metres into FOLDER, under the
// built-in scenario's names, for the benchmarks that run the program on them (the viewer's).
//
//   sc_generated_texts LENGTH FOLDER
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "driver/driver.h"
#include "io/file_io.h"
#include "model/scenario_files.h"
#include "scenario_generator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sc_generated_texts LENGTH FOLDER\n");
    return 64;
  }
  const long length = std::strtol(argv[1], nullptr, 10);
  if (length <= 0 || length > 1000000) {
    std::fprintf(stderr, "sc_generated_texts: LENGTH runs from 1 to 1000000 m\n");
    return 64;
  }
  try {
    std::filesystem::create_directories(argv[2]);
    sc::ScenarioFiles files{argv[2], sc::kScenarioName, sc::kTrainNumber};
    sc::bench::GeneratedScenario g = sc::bench::generateScenario(static_cast<int32_t>(length));
    sc::replaceFile(files.lineDescription(), g.line);
    sc::replaceFile(files.trainDescription(), g.train);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sc_generated_texts: %s\n", e.what());
    return 3;
  }
  return 0;
}
