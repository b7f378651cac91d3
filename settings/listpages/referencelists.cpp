// The reference lists' table descriptions.
#include "settings/listpages/referencelists.h"

#include "hotel/customers/guestchoices.h"
#include "settings/domain/pages.h"

namespace lume::settings {

namespace {

// Builds the descriptions of five reference lists that share one page and one dialog class, and
// maps each list to the names of its page window and dialog. namedList fills in what the lists
// have in common, makeTable changes what a single list needs differently, and referenceTable keeps
// the finished descriptions until the program ends. A new list needs an enum value, a row in
// kSpecs, a case in makeTable and an entry at the matching place in referenceTable's array.
struct ListSpec {
    ReferenceList list;
    const char* window;
    const char* dialog;
};

// Searched by the list value, so the order of these rows is free. A list without a row gets an
// empty string from both name lookups.
constexpr ListSpec kSpecs[] = {
    {ReferenceList::RoomChangeReasons, "Tfhflysz", "Tfhfly"},
    {ReferenceList::GuestSources, "Tfkysz", "Tfkrly"},
    {ReferenceList::IdTypes, "Tfzjsz", "Tfzjlx"},
    {ReferenceList::DishReturnReasons, "Tfcytdyy", "Tfzjcytd"},
    {ReferenceList::RecreationReturnReasons, "Tfxytdyy", "Tfzjxytd"},
};

// What every list of the named style shares.
ListTable namedList(ReferenceList list, const QString& table, const QString& prefix, const QString& caption,
                    const QString& label)
{
    ListTable t;
    t.table = table;
    // The prefix is given apart from the table name because the two can differ: table cytdyy with
    // prefix hf has the fields hf_bh and hf_mc.
    t.keyField = prefix + QStringLiteral("_bh");
    t.nameField = prefix + QStringLiteral("_mc");
    // Sorted by key unless makeTable replaces it, as it does for guest sources and ID types.
    t.orderBy = t.keyField;
    t.columns = {{t.nameField, label, true}, {t.keyField, QStringLiteral("编号"), false}};
    // The dialog hides the key field and saves with the key it was opened with, so no emptyKey
    // text is set below.
    t.generatedKey = true;
    t.keyChars = 40;
    t.nameChars = 100;
    t.saveKey = 0x01000034;   // Qt::Key_F5
    t.pageWindow = referencePageWindow(list);
    ListTexts& x = t.texts;
    x.pageCaption = caption;
    x.dialogAddCaption = label;
    x.dialogEditCaption = label;
    x.dialogGroup = label;
    x.keyLabel = QStringLiteral("编号");
    x.nameLabel = label;
    x.emptyName = label + QStringLiteral("不能为空！");
    x.duplicateOnAdd = label + QStringLiteral("已存在！");
    x.duplicateOnEdit = label + QStringLiteral("已存在！");
    x.deleteQuestion = QStringLiteral("删除后将不能恢复，真的要删除吗？");
    x.deleteFailed = QStringLiteral("操作失败!");
    x.saveFailed = QStringLiteral("操作失败!");
    x.noRight = kNoPageRight;
    // The caption names the save key as plain text, so a list that changes saveKey has to change
    // this as well; ID types replace both.
    x.saveButton = QStringLiteral("确定 [F5]");
    x.cancelButton = QStringLiteral("取消 [Esc]");
    x.messageCaption = QStringLiteral("系统提示");
    return t;
}

ListTable makeTable(ReferenceList list)
{
    switch (list) {
    case ReferenceList::RoomChangeReasons: {
        ListTable t = namedList(list, QStringLiteral("hf"), QStringLiteral("hf"), QStringLiteral("换房理由"),
                                QStringLiteral("换房理由"));
        // Only the text for edits is replaced; duplicateOnAdd stays 换房理由已存在！, as namedList joined
        // it from the label.
        t.texts.duplicateOnEdit = QStringLiteral("此换房理由已存在！");
        t.texts.deleteLog = QStringLiteral("删除名称为%1的换房理由.");
        return t;
    }
    case ReferenceList::GuestSources: {
        ListTable t = namedList(list, QStringLiteral("krly"), QStringLiteral("krly"), QStringLiteral("客户来源设置"),
                                QStringLiteral("客人来源"));
        t.orderBy = hotel::customers::kGuestSourceOrder;
        t.nameChars = 50;
        // A non-empty orderField makes the dialog create its order field, and a non-empty
        // defaultField its check box. The page's edit() reads both values from the current row by
        // these names.
        t.orderField = QStringLiteral("krly_xs");
        t.orderDefault = QStringLiteral("0");
        t.orderObjectName = QStringLiteral("exs");
        t.orderChars = 20;
        t.defaultField = QStringLiteral("krly_mr");
        // Replaces the two columns set by namedList, so the name and the key have to be listed
        // again.
        t.columns = {{QStringLiteral("krly_mc"), QStringLiteral("客人来源"), true},
                     {QStringLiteral("krly_mr"), QStringLiteral("默认显示"), true},
                     {QStringLiteral("krly_xs"), QStringLiteral("显示顺序"), true},
                     {QStringLiteral("krly_bh"), QStringLiteral("编号"), false}};
        // a stay names its source by the name
        ListTexts& x = t.texts;
        x.duplicateOnAdd = x.duplicateOnEdit = QStringLiteral("此客人来源已存在！");
        x.orderLabel = QStringLiteral("显示顺序");
        x.defaultLabel = QStringLiteral("默认显示");
        x.deleteLog = QStringLiteral("删除名称为%1的客户来源.");
        x.inUseDelete = QStringLiteral("已有入住登记使用此客人来源，不能删除！");
        return t;
    }
    case ReferenceList::IdTypes: {
        ListTable t = namedList(list, QStringLiteral("cardType"), QStringLiteral("cardType"),
                                QStringLiteral("证件类型设置"), QStringLiteral("证件类型"));
        t.orderBy = hotel::customers::kIdTypeOrder;
        t.nameChars = 20;   // the width the stays and guests keep it in
        t.orderField = QStringLiteral("cardType_bz");
        t.orderObjectName = QStringLiteral("ebz");
        t.orderChars = 20;
        t.defaultField = QStringLiteral("cardType_mr");
        // The page refuses to delete this row, but builtInNameEditable still lets its name be
        // changed.
        t.builtInKeys = {kBuiltInIdType};
        t.builtInNameEditable = true;
        t.saveKey = 0x01000038;   // Qt::Key_F9
        t.columns = {{QStringLiteral("cardType_mc"), QStringLiteral("证件类型"), true},
                     {QStringLiteral("cardType_mr"), QStringLiteral("默认显示"), true},
                     {QStringLiteral("cardType_bz"), QStringLiteral("显示顺序"), true},
                     {QStringLiteral("cardType_bh"), QStringLiteral("编号"), false}};
        ListTexts& x = t.texts;
        x.duplicateOnAdd = x.duplicateOnEdit = QStringLiteral("此证件类型已存在！");
        x.orderLabel = QStringLiteral("显示顺序");
        x.defaultLabel = QStringLiteral("默认显示");
        x.builtInDelete = QStringLiteral("系统默认证件，不能删除！");
        x.deleteLog = QStringLiteral("删除名称为%1的证件类型.");
        x.inUseDelete = QStringLiteral("已有宾客登记使用此证件类型，不能删除！");
        x.saveButton = QStringLiteral("确定 [F9]");
        return t;
    }
    case ReferenceList::DishReturnReasons: {
        ListTable t = namedList(list, QStringLiteral("cytdyy"), QStringLiteral("hf"), QStringLiteral("退菜原困"),
                                QStringLiteral("退菜原因"));
        t.texts.deleteLog = QStringLiteral("删除名称为%1的退单原因.");
        return t;
    }
    case ReferenceList::RecreationReturnReasons: {
        ListTable t = namedList(list, QStringLiteral("xytdyy"), QStringLiteral("hf"), QStringLiteral("退单原因"),
                                QStringLiteral("退单原因"));
        t.texts.deleteLog = QStringLiteral("删除名称为%1的退单原因.");
        return t;
    }
    }
    // Reached only with a value outside the enum, as each of the five cases returns.
    return {};
}

} // namespace

const ListTable& referenceTable(ReferenceList list)
{
    // Indexed by the enum's number, so the entries must stand in the order of ReferenceList:
    // IdTypes is 2 and takes the third entry. A swapped entry would make a page work on another
    // list's table.
    static const ListTable tables[] = {makeTable(ReferenceList::RoomChangeReasons),
                                       makeTable(ReferenceList::GuestSources), makeTable(ReferenceList::IdTypes),
                                       makeTable(ReferenceList::DishReturnReasons),
                                       makeTable(ReferenceList::RecreationReturnReasons)};
    return tables[int(list)];
}

// namedList calls this while the static array in referenceTable is still being initialised. It may
// therefore read only kSpecs; asking referenceTable from here would enter that initialisation a
// second time.
QString referencePageWindow(ReferenceList list)
{
    for (const ListSpec& s : kSpecs)
        if (s.list == list) return QLatin1String(s.window);
    return {};
}

QString referenceDialogName(ReferenceList list)
{
    for (const ListSpec& s : kSpecs)
        if (s.list == list) return QLatin1String(s.dialog);
    return {};
}

} // namespace lume::settings
