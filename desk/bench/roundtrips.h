// The benchmarks' round-trip count lives with the test support, which the
// tests share.
#pragma once

#include "testsupport/roundtrips.h"
