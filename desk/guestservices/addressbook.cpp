// The address book's categories and contacts on the database.
#include "desk/guestservices/addressbook.h"

#include <QVariant>

#include "hotel/venue/venue.h"
#include "hotel/numbering/numbers.h"
#include "foundation/db/onetransaction.h"
#include "desk/domain/session.h"
#include "foundation/base/gbk.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "hotel/edits/references.h"

namespace lume::desk::guestservices {

namespace {

// Reads and writes the address book: a category tree in phonelx and the contacts in phone, each
// contact carrying its category's name, key and parent key. Writes run inside runTransaction,
// where a false return ends the work uncommitted with its own message and a failure is reported as
// addressMsg::Failed. Row locks keep a category from being deleted while another station adds a
// child to it. This column list fixes the order in which contactFrom reads and saveContact fills,
// so the three change together.
const QString kContactColumns = QStringLiteral(
    "phone_bh,phone_lx,phone_lxbh,phone_gsmc,phone_lxr,phone_xb,phone_csrq,phone_zw,phone_sj,phone_dh,phone_cz,"
    "phone_wz,phone_qq,phone_email,phone_dz,phone_bz,phone_flbh");

// Blank text is stored as kNothing instead of an empty field; saveContact uses this for company
// and position only.
QString orNothing(const QString& text) { return text.trimmed().isEmpty() ? kNothing : text.trimmed(); }

// Values are read by position, not by name: 0 is phone_bh and 16 is phone_flbh. A column added in
// the middle of kContactColumns shifts every index after it, and nothing here would report it.
Contact contactFrom(const QSqlQuery& q)
{
    Contact c;
    c.key = q.value(0).toString();
    c.category = q.value(1).toString();
    c.categoryKey = q.value(2).toString();
    c.company = q.value(3).toString();
    c.person = q.value(4).toString();
    c.sex = q.value(5).toString();
    c.birthDate = q.value(6).toDate();
    c.position = q.value(7).toString();
    c.mobile = q.value(8).toString();
    c.phone = q.value(9).toString();
    c.fax = q.value(10).toString();
    c.web = q.value(11).toString();
    c.qq = q.value(12).toString();
    c.email = q.value(13).toString();
    c.address = q.value(14).toString();
    c.remark = q.value(15).toString();
    c.categoryParent = q.value(16).toString();
    return c;
}

bool exists(QSqlQuery& q, const QString& sql, const QStringList& values)
{
    mustOpen(q, sql, values);
    return q.next();
}

} // namespace

QList<ContactCategory> loadCategories(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select phonelx_bh,phonelx_mc,phonelx_flbh from phonelx order by phonelx_bh,phonelx_flbh"));
    QList<ContactCategory> rows;
    // The name is cut by bytes, not characters: in GBK a Chinese character takes two, so fewer of
    // them fit within kCategoryNameBytes than Latin letters.
    while (q.next())
        rows << ContactCategory{q.value(0).toString(), gbk::leftWithin(q.value(1).toString(), kCategoryNameBytes),
                                q.value(2).toString()};
    return rows;
}

QString categoryEditRefusal(CategoryEdit mode, const CategoryChoice& current)
{
    switch (mode) {
    case CategoryEdit::AddSibling:
        if (current.parent.isEmpty()) return addressMsg::NoSiblingOfRoot;
        return {};
    case CategoryEdit::AddChild:
        if (current.key.isEmpty()) return addressMsg::ChooseParent;
        // Depth is told by the parent alone: the root has none and a first-level category has
        // kRootCategory, so both take children. With A under the root and B under A, B's parent is
        // A and a child of B is refused.
        if (!current.parent.isEmpty() && current.parent != kRootCategory) return addressMsg::TwoLevelsOnly;
        return {};
    case CategoryEdit::Rename:
        return {};
    }
    return {};
}

bool canRename(const CategoryChoice& current) { return !current.key.isEmpty() && current.key != kRootCategory; }

// Judges name and place before opening a transaction, then looks for the name among the rows. A
// rename leaves its own row out of that search, so saving an unchanged name isn't refused as
// taken. Renaming the root returns with an empty message, so an empty message is no proof that
// anything was saved.
CategoryResult saveCategory(const QSqlDatabase& db, CategoryEdit mode, const QString& name,
                            const CategoryChoice& current)
{
    CategoryResult r;
    const QString n = name.trimmed();
    if (n.isEmpty()) {
        r.message = addressMsg::NameEmpty;
        return r;
    }
    r.message = categoryEditRefusal(mode, current);
    if (!r.message.isEmpty()) return r;
    if (mode == CategoryEdit::Rename && !canRename(current)) return r;
    QSqlQuery q = newQuery(db);
    QString error;
    const TxEnd end = runTransaction(db, "saveCategory", [&]() -> bool {
        // the name is unique: the windows find a category by it
        if (exists(q, QStringLiteral("select phonelx_bh from phonelx where phonelx_mc=:a1 and phonelx_bh<>:a2"),
                   {n, mode == CategoryEdit::Rename ? current.key : QString()})) {
            r.message = addressMsg::NameTaken;
            return false;
        }
        if (mode == CategoryEdit::Rename) {
            mustExec(q, QStringLiteral("update phonelx set phonelx_mc=:a1 where phonelx_bh=:a2"), {n, current.key});
            if (q.numRowsAffected() != 1) {
                r.message = addressMsg::Failed;
                return false;
            }
            r.key = current.key;
            r.parent = current.parent;
            return true;
        }
        r.key = NewId(db);
        // A sibling shares the parent of the chosen category; a child gets the chosen one as its
        // parent. That parent row is then locked until the transaction ends. deleteCategory locks
        // the row it removes, so a delete of this parent waits and its second check can find the
        // new child.
        r.parent = mode == CategoryEdit::AddSibling ? current.parent : current.key;
        // a parent removed by another station meanwhile takes no child
        if (!exists(q, QStringLiteral("select phonelx_bh from phonelx where phonelx_bh=:a1 for update"), {r.parent})) {
            r.message = addressMsg::Failed;
            return false;
        }
        mustExec(q, QStringLiteral("insert into phonelx(phonelx_bh,phonelx_mc,phonelx_flbh)values(:a1,:a2,:a3)"),
                 {r.key, n, r.parent});
        return true;
    }, {}, &error);
    if (end == TxEnd::Failed) r.message = addressMsg::Failed;
    r.ok = end == TxEnd::Committed;
    // An add has already put its fresh id in key, and no row carries that id unless the insert was
    // committed.
    if (!r.ok) r.key.clear();
    return r;
}

// Looks twice for what still names the category: first without a lock, so the operator isn't asked
// to confirm a delete that would be refused, and again under the row lock, because children or
// contacts may have been added while the question was open. No row lock is held during the
// question.
CategoryResult deleteCategory(const QSqlDatabase& db, const CategoryChoice& current,
                              const std::function<bool()>& confirm)
{
    CategoryResult r;
    r.key = current.key;
    r.parent = current.parent;
    if (current.key.isEmpty()) {
        r.message = addressMsg::ChooseToDelete;
        return r;
    }
    if (current.key == kRootCategory) {
        r.message = addressMsg::RootStays;
        return r;
    }
    const auto check = [&](QSqlQuery& q) {
        return hotel::edits::stillNamed(q, QStringLiteral("phonelx"), QStringLiteral("phonelx_bh"), current.key);
    };
    try {
        QSqlQuery q = newQuery(db);
        r.message = check(q);
    } catch (const DbError&) {
        r.message = addressMsg::Failed;
    }
    if (!r.message.isEmpty()) return r;
    // An empty confirm deletes without asking; a declined one returns with an empty message, so
    // there is nothing to report.
    if (confirm && !confirm()) return r;

    QSqlQuery q = newQuery(db);
    const TxEnd end = runTransaction(db, "deleteCategory", [&]() -> bool {
        // the category under lock, its children and contacts looked at again
        if (!exists(q, QStringLiteral("select phonelx_bh from phonelx where phonelx_bh=:a1 for update"), {current.key})) {
            r.message = addressMsg::Failed;
            return false;
        }
        r.message = check(q);
        if (!r.message.isEmpty()) return false;
        mustExec(q, QStringLiteral("delete from phonelx where phonelx_bh=:a1"), {current.key});
        return true;
    });
    if (end == TxEnd::Failed) r.message = addressMsg::Failed;
    r.ok = end == TxEnd::Committed;
    return r;
}

// Search text wins over the category: once any is typed, the whole book is searched and the
// category isn't looked at. With neither, or with the root chosen, every contact comes back, in no
// promised order.
QList<Contact> searchContacts(const QSqlDatabase& db, const QString& text, const CategoryChoice& category)
{
    QString sql = QStringLiteral("select ") + kContactColumns + QStringLiteral(" from phone where 1=1");
    QStringList values;
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        sql += QStringLiteral(" and (phone_gsmc like :a1 or phone_lxr like :a2  or phone_sj like :a3 or phone_dh like "
                              ":a4 or phone_cz like :a5 or  phone_wz like :a6  or  phone_dz like :a7)");
        // Each of the seven placeholders needs its own value although all are the same: 138 gives
        // %138% seven times, matching anywhere in a field.
        for (int i = 0; i < 7; ++i) values << u'%' + t + u'%';
    } else if (!category.key.isEmpty() && category.key != kRootCategory) {
        // phone_flbh holds the parent of the contact's category, so choosing a first-level
        // category also lists the contacts of its children.
        sql += QStringLiteral(" and (phone_lxbh=:a1 or phone_flbh=:a2)");
        values << category.key << category.key;
    }
    QSqlQuery q = newQuery(db);
    mustOpen(q, sql, values);
    QList<Contact> out;
    while (q.next()) out << contactFrom(q);
    return out;
}

