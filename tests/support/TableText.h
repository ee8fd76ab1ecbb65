#pragma once

#include <string>
#include <typeinfo>

#include "wire/ParameterTable.h"

namespace mj::test {

// Parameter tables as text for failure messages. Every type that is not a byte carries a tag,
// so that a value sent as a 32-bit integer where a byte belongs shows as such:
// {0: 12, 1: {0: 0, 1: 2:i32, 2: bytes[23 0 0]}}.
class TableText {
 public:
  static std::string Print(const ParameterTable& table);
  static std::string Print(const ParameterValue& value);
  // Where `received` first departs from `expected` ("key 1.2[0]: expected 23, received 5");
  // empty when they are equal.
  static std::string FirstDifference(const ParameterTable& expected,
                                     const ParameterTable& received);
  // The class name of a record type ("SelectMJ13Data").
  template <class R>
  static std::string RecordName() {
    return ClassName(typeid(R).name());
  }
  // A mangled type name without its namespaces ("mj::SelectMJ13Data" as "SelectMJ13Data").
  static std::string ClassName(const char* mangled);
};

}  // namespace mj::test
