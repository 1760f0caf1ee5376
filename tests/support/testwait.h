#pragma once

// How long a test waits for something that must happen. It is bounded by what the slowest
// machine the tests meet needs (a sanitizer build on two busy cores takes many times what a
// desk machine does), not by what a quiet one takes: a wait ends as soon as its condition
// holds, so a long bound costs a passing test nothing. Included into every test program,
// so that Qt's own QTRY_* defaults follow it too.

#include <QtTest/qtestcase.h>

namespace TestWait {
constexpr int Ms = 60000;
}

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), TestWait::Ms)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression)                                                                \
    QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), TestWait::Ms)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), (expected), TestWait::Ms)
