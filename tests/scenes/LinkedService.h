#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "net/NetService.h"
#include "support/ScriptedServer.h"
#include "wire/ParameterTable.h"

namespace mj::test {

// A connection service on a real link to a scripted server, connected before the scene under
// test starts, as the sign-in scene leaves it.
class LinkedService {
 public:
  ~LinkedService() { service.Disconnect(); }

  // Call with ASSERT_NO_FATAL_FAILURE.
  void Connect(ServerScript script) {
    server = std::make_unique<ScriptedServer>(std::move(script));
    ASSERT_TRUE(server->ConnectClient(service));
  }

  // Operation `code`/`sub` whose only other key, 1, holds exactly `value`; with no value, key 0
  // is the only key.
  static ExpectedOperation With(std::uint8_t code, std::uint8_t sub,
                                std::optional<ParameterValue> value, std::string what) {
    return ExpectedOperation(
        code, sub,
        [value](const ParameterTable& params) -> std::optional<std::string> {
          const std::size_t keys = value ? 2 : 1;
          if (params.size() != keys) {
            std::string why = "holds ";
            why += std::to_string(params.size());
            why += " keys";
            return why;
          }
          if (value && (params.Value(1) == nullptr || !(*params.Value(1) == *value))) {
            return std::string("key 1 differs");
          }
          return std::nullopt;
        },
        std::move(what));
  }

  NetService service;
  std::unique_ptr<ScriptedServer> server;
};

}  // namespace mj::test
