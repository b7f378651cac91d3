// The member window's buttons of part 1 (see typedfieldswalk.h).
#include "membership/members/ui/tests/typedfieldswalk.h"
#include "testsupport/testmain.h"

// Runs the shared walk for ordinals 0, 3, 6 up to 45, each row on a fresh window and database, and
// walks the search boxes once more besides.
class TestTypedFields1 : public membertyped::TypedFieldsWalk {
    Q_OBJECT
private Q_SLOTS:
    void init() { initWalk(); }
    void cleanup() { cleanupWalk(); }
    void everyEditorOfTheButtons_data() { partRows(0); }
    void everyEditorOfTheButtons() { walkButton(); }
    void everySearchBox() { walkSearches(); }
};

LUME_TEST_MAIN(TestTypedFields1)
#include "test_typedfields1.moc"
