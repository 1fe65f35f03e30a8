// File URIs of the protocol and the paths they name ("file:///home/a/x.txt",
// "file:///c%3A/Users/a/x.txt" on Windows).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sc::lsp {

// The path of a file URI; none for another scheme or a malformed escape.
std::optional<std::filesystem::path> pathOfUri(std::string_view uri);
// The file URI of an absolute path.
std::string uriOfPath(const std::filesystem::path& path);

}  // namespace sc::lsp
