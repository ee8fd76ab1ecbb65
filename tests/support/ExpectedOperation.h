#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "protocol/MJ13Message.h"
#include "protocol/RecordCodec.h"
#include "support/TableText.h"
#include "wire/ParameterTable.h"

namespace mj::test {

// What the client should send next: an operation code, optionally the byte sub-code under key
// 0 (for operation 5 the table message code), and a check of the rest. Mismatch() says in words
// why an operation is not the one expected, for the failure message.
class ExpectedOperation {
 public:
  // Why the parameters (whose code and sub-code already matched) are wrong; empty when right.
  using Check = std::function<std::optional<std::string>(const ParameterTable& params)>;

  ExpectedOperation(std::uint8_t code, std::optional<std::uint8_t> subCode, Check check,
                    std::string description);

  // Operation `code` with any parameters.
  static ExpectedOperation Code(std::uint8_t code);
  // Operation `code` whose key 0 is the byte `subCode`; the other keys are not looked at.
  static ExpectedOperation Sub(std::uint8_t code, std::uint8_t subCode);
  // The table's ready message: operation 5 with key 0 = 2 and nothing else.
  static ExpectedOperation Ready();

  // Operation 5 with this message code and a record under key 1 that decodes with R::ToData
  // into one equal to `expected`.
  template <class R>
  static ExpectedOperation Table(ClientMJ13Code code, const R& expected) {
    const std::string name = TableText::RecordName<R>();
    return TableCheck<R>(
        code,
        [expected, name](const R& got) -> std::optional<std::string> {
          if (got == expected) return std::nullopt;
          const ParameterTable want = RecordCodec::Encode(expected);
          const ParameterTable have = RecordCodec::Encode(got);
          return name + " differs at " + TableText::FirstDifference(want, have) + "\n  expected " +
                 TableText::Print(want) + "\n  received " + TableText::Print(have);
        },
        name + " " + TableText::Print(RecordCodec::Encode(expected)),
        RecordCodec::Encode(expected));
  }

  // The same, with a predicate over the decoded record; `description` says what it wants
  // ("a discard of 23").
  template <class R, class Predicate>
  static ExpectedOperation TableWhere(ClientMJ13Code code, Predicate predicate,
                                      std::string description) {
    const std::string name = TableText::RecordName<R>();
    return TableCheck<R>(
        code,
        [predicate = std::move(predicate), name,
         description](const R& got) -> std::optional<std::string> {
          if (predicate(got)) return std::nullopt;
          return name + " " + TableText::Print(RecordCodec::Encode(got)) + " is not " + description;
        },
        name + ", " + description, std::nullopt);
  }

  // Empty when the operation is this one; else why not.
  std::optional<std::string> Mismatch(std::uint8_t code, const ParameterTable& params) const;
  // "operation 5/12 with SelectMJ13Data {...}".
  const std::string& Description() const { return description_; }

 private:
  template <class R, class RecordCheck>
  static ExpectedOperation TableCheck(ClientMJ13Code code, RecordCheck check,
                                      const std::string& what,
                                      std::optional<ParameterTable> expected) {
    const std::string name = TableText::RecordName<R>();
    return ExpectedOperation(
        MJ13Message::kOperationCode, static_cast<std::uint8_t>(code),
        [check = std::move(check), name, expected = std::move(expected)](
            const ParameterTable& params) -> std::optional<std::string> {
          const ParameterTable* record = params.Find<ParameterTable>(1);
          if (record == nullptr) return std::string("key 1 holds no nested record table");
          const std::optional<R> decoded = R::ToData(*record);
          if (!decoded) {
            std::string why = "key 1 does not decode as " + name;
            if (expected) {
              why +=
                  "; against the one expected, " + TableText::FirstDifference(*expected, *record);
            }
            return why;
          }
          return check(*decoded);
        },
        "with " + what);
  }

  std::uint8_t code_;
  std::optional<std::uint8_t> subCode_;
  Check check_;
  std::string description_;
};

}  // namespace mj::test
