// LUME_TEST_MAIN: registers a test class with its folder's test program, which
// runs one class per process ("tests_<folder> <name> [QtTest arguments]"), so
// CTest still runs and names each class on its own. The program keeps the LAN
// bus on the loopback broadcast address and on the tests' own ports even when
// it is started by hand, and runs windows headless.
// LUME_TEST_MAIN_WITH_CHILD(TestObject, childMain): the same, and a test may
// start its own program again as another process ("--child" and arguments);
// that process runs childMain(arguments after "--child") instead of the tests.
#pragma once

#include <QApplication>
#include <QtTest>

namespace lume::testing {

using TestRunner = int (*)(int argc, char** argv);
using ChildMain = int (*)(const QStringList& arguments);

// The name is taken from the registering file: test_<name>.cpp.
bool registerTest(const char* file, TestRunner run, ChildMain child);

} // namespace lume::testing

// A name of its own per registration: a unity build puts several test files
// into one translation unit.
#define LUME_TEST_CONCAT2_(a, b) a##b
#define LUME_TEST_CONCAT_(a, b) LUME_TEST_CONCAT2_(a, b)
#define LUME_TEST_REGISTER_(TestObject, childMain)                              \
    namespace {                                                                 \
    const bool LUME_TEST_CONCAT_(lumeTestRegistered, __COUNTER__) =             \
        lume::testing::registerTest(                                            \
        __FILE__,                                                               \
        [](int argc, char** argv) -> int {                                      \
            TestObject tc;                                                      \
            QTEST_SET_MAIN_SOURCE_PATH                                          \
            return QTest::qExec(&tc, argc, argv);                               \
        },                                                                      \
        childMain);                                                             \
    }

#define LUME_TEST_MAIN(TestObject) LUME_TEST_REGISTER_(TestObject, nullptr)
#define LUME_TEST_MAIN_WITH_CHILD(TestObject, childMain) LUME_TEST_REGISTER_(TestObject, childMain)
