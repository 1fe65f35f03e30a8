// The notes: the train, its origin and destination, and the start clock, in the manner of the
// built-in notes.
#include "documents/cell_text.h"
#include "documents/documents.h"
#include "documents/service.h"
#include "sources/document_forms.h"

namespace sc::documents {

std::vector<std::string> notesLines(const Build& b) {
  namespace notes = forms::notes;
  const Service s = serviceOf(b);
  const Station* from = s.origin();
  const Station* to = s.destination();
  const std::string origin = from != nullptr ? titleCase(from->name) : std::string();
  const std::string destination = to != nullptr ? titleCase(to->name) : std::string();

  std::vector<std::string> out;
  std::string title = std::string(notes::kTitleLead) + s.trainNumber;
  if (from != nullptr) {
    title += std::string(notes::kTitleFrom) + origin + std::string(notes::kTitleTo) + destination;
  }
  out.push_back(title + std::string(notes::kTitleTail));
  if (from != nullptr) {
    out.push_back(std::string(notes::kRouteLead) + origin + std::string(notes::kRouteJoin) +
                  destination + std::string(notes::kRouteTail));
  }
  out.push_back(std::string(notes::kClockLead) + clockTime(s.clock, notes::kClockSeparator, true) +
                std::string(notes::kClockTail));
  // Late: the clock starts a whole minute or more after the origin's departure.
  if (from != nullptr && from->time != 0 && s.clock - from->time >= 60) {
    out.push_back(std::string(notes::kLateLead) + origin + std::string(notes::kLateMiddle) +
                  std::to_string((s.clock - from->time) / 60) + std::string(notes::kLateTail));
  }
  out.emplace_back(notes::kGreeting);
  return out;
}

}  // namespace sc::documents
