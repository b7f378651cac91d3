// The settings pages of part 1 of the page bar (see typedfieldswalk.h).
#include "settings/tests/typedfieldswalk.h"
#include "testsupport/testmain.h"

class TestTypedFields1 : public lume::settings::testing::TypedFieldsWalk {
    Q_OBJECT
private Q_SLOTS:
    void init() { initWalk(); }
    void cleanup() { cleanupWalk(); }
    void everyEditorOfThePages_data() { partRows(0); }
    void everyEditorOfThePages() { walk(); }
};

LUME_TEST_MAIN(TestTypedFields1)
#include "test_typedfields1.moc"
