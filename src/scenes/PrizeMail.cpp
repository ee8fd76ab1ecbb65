/*
 * Puts together the mailto link for a prize claim: the address is checked and inserted as it is,
 * while subject and body are percent-encoded, so their content cannot end a field or start
 * another.
 */
#include "scenes/PrizeMail.h"

#include <algorithm>

namespace mj {
namespace {

constexpr std::string_view kEscaped = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string PrizeMail::MyEscapeURL(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char c : text) {
    // char may be signed, and a UTF-8 byte above 127 would then be negative and give a wrong index
    // into kHex. For ':' (0x3a) the two digits are '3' and 'a', giving "%3a".
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b > 126 || b == ' ' || kEscaped.find(c) != std::string_view::npos) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0f];
    } else {
      out += c;
    }
  }
  return out;
}

bool PrizeMail::IsPlainAddress(std::string_view email) {
  const std::size_t at = email.find('@');
  // Rejects a missing "@" and an empty part on either side. A second "@" ends up in domain, whose
  // character test refuses it.
  if (at == std::string_view::npos || at == 0 || at + 1 >= email.size()) return false;
  const std::string_view local = email.substr(0, at);
  const std::string_view domain = email.substr(at + 1);
  const bool localOk = std::all_of(local.begin(), local.end(), [](char c) {
    return IsAlnum(c) || c == '.' || c == '_' || c == '+' || c == '-';
  });
  const bool domainOk = std::all_of(domain.begin(), domain.end(),
                                    [](char c) { return IsAlnum(c) || c == '.' || c == '-'; });
  return localOk && domainOk;
}

std::optional<std::string> PrizeMail::Link(std::string_view email, std::string_view account,
                                           std::string_view claimCode) {
  if (!IsPlainAddress(email)) return std::nullopt;
  std::string subject(kSubjectPrefix);
  subject += account;
  std::string body(account);
  // After encoding, this separator reads "%20%0a".
  body += " \n";
  body += claimCode;
  std::string link = "mailto:";
  link += email;
  link += "?subject=";
  link += MyEscapeURL(subject);
  link += "&body=";
  link += MyEscapeURL(body);
  return link;
}

}  // namespace mj
