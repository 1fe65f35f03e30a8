// The names of the files of one scenario, formed from its scenario name and train number.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sc {

// The names of every file of a scenario S with train number T, in one folder. The compiled
// files may go to a folder of their own (compiledFolder, when set).
struct ScenarioFiles {
  std::filesystem::path folder;
  std::string scenarioName;
  std::string trainNumber;
  std::filesystem::path compiledFolder{};

  std::filesystem::path lineDescription() const { return at(scenarioName + "_linea.txt"); }
  std::filesystem::path trainDescription() const { return at(train() + "-.txt"); }
  std::filesystem::path notes() const { return at(train() + "_note.txt"); }
  std::filesystem::path slowdownOrder() const { return at(train() + "_rallentamenti.txt"); }
  std::filesystem::path timetableCard() const { return at(train() + "_scheda_treno.txt"); }
  std::filesystem::path planFile() const { return compiled(scenarioName + "_linea.dat"); }
  std::filesystem::path recordFile() const { return compiled(train() + ".sim"); }
  std::filesystem::path cellFile() const { return compiled(train() + ".dat"); }

  // The five texts in the order the build writes them: the two source texts, then the
  // notes, the slowdown order and the timetable card.
  std::vector<std::filesystem::path> texts() const {
    return {lineDescription(), trainDescription(), notes(), slowdownOrder(), timetableCard()};
  }
  // The compiled files in the order they are written; the plan file only with the plan.
  std::vector<std::filesystem::path> compiledFiles(bool withPlan = true) const {
    std::vector<std::filesystem::path> files;
    if (withPlan) files.push_back(planFile());
    files.push_back(recordFile());
    files.push_back(cellFile());
    return files;
  }

 private:
  std::string train() const { return scenarioName + "_" + trainNumber; }
  std::filesystem::path at(const std::string& name) const { return folder / name; }
  std::filesystem::path compiled(const std::string& name) const {
    return (compiledFolder.empty() ? folder : compiledFolder) / name;
  }
};

}  // namespace sc
