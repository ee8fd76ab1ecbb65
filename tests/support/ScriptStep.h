#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "support/ExpectedOperation.h"
#include "wire/ParameterTable.h"

namespace mj::test {

// One step of a ServerScript.
struct ScriptStep {
  enum class Kind : std::uint8_t {
    kSend,    // send event `code` with `params`
    kExpect,  // wait up to `frames` frames for `expected`
    kWait,    // let `frames` frames pass; the client must stay silent meanwhile
    kDrop,    // drop the client
  };

  Kind kind = Kind::kWait;
  std::uint8_t code = 0;
  ParameterTable params;
  std::optional<ExpectedOperation> expected;
  int frames = 0;

  // "send event 5 {0: 2, ...}", "expect operation 5/12 ... within 300 frames".
  std::string Describe() const;
};

}  // namespace mj::test
