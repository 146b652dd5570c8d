// Unwraps a result that cannot fail by construction.
#pragma once

#include <stdexcept>
#include <utility>

#include "velmo/types/result.h"

namespace velmo::config {

/// The value of a success; an error is a programming error of the tool, which
/// ends the process as an unexpected failure ("Left in forceEither").
template <typename T, typename E>
T forceEither(Result<T, E> result) {
  if (!result.ok()) throw std::logic_error("Left in forceEither");
  return std::move(result).value();
}

}  // namespace velmo::config
