#include "cli/view/view_page.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/plot/svg.h"
#include "cli/view/view_assets.h"

namespace sc {
namespace {

// JSON inside a script element: "<" never stands as itself, so no text of the data can end
// the element or open a comment; a JSON reader reads the escape back as "<".
std::string scriptJson(const nlohmann::json& data) {
  const std::string dumped = data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string out;
  out.reserve(dumped.size());
  for (char c : dumped) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

// The template with each marker replaced by its value. The markers are found in the template
// alone, so no text of a value (a station's name in the data) is ever taken for one.
std::string filled(std::string_view page,
                   std::vector<std::pair<std::string_view, std::string_view>> values) {
  std::vector<std::pair<size_t, size_t>> at;  // (offset, index of the value)
  for (size_t i = 0; i < values.size(); ++i) {
    for (size_t found = page.find(values[i].first); found != std::string_view::npos;
         found = page.find(values[i].first, found + values[i].first.size())) {
      at.push_back({found, i});
    }
  }
  std::sort(at.begin(), at.end());
  std::string out;
  size_t from = 0;
  for (auto [offset, i] : at) {
    out.append(page.substr(from, offset - from));
    out.append(values[i].second);
    from = offset + values[i].first.size();
  }
  out.append(page.substr(from));
  return out;
}

}  // namespace

std::string renderViewPage(const nlohmann::json& data) {
  std::string title = "Route viewer";
  if (data.value("scenario", nlohmann::json()).is_string()) {
    title = data["scenario"].get<std::string>() + " \u2014 train " +
            data.value("train", std::string()) + " \u2014 route viewer";
  }
  const std::string titleText = svg::xml(title);
  const std::string json = scriptJson(data);
  return filled(std::string_view(assets::kViewHtml, assets::kViewHtmlSize),
                {{"@@TITLE@@", titleText},
                 {"@@DATA@@", json},
                 {"/*@@STYLE@@*/", std::string_view(assets::kViewCss, assets::kViewCssSize)},
                 {"/*@@SCRIPT@@*/", std::string_view(assets::kViewJs, assets::kViewJsSize)}});
}

}  // namespace sc
