// The settings pages of part 2 of the page bar (see typedfieldswalk.h).
#include "settings/tests/typedfieldswalk.h"
#include "testsupport/testmain.h"

class TestTypedFields2 : public lume::settings::testing::TypedFieldsWalk {
    Q_OBJECT
private Q_SLOTS:
    void init() { initWalk(); }
    void cleanup() { cleanupWalk(); }
    void everyEditorOfThePages_data() { partRows(1); }
    void everyEditorOfThePages() { walk(); }
};

LUME_TEST_MAIN(TestTypedFields2)
#include "test_typedfields2.moc"
