// The member window's buttons of part 3 (see typedfieldswalk.h).
#include "membership/members/ui/tests/typedfieldswalk.h"
#include "testsupport/testmain.h"

// Runs the shared walk for ordinals 2, 5, 8 up to 47; each row gets a fresh window, and rows past
// the last button are skipped.
class TestTypedFields3 : public membertyped::TypedFieldsWalk {
    Q_OBJECT
private Q_SLOTS:
    void init() { initWalk(); }
    void cleanup() { cleanupWalk(); }
    void everyEditorOfTheButtons_data() { partRows(2); }
    void everyEditorOfTheButtons() { walkButton(); }
};

LUME_TEST_MAIN(TestTypedFields3)
#include "test_typedfields3.moc"
