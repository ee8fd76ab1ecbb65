#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "wire/ParameterTable.h"

namespace mj::server {

// A player with no connection in a seat that has no person. The host hands it the events a
// client of that seat would get and applies its answers as that seat's operations, so the
// table cannot tell it from a person.
class SeatBot {
 public:
  using Factory = std::function<std::unique_ptr<SeatBot>()>;

  virtual ~SeatBot() = default;
  // The ready message a client sends when the table scene starts.
  virtual ParameterTable Hello() = 0;
  // The operations (operation 5 parameters) answering one event 5.
  virtual std::vector<ParameterTable> OnMessage(const ParameterTable& event) = 0;
};

}  // namespace mj::server
