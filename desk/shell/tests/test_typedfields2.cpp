// The front desk's commands of part 2 (see typedfieldswalk.h).
#include "desk/shell/tests/typedfieldswalk.h"
#include "testsupport/testmain.h"

// Walks the commands with ordinals 1, 5, 9 and so on up to 237, each as one data row with its own
// fresh window.
class TestTypedFields2 : public desktyped::TypedFieldsWalk {
    Q_OBJECT
private Q_SLOTS:
    void init() { initWalk(); }
    void cleanup() { cleanupWalk(); }
    void everyEditorOfTheCommands_data() { partRows(1); }
    void everyEditorOfTheCommands() { walk(); }
};

LUME_TEST_MAIN(TestTypedFields2)
#include "test_typedfields2.moc"
