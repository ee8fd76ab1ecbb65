#pragma once

#include <string>

namespace mj {

class TimeUtility {
 public:
  // Seconds as clock text: "HH:MM:SS" below a day, else "<days>Day HH:MM:SS".
  // A negative count gets a leading minus: -61 is "-00:01:01".
  static std::string makeSecondToTime(int sec);
};

}  // namespace mj
