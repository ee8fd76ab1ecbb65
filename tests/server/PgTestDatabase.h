#pragma once

#include <cstdlib>
#include <optional>
#include <pqxx/pqxx>
#include <random>
#include <string>

namespace mj::test {

// The PostgreSQL the tests may use: MJ_TEST_PG_URL, a libpq connection string to a cluster
// where the tests may create databases (scripts/test starts a private one). Empty: such tests
// skip.
inline std::string PgTestUrl() {
  const char* url = std::getenv("MJ_TEST_PG_URL");
  return url != nullptr ? url : "";
}

inline constexpr const char* kNoPgMessage =
    "PostgreSQL tests skipped: MJ_TEST_PG_URL is not set (scripts/test sets it to a private "
    "cluster)";

// The same connection string, naming another database.
inline std::string PgUrlFor(const std::string& base, const std::string& database) {
  if (base.rfind("postgres", 0) == 0) {
    return base + (base.find('?') == std::string::npos ? "?" : "&") + "dbname=" + database;
  }
  return base + " dbname=" + database;
}

// A fresh database for one test, dropped with the object (and the connections left on it).
class PgTestDatabase {
 public:
  PgTestDatabase() : base_(PgTestUrl()) {
    std::random_device random;
    name_ = "t_" + std::to_string(random()) + "_" + std::to_string(random());
    pqxx::connection admin(base_);
    pqxx::nontransaction(admin).exec("CREATE DATABASE " + admin.quote_name(name_));
  }
  ~PgTestDatabase() {
    try {
      pqxx::connection admin(base_);
      pqxx::nontransaction(admin).exec("DROP DATABASE IF EXISTS " + admin.quote_name(name_) +
                                       " WITH (FORCE)");
    } catch (const std::exception&) {
      // the cluster goes with the run anyway
    }
  }
  PgTestDatabase(const PgTestDatabase&) = delete;
  PgTestDatabase& operator=(const PgTestDatabase&) = delete;

  std::string url() const { return PgUrlFor(base_, name_); }
  // Runs SQL on the database directly, as a faulty writer would.
  void Exec(const std::string& sql) const {
    pqxx::connection c(url());
    pqxx::nontransaction(c).exec(sql);
  }

 private:
  std::string base_;
  std::string name_;
};

}  // namespace mj::test
