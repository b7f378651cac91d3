// The payment methods' table description.
#include "settings/listpages/paymentmethods.h"

#include "hotel/catalogue/paymentmethods.h"
#include "settings/domain/pages.h"

namespace lume::settings {

// Describes one database table to the generic list page and its dialog: which fields hold the key
// and the name, which columns show, and what each message says. The codes returned here become
// builtInKeys of that description, and the page tests a row against them before it edits or
// deletes it. Both functions build their object on the first call and hand out the same one
// afterwards, so a page may keep a reference to it.
const QStringList& builtInPaymentMethods()
{
    static const QStringList codes = {QStringLiteral("xj"),  QStringLiteral("czk"),  QStringLiteral("djq"),
                                      QStringLiteral("yhk"), QStringLiteral("hygz"), QStringLiteral("mdje")};
    return codes;
}

const ListTable& paymentMethodsTable()
{
    static const ListTable t = [] {
        ListTable t;
        t.table = QStringLiteral("fkfs");
        t.keyField = QStringLiteral("fkfs_bh");
        t.nameField = QStringLiteral("fkfs_mc");
        t.orderBy = QStringLiteral("fkfs_sx");
        // The last value of each column is its visibility: the page shows the name and hides the
        // key column.
        t.columns = {{QStringLiteral("fkfs_mc"), QStringLiteral("付款方式"), true},
                     {QStringLiteral("fkfs_bh"), QStringLiteral("编号"), false}};
        t.builtInKeys = builtInPaymentMethods();
        // Added methods sort after the built-in ones.
        t.addDefaults = {{QStringLiteral("fkfs_sx"), QStringLiteral("8")}};
        t.keyChars = 20;
        t.nameChars = 50;
        t.pageWindow = QStringLiteral("Tffkfs");
        // messageCaption is not set here; while it is empty, tellFor and askFor go through
        // AskOrTell instead of a message box with its own caption.
        ListTexts& x = t.texts;
        x.pageCaption = QStringLiteral("付款方式设置");
        x.dialogAddCaption = QStringLiteral("增加付款方式");
        x.dialogEditCaption = QStringLiteral("修改付款方式");
        x.dialogGroup = QStringLiteral("付款方式信息");
        x.keyLabel = QStringLiteral("编号");
        x.nameLabel = QStringLiteral("付款方式");
        x.emptyKey = QStringLiteral("编号不能为空！");
        x.emptyName = QStringLiteral("付款方式不能为空！");
        x.duplicateOnAdd = QStringLiteral("此付款方式编号或名称已存在！");
        x.duplicateOnEdit = QStringLiteral("此付款方式名称已存在！");
        x.builtInEdit = QStringLiteral("系统付款方式，不能修改！");
        x.builtInDelete = QStringLiteral("系统付款方式，不能删除！");
        x.deleteQuestion = QStringLiteral("删除后将不能恢复，确定删除吗？");
        x.deleteLog = QStringLiteral("删除名称为%1的付款方式.");
        x.deleteFailed = QStringLiteral("操作失败！");
        x.inUseDelete = QStringLiteral("此付款方式已有付款记录，不能删除！");
        x.saveFailed = QStringLiteral("操作失败");
        x.noRight = kNoPageRight;
        return t;
    }();
    return t;
}

} // namespace lume::settings
