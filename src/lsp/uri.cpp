#include "lsp/uri.h"

#include <cctype>

namespace sc::lsp {
namespace {

// Returns -1 for a byte that is not a hex digit, so callers test for a negative result.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isDriveLetter(std::string_view s) {
  return s.size() >= 3 && s[0] == '/' &&
         ((s[1] >= 'a' && s[1] <= 'z') || (s[1] >= 'A' && s[1] <= 'Z')) && s[2] == ':';
}

}  // namespace

std::optional<std::filesystem::path> pathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size()) return std::nullopt;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(uri[i])) != kScheme[i]) return std::nullopt;
  }
  uri.remove_prefix(kScheme.size());
  // The authority (a host name) is passed over: only local files are read.
  const size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  uri.remove_prefix(slash);
  std::string path;
  for (size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] == '%') {
      // An escape needs two hex digits after '%'. "%4" at the end or "%G1" makes the whole URI
      // fail rather than being kept as literal text.
      if (i + 2 >= uri.size() || hexValue(uri[i + 1]) < 0 || hexValue(uri[i + 2]) < 0) {
        return std::nullopt;
      }
      // For example, "%3A" gives 3*16+10 = 58, which is ':'.
      path += static_cast<char>(hexValue(uri[i + 1]) * 16 + hexValue(uri[i + 2]));
      i += 2;
    } else if (uri[i] == '?' || uri[i] == '#') {
      break;
    } else {
      path += uri[i];
    }
  }
#ifdef _WIN32
  if (isDriveLetter(path)) path.erase(0, 1);
#else
  (void)isDriveLetter;
#endif
  // The decoded bytes are taken as UTF-8 when the path is built.
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string uriOfPath(const std::filesystem::path& path) {
  const std::u8string u = path.generic_u8string();
  std::string p(u.begin(), u.end());
  // A relative or drive path such as "C:/x" becomes "/C:/x", so three slashes follow the scheme.
  if (!p.empty() && p.front() != '/') p.insert(0, "/");
  std::string out = "file://";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : p) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("-._~/").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace sc::lsp