ContactResult saveContact(Session& session, ContactEdit mode, const Contact& contact)
{
    ContactResult r;
    if (contact.category.trimmed().isEmpty()) {
        r.message = addressMsg::CategoryEmpty;
        r.field = QStringLiteral("elx");
        return r;
    }
    if (contact.person.trimmed().isEmpty()) {
        r.message = addressMsg::PersonEmpty;
        r.field = QStringLiteral("elxr");
        return r;
    }
    if (contact.mobile.trimmed().isEmpty()) {
        r.message = addressMsg::MobileEmpty;
        r.field = QStringLiteral("esj");
        return r;
    }
    const QSqlDatabase db = session.db;
    QSqlQuery q = newQuery(db);
    const TxEnd end = runTransaction(db, "saveContact", [&]() -> bool {
        r.key = mode == ContactEdit::Add ? NewId(db) : contact.key;
        // The order is that of kContactColumns, so :a1 is the key and :a17 the category's parent
        // in both statements. The update sets :a2 to :a17 and uses :a1 only to find the row. An
        // unset birth date becomes an empty string.
        const QStringList values = {r.key,
                                    contact.category.trimmed(),
                                    contact.categoryKey,
                                    orNothing(contact.company),
                                    contact.person.trimmed(),
                                    contact.sex.trimmed(),
                                    contact.birthDate.toString(QStringLiteral("yyyy-MM-dd")),
                                    orNothing(contact.position),
                                    contact.mobile.trimmed(),
                                    contact.phone.trimmed(),
                                    contact.fax.trimmed(),
                                    contact.web.trimmed(),
                                    contact.qq.trimmed(),
                                    contact.email.trimmed(),
                                    contact.address.trimmed(),
                                    contact.remark.trimmed(),
                                    contact.categoryParent};
        if (mode == ContactEdit::Add) {
            mustExec(q,
                     QStringLiteral("insert into phone(") + kContactColumns
                         + QStringLiteral(")values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12,:a13,:a14,:a15,"
                                          ":a16,:a17)"),
                     values);
            // The assignment is also the verdict: an empty text from namedRowGone lets the insert
            // commit, any other becomes the message and leaves the new contact unsaved.
            return (r.message = hotel::edits::namedRowGone(q, QStringLiteral("phone"), QStringLiteral("phone_bh"), values.first())).isEmpty();
        }
        mustExec(q,
                 QStringLiteral("update phone set phone_lx=:a2,phone_lxbh=:a3,phone_gsmc=:a4,phone_lxr=:a5,phone_xb=:a6,"
                                "phone_csrq=:a7,phone_zw=:a8,phone_sj=:a9,phone_dh=:a10,phone_cz=:a11,phone_wz=:a12,"
                                "phone_qq=:a13,phone_email=:a14,phone_dz=:a15,phone_bz=:a16,phone_flbh=:a17 "
                                "where phone_bh=:a1"),
                 values);
        // a contact deleted at another station meanwhile is not saved
        if (q.numRowsAffected() != 1) {
            r.message = addressMsg::Failed;
            return false;
        }
        return (r.message = hotel::edits::namedRowGone(q, QStringLiteral("phone"), QStringLiteral("phone_bh"), values.first())).isEmpty();
    });
    if (end == TxEnd::Failed) r.message = addressMsg::Failed;
    r.ok = end == TxEnd::Committed;
    return r;
}

ContactResult deleteContact(Session& session, const Contact& contact)
{
    ContactResult r;
    r.key = contact.key;
    const QSqlDatabase db = session.db;
    QSqlQuery q = newQuery(db);
    const TxEnd end = runTransaction(db, "deleteContact", [&]() -> bool {
        // The log entry is written through the same query, inside the transaction. If the delete
        // then finds no row, the false return takes the entry back too, so the log doesn't name a
        // contact this call failed to remove.
        WriteLog(q, session.account.code, QStringLiteral("删除操作"), session.siteCode(), venue(Department::Rooms).program,
                 QStringLiteral("删除了联系人为") + contact.person + QStringLiteral("的信息！"), QStringLiteral("N"));
        mustExec(q, QStringLiteral("delete from phone where phone_bh=:a1"), {contact.key});
        if (q.numRowsAffected() != 1) {
            r.message = addressMsg::Failed;
            return false;
        }
        return true;
    });
    if (end == TxEnd::Failed) r.message = addressMsg::Failed;
    r.ok = end == TxEnd::Committed;
    return r;
}

} // namespace lume::desk::guestservices
