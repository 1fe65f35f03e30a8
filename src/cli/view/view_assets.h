// The route viewer's page, script and style (src/cli/view/view.html, view.js, view.css),
// carried inside the program: the build embeds the files as they are.
#pragma once

#include <cstddef>

namespace sc::assets {

extern const char kViewHtml[];
extern const std::size_t kViewHtmlSize;
extern const char kViewJs[];
extern const std::size_t kViewJsSize;
extern const char kViewCss[];
extern const std::size_t kViewCssSize;

}  // namespace sc::assets
