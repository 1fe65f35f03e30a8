// A struct's fields by name: a tuple of {name, pointer to member}, walked in order. The model's
// records keep one such list each, next to the struct, for everything that goes through their
// fields one by one (the byte layouts, the reports, the comparison of two models).
#pragma once

#include <tuple>
#include <type_traits>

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

// The name the list gives a member; empty when the list has no such member.
template <class Fields, class Member>
constexpr const char* fieldName(const Fields& fields, Member member) {
  const char* name = "";
  forEachField(fields, [&](const char* n, auto m) {
    if constexpr (std::is_same_v<decltype(m), Member>) {
      if (m == member) name = n;
    }
  });
  return name;
}

}  // namespace sc
