#pragma once

#include <cstdint>

namespace mj {

// Type tag of a table record. It never travels on the wire and is independent of the message
// code; 8 is unused.
enum class MJ13Kind : std::int32_t {
  START = 1,
  CHANGE = 2,
  CHECK = 3,
  SELECT = 4,
  MAGIC = 5,
  OPPORTUNITY = 6,
  END = 7,
  LIZH = 9,
  DONDEN = 10,
  TIPS = 11,
  SNAPSHOT = 12,
};

// Base of every table record. Records are values: copied, compared and kept in optionals,
// never deleted through this base, hence the protected non-virtual destructor. Each record's
// kFields is its wire layout, the one place its keys are written (RecordField.h); Kind is not
// in it.
class IMJ13Data {
 public:
  MJ13Kind Kind;

  bool operator==(const IMJ13Data&) const = default;

 protected:
  explicit IMJ13Data(MJ13Kind kind) : Kind(kind) {}
  IMJ13Data(const IMJ13Data&) = default;
  IMJ13Data& operator=(const IMJ13Data&) = default;
  ~IMJ13Data() = default;
};

}  // namespace mj
