// The settings pages of part 3 of the page bar (see typedfieldswalk.h).
#include "settings/tests/typedfieldswalk.h"
#include "testsupport/testmain.h"

class TestTypedFields3 : public lume::settings::testing::TypedFieldsWalk {
    Q_OBJECT
private Q_SLOTS:
    void init() { initWalk(); }
    void cleanup() { cleanupWalk(); }
    void everyEditorOfThePages_data() { partRows(2); }
    void everyEditorOfThePages() { walk(); }
};

LUME_TEST_MAIN(TestTypedFields3)
#include "test_typedfields3.moc"
