// The front desk's commands of part 3 (see typedfieldswalk.h).
#include "desk/shell/tests/typedfieldswalk.h"
#include "testsupport/testmain.h"

// Walks the commands with ordinals 2, 6, 10 and so on up to 238, each as one data row with its own
// fresh window.
class TestTypedFields3 : public desktyped::TypedFieldsWalk {
    Q_OBJECT
private Q_SLOTS:
    void init() { initWalk(); }
    void cleanup() { cleanupWalk(); }
    void everyEditorOfTheCommands_data() { partRows(2); }
    void everyEditorOfTheCommands() { walk(); }
};

LUME_TEST_MAIN(TestTypedFields3)
#include "test_typedfields3.moc"
