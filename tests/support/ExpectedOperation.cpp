/*
 * Compares an operation the client sent with the one a test expects and puts any difference into
 * words. Mismatch() looks at the operation code, then at the sub-code under key 0, then at the
 * remaining parameters, and stops at the first difference, so a later check can rely on the
 * earlier ones.
 */
#include "support/ExpectedOperation.h"

namespace mj::test {

ExpectedOperation::ExpectedOperation(std::uint8_t code, std::optional<std::uint8_t> subCode,
                                     Check check, std::string description)
    : code_(code), subCode_(subCode), check_(std::move(check)) {
  // Appended piece by piece: GCC 12 gives a false -Wrestrict at -O3 for "literal" + string.
  description_ = "operation ";
  // std::to_string prints the byte as a number and not as a character, so code 5 with sub-code 12
  // reads "operation 5/12".
  description_ += std::to_string(code_);
  if (subCode_) {
    description_ += '/';
    description_ += std::to_string(*subCode_);
  }
  if (!description.empty()) {
    description_ += ' ';
    description_ += description;
  }
}

ExpectedOperation ExpectedOperation::Code(std::uint8_t code) {
  return ExpectedOperation(code, std::nullopt, nullptr, "");
}

ExpectedOperation ExpectedOperation::Sub(std::uint8_t code, std::uint8_t subCode) {
  return ExpectedOperation(code, subCode, nullptr, "");
}

ExpectedOperation ExpectedOperation::Ready() {
  return ExpectedOperation(
      MJ13Message::kOperationCode, static_cast<std::uint8_t>(ClientMJ13Code::READY),
      [](const ParameterTable& params) -> std::optional<std::string> {
        // Key 0 has already been matched when this runs, so a size of 1 means that there is no
        // other key.
        if (params.size() == 1) return std::nullopt;
        return std::string("the ready message holds key 0 only");
      },
      "(ready, key 0 only)");
}

std::optional<std::string> ExpectedOperation::Mismatch(std::uint8_t code,
                                                       const ParameterTable& params) const {
  if (code != code_) {
    return "operation " + std::to_string(code) + " instead of " + std::to_string(code_);
  }
  if (subCode_) {
    const auto sub = params.GetByte(0);
    if (!sub) return std::string("key 0 holds no byte sub-code");
    if (*sub != *subCode_) {
      const char* what = code_ == MJ13Message::kOperationCode ? "message code " : "sub-code ";
      return what + std::to_string(*sub) + " instead of " + std::to_string(*subCode_);
    }
  }
  // Code() and Sub() pass no check, and then the remaining parameters are accepted as they are.
  return check_ ? check_(params) : std::nullopt;
}

}  // namespace mj::test
