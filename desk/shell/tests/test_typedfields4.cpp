// The front desk's commands of part 4 (see typedfieldswalk.h).
#include "desk/shell/tests/typedfieldswalk.h"
#include "testsupport/testmain.h"

// Walks the commands with ordinals 3, 7, 11 and so on up to 239, each as one data row with its own
// fresh window.
class TestTypedFields4 : public desktyped::TypedFieldsWalk {
    Q_OBJECT
private Q_SLOTS:
    void init() { initWalk(); }
    void cleanup() { cleanupWalk(); }
    void everyEditorOfTheCommands_data() { partRows(3); }
    void everyEditorOfTheCommands() { walk(); }
};

LUME_TEST_MAIN(TestTypedFields4)
#include "test_typedfields4.moc"
