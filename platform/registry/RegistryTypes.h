#pragma once
// What the registry and its file model share: the data types a value line can carry.

namespace platform {

enum class RegDataType { String, ExpandString, Other };

}  // namespace platform
