// The JSON reader, under the name the tests use.
#pragma once

#include "platform/json_reader.h"

namespace tess::test {

using tess::JsonReader;
using tess::JsonValue;

}  // namespace tess::test
