// What the results rest on, written as every output says it
// (sky/writers/conventions.hpp, shared with the server).
#pragma once

#include "sky/writers/conventions.hpp"

namespace quorvel::sky::cli {

using writers::ConventionsJson;
using writers::ConventionsText;
using writers::TimeScalesText;
using writers::TimesJson;
using writers::TimesText;

}  // namespace quorvel::sky::cli
