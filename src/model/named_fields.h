// A struct's fields by name: a tuple of {name, pointer to member}, walked in order. The model's
// records keep one such list each, next to the struct, for everything that goes through their
// fields one by one (the byte layouts, the reports, the comparison of two models).
#pragma once

#include <tuple>

namespace sc {

template <class Struct, class Type>
struct NamedField {
  const char* name;
  Type Struct::*member;
};
template <class Struct, class Type>
NamedField(const char*, Type Struct::*) -> NamedField<Struct, Type>;

// Calls visit(name, member) for each field of the list, in its order.
template <class Fields, class Visit>
constexpr void forEachField(const Fields& fields, Visit&& visit) {
  std::apply([&visit](const auto&... field) { (visit(field.name, field.member), ...); }, fields);
}

}  // namespace sc
