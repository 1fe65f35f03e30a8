// The route viewer's page: one self-contained HTML file (its style, its script and its data
// inline), which opens from the file system in any current browser and loads nothing.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace sc {

// The page of the data made by viewDataOf, with the script and style carried by the program.
std::string renderViewPage(const nlohmann::json& data);

}  // namespace sc
