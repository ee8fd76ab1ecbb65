#pragma once

namespace mj {

// Base of every table record. Records are values: copied, compared and kept in optionals,
// never deleted through this base, hence the protected non-virtual destructor. Each record's
// kFields is its wire layout, the one place its keys are written (RecordField.h).
class IMJ13Data {
 public:
  bool operator==(const IMJ13Data&) const = default;

 protected:
  IMJ13Data() = default;
  IMJ13Data(const IMJ13Data&) = default;
  IMJ13Data& operator=(const IMJ13Data&) = default;
  ~IMJ13Data() = default;
};

}  // namespace mj
