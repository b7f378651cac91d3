// LUME_TEST_MAIN: QTEST_MAIN for the suite's tests. It keeps the LAN bus on the
// loopback broadcast address and on the tests' own ports even when a test
// binary is started by hand, and runs windows headless.
// LUME_TEST_MAIN_WITH_CHILD(TestObject, childMain): the same, and a test may
// start its own binary again as another process ("--child" and arguments);
// that process runs childMain(arguments after "--child") instead of the tests.
#pragma once

#include <QApplication>
#include <QtTest>

#define LUME_TEST_ENVIRONMENT_DEFAULTS()                                        \
    do {                                                                        \
        if (qEnvironmentVariableIsEmpty("LUME_BUS_ADDRESS"))                   \
            qputenv("LUME_BUS_ADDRESS", "127.255.255.255");                    \
        if (qEnvironmentVariableIsEmpty("LUME_BUS_STATION_PORT"))              \
            qputenv("LUME_BUS_STATION_PORT", "16668");                         \
        if (qEnvironmentVariableIsEmpty("LUME_BUS_SERVER_PORT"))               \
            qputenv("LUME_BUS_SERVER_PORT", "16565");                          \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                    \
            qputenv("QT_QPA_PLATFORM", "offscreen");                           \
    } while (false)

#define LUME_TEST_RUN(TestObject)                                               \
    QApplication app(argc, argv);                                               \
    app.setAttribute(Qt::AA_Use96Dpi, true);                                    \
    TestObject tc;                                                              \
    QTEST_SET_MAIN_SOURCE_PATH                                                  \
    return QTest::qExec(&tc, argc, argv);

#define LUME_TEST_MAIN(TestObject)                                              \
    int main(int argc, char** argv)                                             \
    {                                                                           \
        LUME_TEST_ENVIRONMENT_DEFAULTS();                                       \
        LUME_TEST_RUN(TestObject)                                               \
    }

#define LUME_TEST_MAIN_WITH_CHILD(TestObject, childMain)                        \
    int main(int argc, char** argv)                                             \
    {                                                                           \
        LUME_TEST_ENVIRONMENT_DEFAULTS();                                       \
        if (argc > 1 && qstrcmp(argv[1], "--child") == 0) {                     \
            QCoreApplication child(argc, argv);                                 \
            return childMain(child.arguments().mid(2));                         \
        }                                                                       \
        LUME_TEST_RUN(TestObject)                                               \
    }
