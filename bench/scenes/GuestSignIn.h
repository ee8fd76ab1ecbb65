#pragma once

#include <cstdint>
#include <string>

#include "support/ScriptedServer.h"
#include "wire/ParameterTable.h"

namespace mj::bench {

// A scripted server's part of a first sign-in with the device account: the registration
// answered with a password, then the login answered with `reply`.
inline test::ServerScript& GuestSignIn(test::ServerScript& script, const ParameterTable& reply,
                                       int patience) {
  return script.Expect(test::ExpectedOperation::Code(1), patience)
      .Send(1, {{0, std::uint8_t{1}}, {1, std::string("pw")}})
      .Expect(test::ExpectedOperation::Code(2), patience)
      .Send(2, reply);
}

// The login reply of a new guest with an empty wallet.
inline ParameterTable GuestLoggedIn() {
  return {{0, std::uint8_t{4}}, {1, std::int32_t{5000}}, {2, std::string("guest")},
          {3, std::int32_t{0}}, {4, std::int32_t{0}},    {5, std::int32_t{0}},
          {6, std::int32_t{0}}, {7, std::int32_t{0}}};
}

}  // namespace mj::bench
