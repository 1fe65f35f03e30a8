/*
 * Splits a byte stream into message bodies framed by a Content-Length header, and frames outgoing
 * bodies the same way. feed appends bytes to buffer_ and loops: parseHeader reads a header up to
 * the blank line and sets bodyLength_, and the next pass takes that many bytes as a body. Each
 * body or fault goes on ready_ in arrival order, and next hands them out one at a time.
 */
#include "lsp/framing.h"

#include <charconv>

namespace sc::lsp {
namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";
// A header longer than this without its end is not a header.
constexpr size_t kMaxHeader = 8192;

// Only spaces and tabs are trimmed, from both ends.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Ignores ASCII case only, so "content-length" matches "Content-Length"; other bytes must be
// equal.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// Lines of other names are passed over, and a repeated Content-Length is overwritten by the last
// one. from_chars into a size_t takes digits only, so a sign, trailing text or an overflowing
// value is a fault.
bool FrameReader::parseHeader(std::string_view header, Frame& fault) {
  std::optional<size_t> length;
  while (!header.empty()) {
    size_t end = header.find("\r\n");
    std::string_view line = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 2);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      fault.fault = "a header line without a colon";
      return false;
    }
    if (!sameName(trim(line.substr(0, colon)), "Content-Length")) continue;
    std::string_view value = trim(line.substr(colon + 1));
    size_t n = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || ec != std::errc() || p != value.data() + value.size()) {
      fault.fault = "a Content-Length that is not a number";
      return false;
    }
    length = n;
  }
  if (!length) {
    fault.fault = "a header without Content-Length";
    return false;
  }
  // The body is never buffered: feed counts skipping_ bytes away, and reading resumes at the next
  // header.
  if (*length > maxBody_) {
    fault.fault = "a message of " + std::to_string(*length) + " bytes, more than the " +
                  std::to_string(maxBody_) + " this server reads";
    skipping_ = *length;
    return false;
  }
  bodyLength_ = *length;
  return true;
}

void FrameReader::feed(std::string_view bytes) {
  // Bytes of an over-long body are dropped before they reach the buffer.
  if (skipping_ > 0) {
    size_t n = std::min(skipping_, bytes.size());
    skipping_ -= n;
    bytes.remove_prefix(n);
  }
  buffer_.append(bytes);
  for (;;) {
    if (skipping_ > 0) {
      size_t n = std::min(skipping_, buffer_.size() - start_);
      skipping_ -= n;
      start_ += n;
      if (skipping_ > 0) break;
    }
    std::string_view rest = std::string_view(buffer_).substr(start_);
    if (bodyLength_) {
      if (rest.size() < *bodyLength_) break;
      ready_.push_back({std::string(rest.substr(0, *bodyLength_)), {}});
      start_ += *bodyLength_;
      bodyLength_.reset();
      continue;
    }
    size_t end = rest.find(kHeaderEnd);
    if (end == std::string_view::npos) {
      // When no header end appears within kMaxHeader bytes, all buffered bytes are dropped behind
      // one fault.
      if (rest.size() > kMaxHeader) {
        ready_.push_back({{}, "a header of more than " + std::to_string(kMaxHeader) + " bytes"});
        start_ = buffer_.size();
      }
      break;
    }
    Frame fault;
    if (!parseHeader(rest.substr(0, end), fault)) ready_.push_back(std::move(fault));
    start_ += end + kHeaderEnd.size();
  }
  // The bytes read are let go of once they are the larger part of the buffer.
  if (start_ > 0 && start_ * 2 >= buffer_.size()) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
}

std::optional<Frame> FrameReader::next() {
  if (ready_.empty()) return std::nullopt;
  Frame f = std::move(ready_.front());
  ready_.pop_front();
  return f;
}

// A 5-byte body gets "Content-Length: 5\r\n\r\n" before it.
std::string frame(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out += body;
  return out;
}

}  // namespace sc::lsp
