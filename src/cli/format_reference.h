// The reference for authors, printed from the format tables, the error table with its
// examples and the warning table: docs/FORMAT.md whole, and the entries `explain` shows (a
// row kind, an error number, a warning). The file is this text; a test keeps it so.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/formats.h"

namespace sc {

// docs/FORMAT.md.
std::string formatReference();

// The entry of one row kind, one error number, one warning, as the reference writes it.
std::string rowEntry(const format::RowInfo& row);
std::string errorEntry(int32_t number);
std::string warningEntry(std::string_view name);

// What `explain TOPIC` shows: an error number ("16", "E16"), a keyword ("segnale", "numero
// vetture", "curvas3"; letter case ignored, and a field that holds a keyword by the reader's
// test), an anchor of the reference, or a warning ("unknown-keyword", "-Wunknown-keyword").
// None when the topic is none of these.
std::optional<std::string> explainTopic(std::string_view topic);

// `explain`: the topic's entry (its words joined by blanks), or the whole reference with all;
// exit status 64 for a topic that is none of the above, or for neither.
int runExplain(const std::vector<std::string>& topic, bool all, std::ostream& out,
               std::ostream& err);

}  // namespace sc
