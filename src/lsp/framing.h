// The base protocol of the language server: messages framed by a header of "Name: value" lines
// ending in an empty line, of which Content-Length gives the length of the JSON body that
// follows. The reader takes bytes as they come and hands out whole bodies, and says what was
// wrong with a header it could not use; it never throws and never holds more than one
// message's bytes beyond the limit it is given.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace sc::lsp {

// What the reader made of the bytes: a body, or a fault of the framing (the bytes of a frame
// that cannot be used are dropped, and the reading goes on after them).
struct Frame {
  std::string body;
  std::string fault;  // empty for a body
};

class FrameReader {
 public:
  // A body longer than this is passed over unread; the fault says so.
  explicit FrameReader(size_t maxBody) : maxBody_(maxBody) {}

  void feed(std::string_view bytes);
  // The next frame read whole, if there is one.
  std::optional<Frame> next();

 private:
  bool parseHeader(std::string_view header, Frame& fault);

  size_t maxBody_;
  std::string buffer_;
  size_t start_ = 0;                  // where the unread bytes of buffer_ begin
  std::optional<size_t> bodyLength_;  // set while a body is being read
  size_t skipping_ = 0;               // bytes of an over-long body still to pass over
  std::deque<Frame> ready_;
};

// A body with its header, as written to the client.
std::string frame(std::string_view body);

}  // namespace sc::lsp
