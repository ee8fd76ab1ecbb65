#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mj {

// The e-mail through which a tournament winner claims a prize: a mailto link to the address
// the server names, with the account in the subject and the account and claim code in the body.
class PrizeMail {
 public:
  static constexpr std::string_view kSubjectPrefix = "Ralgo2-錦標賽 領獎:";

  // Percent-encodes the UTF-8 bytes of text: every byte outside printable ASCII, the space and
  // the characters that mean something in a link become "%" and two lower-case hex digits.
  static std::string MyEscapeURL(std::string_view text);

  // "mailto:" + email + "?subject=" + subject + "&body=" + body. Nothing when email is not a
  // plain address (letters, digits, "._+-" before one "@", a domain of letters, digits, "." and
  // "-"): the address comes from the server unescaped, and anything else could add recipients
  // or fields to the mail.
  static std::optional<std::string> Link(std::string_view email, std::string_view account,
                                         std::string_view claimCode);

  static bool IsPlainAddress(std::string_view email);
};

}  // namespace mj
