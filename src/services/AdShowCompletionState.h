#pragma once

namespace mj {

// How a shown advertisement ended.
enum class AdShowCompletionState { SKIPPED = 0, COMPLETED = 1, UNKNOWN = 2 };

}  // namespace mj
