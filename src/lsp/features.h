// What the server answers about a compiled pair of texts: the diagnostics, and the requests
// of the editor, each as the JSON of its protocol result. Every fact about rows comes from the
// format tables (text_rows.h) and every fact about faults from the error table and the
// diagnostics engine.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "lsp/scenario.h"

namespace sc::lsp {

// The URI of each text of the pair.
using UriOf = std::function<std::string(TextKind)>;

// The diagnostics of one text of the pair (Diagnostic[]), each linked to its entry in the
// format reference (docs/FORMAT.md) when the reference's URI is given.
nlohmann::json diagnosticsOf(const Analysis& a, TextKind kind, const UriOf& uriOf,
                             const std::string& reference);

nlohmann::json hover(const Analysis& a, TextKind kind, Position at);
nlohmann::json inlayHints(const Analysis& a, TextKind kind, Range range);
nlohmann::json signatureHelp(const Analysis& a, TextKind kind, Position at);
nlohmann::json completion(const Analysis& a, TextKind kind, Position at);
nlohmann::json documentSymbols(const Analysis& a, TextKind kind);
nlohmann::json definition(const Analysis& a, TextKind kind, Position at, const UriOf& uriOf);
nlohmann::json codeActions(const Analysis& a, TextKind kind, Range range, const UriOf& uriOf);
// Edits that lay the rows out as the decompiler does, or none when the layout would change
// what the compiler reads.
nlohmann::json formatting(const Analysis& a, TextKind kind);

nlohmann::json toJson(const Position& p);
nlohmann::json toJson(const Range& r);
Position positionOf(const nlohmann::json& j);
// A whole number of a message; a json::type_error for anything else.
int64_t wholeNumber(const nlohmann::json& j);
Range rangeOf(const nlohmann::json& j);

}  // namespace sc::lsp
