#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/LogSink.h"
#include "app/WebDocument.h"

namespace mj {

// Fetches one web document with an HTTP GET and exposes the outcome as plain fields that a
// scene polls once per frame. One object serves one request; a retry makes a new object.
// Dropping the object aborts its transfer.
class getMJServerMsg {
 public:
  // allowPlainHttp: whether an http:// address may be fetched (the web host setting says so
  // for a local server); otherwise only https, with certificates verified, also on redirects.
  explicit getMJServerMsg(bool allowPlainHttp = false, LogSink log = {});
  ~getMJServerMsg();
  getMJServerMsg(const getMJServerMsg&) = delete;
  getMJServerMsg& operator=(const getMJServerMsg&) = delete;

  // The documents are a few kB; a longer answer ends the fetch as a network failure as soon as
  // it passes this, so a wrong or hostile host cannot fill the memory.
  static constexpr std::size_t kMaxBodyBytes = std::size_t{1} << 20;

  // The body once a fetch finished with status 200; empty otherwise.
  std::string JsonStr;
  bool isDone = false;
  // HTTP status of the finished fetch; 0 when no HTTP answer arrived.
  std::int64_t responseCode = 0;
  // Reset to 0 when a fetch starts; the consumer advances it while it waits.
  float m_time = 0.0f;

  // Starts the fetch of http. The consumer then calls Step once per frame.
  void DoRequest(const std::string& http);
  // Advances the fetch without blocking; true once it has finished (or none was started).
  bool Step();

  // The blocking form: runs the fetch to its end unless Cancel is called meanwhile (from
  // another thread). Returns true.
  bool Get(const std::string& http);
  // Stops the loop of Get; a fetch driven by Step goes on.
  void Cancel();

  // Reads a fetched document: drops the first three bytes (the documents are stored with a
  // UTF-8 byte-order mark) and parses the rest as JSON. Nothing when it does not parse.
  static std::optional<WebDocument> ParseDocument(std::string_view jsonStr);

 private:
  struct Transfer;

  void Finish();

  bool allowPlainHttp_;
  LogSink log_;
  std::atomic<bool> execute{false};
  std::unique_ptr<Transfer> transfer_;
};

}  // namespace mj
