#include "app/getMJServerMsg.h"

#include <curl/curl.h>

#include <string>
#include <utility>

namespace mj {
namespace {

// libcurl wants one global set-up before the first handle; later calls are no-ops.
bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

}  // namespace

struct getMJServerMsg::Transfer {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  std::string url;
  std::string body;
  bool overCap = false;  // the answer grew past kMaxBodyBytes and was cut off
  char error[CURL_ERROR_SIZE] = {};

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (multi != nullptr && easy != nullptr) curl_multi_remove_handle(multi, easy);
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
  }

  // Refusing a piece makes libcurl end the transfer at once with a write error.
  static size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (n > kMaxBodyBytes - t.body.size()) {
      t.overCap = true;
      return CURL_WRITEFUNC_ERROR;
    }
    t.body.append(data, n);
    return n;
  }
};

getMJServerMsg::getMJServerMsg(bool allowPlainHttp, LogSink log)
    : allowPlainHttp_(allowPlainHttp), log_(std::move(log)) {}

getMJServerMsg::~getMJServerMsg() = default;

void getMJServerMsg::DoRequest(const std::string& http) {
  isDone = false;
  JsonStr.clear();
  responseCode = 0;
  m_time = 0.0f;
  transfer_ = std::make_unique<Transfer>();
  Transfer& t = *transfer_;
  t.url = http;
  if (!CurlReady() || (t.multi = curl_multi_init()) == nullptr ||
      (t.easy = curl_easy_init()) == nullptr) {
    WriteLog(log_, "getMJServerMsg: " + http + ": the HTTP client cannot start");
    transfer_.reset();
    isDone = true;
    return;
  }
  const char* protocols = allowPlainHttp_ ? "http,https" : "https";
  curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(t.easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(t.easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(t.easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(t.easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
  // The consumers give up much earlier; these only bound a transfer nobody waits for.
  curl_easy_setopt(t.easy, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(t.easy, CURLOPT_TIMEOUT, 30L);
  // An announced length past the cap ends the transfer before the body; AppendBody catches the
  // answers that announce none.
  curl_easy_setopt(t.easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
  curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, &Transfer::AppendBody);
  curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, t.error);
  curl_multi_add_handle(t.multi, t.easy);
}

bool getMJServerMsg::Step() {
  if (!transfer_) return true;
  int running = 0;
  const CURLMcode mc = curl_multi_perform(transfer_->multi, &running);
  if (mc != CURLM_OK) {
    // The multi handle itself broke: no result will ever be reported for the transfer.
    WriteLog(log_, "getMJServerMsg: " + transfer_->url + ": " + curl_multi_strerror(mc));
    isDone = true;
    transfer_.reset();
    return true;
  }
  int queued = 0;
  while (CURLMsg* m = curl_multi_info_read(transfer_->multi, &queued)) {
    if (m->msg != CURLMSG_DONE) continue;
    Transfer& t = *transfer_;
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    responseCode = code;
    isDone = true;
    const CURLcode result = m->data.result;
    if (result != CURLE_OK) {
      std::string text = t.error[0] != '\0' ? t.error : curl_easy_strerror(result);
      if (t.overCap || result == CURLE_FILESIZE_EXCEEDED) {
        text = "the answer is longer than " + std::to_string(kMaxBodyBytes) + " bytes";
      }
      WriteLog(log_, "getMJServerMsg: " + t.url + ": " + text);
    } else if (responseCode == 200) {
      JsonStr = std::move(t.body);
    }
    transfer_.reset();
    return true;
  }
  return false;
}

bool getMJServerMsg::Get(const std::string& http) {
  execute = true;
  DoRequest(http);
  while (execute && !Step()) {
    // Waits for socket activity instead of spinning; Step itself never blocks.
    curl_multi_poll(transfer_->multi, nullptr, 0, 50, nullptr);
  }
  execute = false;
  return true;
}

void getMJServerMsg::Cancel() { execute = false; }

std::optional<WebDocument> getMJServerMsg::ParseDocument(std::string_view jsonStr) {
  if (jsonStr.size() < 3) return std::nullopt;
  return WebDocument::Parse(jsonStr.substr(3));
}

}  // namespace mj
