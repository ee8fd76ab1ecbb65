#include "services/googleMenu.h"

#include <atomic>
#include <exception>
#include <optional>
#include <utility>

#include "engine/Debug.h"
#include "engine/Dispatcher.h"
#include "services/GamesClientConfigurationBuilder.h"
#include "services/IGamesService.h"

namespace mj {
namespace {

// The static lives inside the function, so it is constructed on first use, whatever order other
// statics are initialised in. The returned reference lets InstallPlugin assign to it.
std::shared_ptr<IGamesService>& Plugin() {
  static std::shared_ptr<IGamesService> plugin;
  return plugin;
}

Dispatcher*& MainThread() {
  static Dispatcher* dispatcher = nullptr;
  return dispatcher;
}

// Numbers the sign-ins, so that the answer to an earlier one that arrives late is ignored.
std::atomic<std::uint64_t>& Attempt() {
  static std::atomic<std::uint64_t> attempt{0};
  return attempt;
}

}  // namespace

void googleMenu::InstallPlugin(std::shared_ptr<IGamesService> plugin, Dispatcher* mainThread) {
  Plugin() = std::move(plugin);
  MainThread() = mainThread;
  // Moving the counter on makes an answer still due from the replaced service fail the comparison
  // in SignIn.
  ++Attempt();
}

void googleMenu::SignIn() {
  m_SignOK = false;
  m_SignErr = 0;
  const std::shared_ptr<IGamesService> plugin = Plugin();
  // A sign-in that cannot get an answer fails at once rather than leaving the scene waiting.
  if (!plugin) {
    m_SignErr = 1;
    return;
  }
  const GamesClientConfiguration config = GamesClientConfigurationBuilder()
                                              .EnableSavedGames()
                                              .RequestServerAuthCode(false)
                                              .RequestIdToken()
                                              .RequestEmail()
                                              .Build();
  plugin->InitializeInstance(config);
  plugin->Activate();
  if (!plugin->HasLocalUser()) {
    m_SignErr = 1;
    return;
  }
  const std::uint64_t attempt = ++Attempt();
  Dispatcher* mainThread = MainThread();
  plugin->Authenticate([attempt, mainThread](bool success) {
    auto act = [attempt, success] {
      if (Attempt() == attempt) SignInCallback(success);
    };
    if (mainThread) {
      mainThread->Post(std::move(act));
    } else {
      act();
    }
  });
}

void googleMenu::SignOut() {
  if (const std::shared_ptr<IGamesService> plugin = Plugin()) plugin->SignOut();
}

bool googleMenu::isAuthenticated() {
  const std::shared_ptr<IGamesService> plugin = Plugin();
  return plugin && plugin->IsAuthenticated();
}

void googleMenu::SignInCallback(bool success) {
  if (!success) {
    Debug::Log("Games-service sign-in failed");
    m_SignErr = 1;
    return;
  }
  const std::shared_ptr<IGamesService> plugin = Plugin();
  if (!plugin) {
    m_SignErr = 1;
    return;
  }
  m_nickName = plugin->LocalUserName();
  m_Account = plugin->LocalUserId();
  m_Token.clear();
  try {
    std::optional<std::string> token = plugin->GetIdToken();
    // An empty token is no token: the server could not accept it.
    if (token && !token->empty()) {
      m_Token = std::move(*token);
      m_SignOK = true;
    }
  } catch (const std::exception&) {
  }
  // Without a token the game server cannot take the login: a failure, not a wait for ever.
  if (!m_SignOK) m_SignErr = 1;
  // Who signed in, never the token.
  std::string line =
      m_SignOK ? "Games-service sign-in: " : "Games-service sign-in without a token: ";
  line += m_Account;
  Debug::Log(line);
}

void googleMenu::Reset() {
  // Uninstalling comes first: it voids pending answers, which could otherwise refill the fields
  // cleared below.
  InstallPlugin(nullptr, nullptr);
  m_SignOK = false;
  m_SignErr = 0;
  m_Account.clear();
  m_nickName.clear();
  m_Token.clear();
}

}  // namespace mj
