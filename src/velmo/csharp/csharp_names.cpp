/*
 * Appends until the name is free: "a" becomes "a__" when "a_" is taken too.
 */
#include "velmo/csharp/csharp_names.h"

namespace velmo::csharp {

std::string freshName(std::string name, const std::set<std::string, std::less<>>& taken) {
  while (taken.count(name) != 0) name += '_';
  return name;
}

}  // namespace velmo::csharp
