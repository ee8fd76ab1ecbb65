/*
 * Registers and logs in players against the store, reporting each refusal in the returned outcome.
 * Registration makes a password, hands the store only its hash and returns the plain text once.
 * Both logins look the account up by name; the device path then checks a password, while the
 * games-service path has the token verified before the store is touched and creates the account
 * when none is found. A caller tells success by registered or by a set account.
 */
#include "server/accounts/AccountService.h"

#include "server/accounts/GamesServiceVerifier.h"
#include "server/accounts/LoginReason.h"
#include "server/accounts/PasswordHasher.h"

namespace mj::server {

// Dashes stand at 8, 13, 18 and 23, so 32 hex digits and 4 dashes make the 36 characters.
// Upper-case digits are refused.
bool AccountService::IsDeviceName(const std::string& name) {
  if (name.size() != 36) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

bool AccountService::IsNickname(const std::string& nickname) {
  if (nickname.empty() || nickname.size() > 64) return false;
  for (const char c : nickname) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // count as control characters. The limit of 64 above is likewise in bytes, not letters.
    if (static_cast<unsigned char>(c) < 0x20) return false;  // no control characters
  }
  return true;
}

AccountService::RegisterOutcome AccountService::RegisterDevice(const std::string& name,
                                                               const std::string& nickname) {
  RegisterOutcome out;
  std::string password = PasswordHasher::NewPassword();
  Account account;
  account.name = name;
  account.nickname = nickname;
  account.kind = AccountKind::kDevice;
  account.passwordHash = passwords_.Hash(password);
  account.wallet = settings_.newAccountWallet;
  auto made = store_.CreateAccount(account);
  if (!made) {
    out.why = made.error().message();
    return out;
  }
  out.registered = true;
  // The plain password leaves only once the account exists; on a refusal the field stays empty.
  out.password = std::move(password);
  return out;
}

AccountService::LoginOutcome AccountService::LoginDevice(const std::string& name,
                                                         const std::string& password) {
  LoginOutcome out;
  auto found = store_.FindAccount(name);
  if (!found) {
    out.reason = LoginReason::kStoreFailure;
    out.why = found.error().message();
    return out;
  }
  // The outer result tells a failed read, the inner optional a missing account. An account of the
  // other kind is answered like a missing one, before any password check.
  if (!*found || (*found)->kind != AccountKind::kDevice) {
    out.reason = LoginReason::kNoAccount;
    out.why = "no device account of that name";
    return out;
  }
  const auto verdict = passwords_.Verify((*found)->passwordHash, password);
  if (verdict == DevicePasswords::Verdict::kWrong) {
    out.reason = LoginReason::kWrongPassword;
    out.why = "wrong password";
    return out;
  }
  if (verdict == DevicePasswords::Verdict::kRightButOld) {
    // The slow hash goes at the first good login; the next one checks the keyed form.
    const std::string keyed = passwords_.Hash(password);
    // A failed replacement only warns: the password was right, so the login goes on and a later
    // one tries again.
    if (auto replaced = store_.SetPasswordHash((*found)->id, keyed); replaced) {
      (*found)->passwordHash = keyed;
    } else {
      out.warning = "the old password hash of account " + std::to_string((*found)->id) +
                    " was not replaced: " + replaced.error().message();
    }
  }
  out.account = std::move(**found);
  return out;
}

AccountService::LoginOutcome AccountService::LoginGamesService(const std::string& identifier,
                                                               const std::string& nickname,
                                                               const std::string& token,
                                                               std::int64_t nowSeconds) {
  LoginOutcome out;
  if (verifier_ == nullptr) {
    out.reason = LoginReason::kGamesServiceOff;
    out.why = "games-service login is not configured";
    return out;
  }
  // Zero means the token holds; any other value is already the LoginReason to send, and the
  // verifier writes why itself.
  if (const std::uint8_t refused = verifier_->Verify(token, identifier, nowSeconds, &out.why)) {
    out.reason = refused;
    return out;
  }
  auto found = store_.FindAccount(identifier);
  if (!found) {
    out.reason = LoginReason::kStoreFailure;
    out.why = found.error().message();
    return out;
  }
  if (*found) {
    if ((*found)->kind != AccountKind::kGamesService) {
      out.reason = LoginReason::kNoAccount;
      out.why = "the identifier names a device account";
      return out;
    }
    out.account = std::move(**found);
    return out;
  }
  // The nickname is used only here; an account found above keeps its stored one.
  Account account;
  account.name = identifier;
  account.nickname = nickname;
  account.kind = AccountKind::kGamesService;
  account.wallet = settings_.newAccountWallet;
  auto made = store_.CreateAccount(account);
  if (!made) {
    // Two first logins racing: the other one made it.
    auto again = store_.FindAccount(identifier);
    if (again && *again) {
      out.account = std::move(**again);
      return out;
    }
    out.reason = LoginReason::kStoreFailure;
    out.why = made.error().message();
    return out;
  }
  out.account = std::move(*made);
  return out;
}

}  // namespace mj::server
