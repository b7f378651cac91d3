// The settings pages of part 4 of the page bar (see typedfieldswalk.h).
#include "settings/tests/typedfieldswalk.h"
#include "testsupport/testmain.h"

class TestTypedFields4 : public lume::settings::testing::TypedFieldsWalk {
    Q_OBJECT
private Q_SLOTS:
    void init() { initWalk(); }
    void cleanup() { cleanupWalk(); }
    void everyEditorOfThePages_data() { partRows(3); }
    void everyEditorOfThePages() { walk(); }
};

LUME_TEST_MAIN(TestTypedFields4)
#include "test_typedfields4.moc"
