/*
 * Renders a step as the phrase that ScriptedServer puts in brackets in its failure messages; each
 * kind prints just the fields it uses, so a drop shows none.
 */
#include "support/ScriptStep.h"

#include "support/TableText.h"

namespace mj::test {

std::string ScriptStep::Describe() const {
  switch (kind) {
    case Kind::kSend:
      return "send event " + std::to_string(code) + " " + TableText::Print(params);
    case Kind::kExpect:
      return "expect " + (expected ? expected->Description() : std::string("nothing")) +
             " within " + std::to_string(frames) + " frames";
    case Kind::kWait:
      return "wait " + std::to_string(frames) + " frames";
    case Kind::kDrop:
      return "drop the client";
  }
  return "?";
}

}  // namespace mj::test
