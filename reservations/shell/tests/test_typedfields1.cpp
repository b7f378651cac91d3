// The reservations program's commands of part 1 (see typedfieldswalk.h).
#include "reservations/shell/tests/typedfieldswalk.h"
#include "testsupport/testmain.h"

// Walks the even-numbered commands: part 0 of two gives the ordinals 0, 2, 4 up to 38, each row
// with its own database and window.
class TestTypedFields1 : public bookingtyped::TypedFieldsWalk {
    Q_OBJECT
private Q_SLOTS:
    void init() { initWalk(); }
    void cleanup() { cleanupWalk(); }
    void everyEditorOfTheCommands_data() { partRows(0); }
    void everyEditorOfTheCommands() { walk(); }
};

LUME_TEST_MAIN(TestTypedFields1)
#include "test_typedfields1.moc"
