/*
 * Gives a --json run one JSON object on standard output even when the command fails before its own
 * report. The command writes through copying buffers that pass each byte on to the real streams
 * and keep a copy. If standard output stayed empty, the copy of standard error becomes the
 * object's messages, beside the exit status and its kind.
 */
#include "cli/json_outcome.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <streambuf>
#include <string>

#include "driver/exit_status.h"

namespace sc {
namespace {

// Passes everything on to another stream's buffer and keeps a copy of it.
class CopyingBuffer : public std::streambuf {
 public:
  explicit CopyingBuffer(std::streambuf* to) : to_(to) {}
  const std::string& copy() const { return copy_; }

 protected:
  int_type overflow(int_type c) override {
    // An EOF given to overflow asks for a flush, not for a character: nothing is copied, and
    // not_eof reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    copy_.push_back(traits_type::to_char_type(c));
    return to_->sputc(traits_type::to_char_type(c));
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    copy_.append(s, static_cast<size_t>(n));
    return to_->sputn(s, n);
  }
  int sync() override { return to_->pubsync(); }

 private:
  std::streambuf* to_;
  std::string copy_;
};

const char* kindOf(int status) {
  switch (status) {
    case kExitFileSystem:
      return "file fault";
    case kExitInPlace:
      return "file fault after the files were in place";
    case kExitUsage:
      return "usage error";
    case kExitBadEncoding:
      return "encoding error";
    default:
      return "failure";
  }
}

}  // namespace

int runWithJsonOutcome(bool json, std::ostream& out, std::ostream& err,
                       const std::function<int(std::ostream& out, std::ostream& err)>& run) {
  if (!json) return run(out, err);
  CopyingBuffer outCopy(out.rdbuf()), errCopy(err.rdbuf());
  std::ostream o(&outCopy), e(&errCopy);
  const int status = run(o, e);
  o.flush();
  e.flush();
  // Any byte on standard output counts as the command's own report, so no second object is added.
  if (!outCopy.copy().empty()) return status;

  nlohmann::json j;
  j["exitStatus"] = status;
  j["failure"] = kindOf(status);
  j["messages"] = nlohmann::json::array();
  std::istringstream lines(errCopy.copy());
  const std::string prefix = "scenario-compactor: ";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
    j["messages"].push_back(line);
  }
  // With replace, bytes in the messages that are not valid UTF-8 become a replacement character
  // instead of making dump throw.
  out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return status;
}

}  // namespace sc
