#pragma once

// Tests are built into a few programs, each holding the test classes of one folder. A test source
// ends with OSTREL_TEST_MAIN, OSTREL_TEST_GUILESS_MAIN or OSTREL_TEST_APPLESS_MAIN in place of
// QtTest's macros of the same names: instead of a main function of its own, the source registers
// its class under the source's file name, and `program <name> [QtTest arguments]` runs that one
// class exactly as its own program would have (the same kind of application object, the same
// application name).

#include <QtTest>

namespace testprogram {

using Entry = int (*)(int argc, char** argv);

// Registers the entry of the test source `sourceFile` (its __FILE__) under the file's base name;
// returns true so it can initialise a static.
bool add(const char* sourceFile, Entry entry);

} // namespace testprogram

// The entry's names carry the class's name: a unity build compiles several test sources as one,
// where two entries of the same name would collide.
#define OSTREL_TEST_ENTRY(TestObject, ...)                                                         \
    namespace {                                                                                    \
    int runTestClass_##TestObject(int argc, char** argv) {                                         \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    [[maybe_unused]] const bool testClassRegistered_##TestObject =                                 \
        testprogram::add(__FILE__, runTestClass_##TestObject);                                     \
    }

#define OSTREL_TEST_MAIN(TestObject) OSTREL_TEST_ENTRY(TestObject, QTEST_MAIN_SETUP())
#define OSTREL_TEST_GUILESS_MAIN(TestObject)                                                       \
    OSTREL_TEST_ENTRY(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define OSTREL_TEST_APPLESS_MAIN(TestObject) OSTREL_TEST_ENTRY(TestObject)
