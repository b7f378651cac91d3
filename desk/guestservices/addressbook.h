// The address book's data: the two-level category tree of phonelx and the
// contacts of phone, with the rules for adding, renaming and deleting
// categories and for saving, finding and deleting contacts.
#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace lume::desk {
class Session;
}

namespace lume::desk::guestservices {

namespace addressMsg {
inline const QString NoSiblingOfRoot = QStringLiteral("所有分类不允许增加同级！");
inline const QString ChooseParent = QStringLiteral("请选中要添加类别的上级类别！");
inline const QString TwoLevelsOnly = QStringLiteral("只支持两级分类，不能在当前分类下再添加下级分类！");
inline const QString ChooseToDelete = QStringLiteral("请选中要删除的类别！");
inline const QString RootStays = QStringLiteral("所有类别不允许删除！");
inline const QString HasChildren = QStringLiteral("此分类有下级分类，不能直接删除！");
inline const QString InUse = QStringLiteral("当前分类正在使用，不能删除！");
inline const QString AskDelete = QStringLiteral("删除后将不能恢复！真的要删除？");
inline const QString Failed = QStringLiteral("操作失败！");
inline const QString NameEmpty = QStringLiteral("联系人类型不能为空！");
inline const QString NameTaken = QStringLiteral("此联系人类型已存在！");
inline const QString CategoryEmpty = QStringLiteral("所属类型不能为空！");
inline const QString PersonEmpty = QStringLiteral("联系人不能为空！");
inline const QString MobileEmpty = QStringLiteral("移动电话不能为空！");
inline const QString Caption = QStringLiteral("提示信息");
} // namespace addressMsg

// The root category's key and name, as the database's first rows hold it.
inline const QString kRootCategory = QStringLiteral("-");
// What stands for an empty company or position.
inline const QString kNothing = QStringLiteral("无");
// The widest category name the trees show, in GBK bytes.
constexpr int kCategoryNameBytes = 50;

struct ContactCategory {
    QString key;      // phonelx_bh
    QString name;     // phonelx_mc, cut to kCategoryNameBytes on whole characters
    QString parent;   // phonelx_flbh: empty for the root, "-" for the first level
};

// Every category, by key and parent. Throws DbError.
QList<ContactCategory> loadCategories(const QSqlDatabase& db);

// The category chosen in the tree; both empty while none is.
struct CategoryChoice {
    QString key;
    QString parent;
    bool isEmpty() const { return key.isEmpty(); }
};

enum class CategoryEdit { AddSibling = 1, AddChild = 2, Rename = 3 };

// Why the category editor may not add a sibling or child to `current`, in a
// box; empty when it may.
QString categoryEditRefusal(CategoryEdit mode, const CategoryChoice& current);
// A rename needs a chosen category that is not the root (no box otherwise).
bool canRename(const CategoryChoice& current);

struct CategoryResult {
    bool ok = false;
    QString message;     // the refusal or failure, shown in a box
    QString key;         // the category written or deleted
    QString parent;      // its parent key
};

// Saves the editor's name: a new sibling or child of `current`, or the new
// name of `current`. A name another category holds is refused, for a rename
// too (names are unique, the windows find categories by them).
CategoryResult saveCategory(const QSqlDatabase& db, CategoryEdit mode, const QString& name,
                            const CategoryChoice& current);

// Deletes `current`, refused while it is the root, has sub-categories or
// contacts of its own. The Yes/No question is the caller's, asked through
// `confirm` once the rules pass; a No deletes nothing.
CategoryResult deleteCategory(const QSqlDatabase& db, const CategoryChoice& current,
                              const std::function<bool()>& confirm);

struct Contact {
    QString key;             // phone_bh
    QString category;        // phone_lx: the category's name when saved
    QString categoryKey;     // phone_lxbh
    QString company;         // phone_gsmc
    QString person;          // phone_lxr
    QString sex;             // phone_xb
    QDate birthDate;         // phone_csrq
    QString position;        // phone_zw
    QString mobile;          // phone_sj
    QString phone;           // phone_dh
    QString fax;             // phone_cz
    QString web;             // phone_wz
    QString qq;              // phone_qq
    QString email;           // phone_email
    QString address;         // phone_dz
    QString remark;          // phone_bz
    QString categoryParent;  // phone_flbh
};

// The contacts whose company, person, phones, fax, web or address contain
// `text` (the category is then ignored); else those of `category` and its
// sub-categories; else every one. Throws DbError.
QList<Contact> searchContacts(const QSqlDatabase& db, const QString& text, const CategoryChoice& category);

enum class ContactEdit { Add = 1, Modify = 2 };

struct ContactResult {
    bool ok = false;
    QString message;
    // The field a refusal puts the focus on: "elx", "elxr" or "esj".
    QString field;
    QString key;             // the contact written
};

// Saves a contact as the editor holds it (texts trimmed, an empty company or
// position stored as "无"), refused without a category, a person or a mobile.
// A modify writes only while the contact is still there.
ContactResult saveContact(Session& session, ContactEdit mode, const Contact& contact);

// Deletes one contact with its operation-log row, both or neither.
ContactResult deleteContact(Session& session, const Contact& contact);

} // namespace lume::desk::guestservices
