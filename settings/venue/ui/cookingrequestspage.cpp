// Cooking requests page and dialog.
#include "settings/venue/ui/cookingrequestspage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"
#include "settings/venue/ui/venuewidgets.h"

namespace lume::settings {

// Lets the user list, add, change and delete cooking requests. The page reads its rows from the
// session's database and builds a dialog from the selected row, or an empty one when the key is
// empty. The dialog keeps a copy of that request, lays the typed values over it in save(), and
// hands the result to saveCookingRequest(). Fields without a widget travel in that copy, so an
// edit does not lose them.
CookingRequestDialog::CookingRequestDialog(const SettingsSession& session, EditMode mode, const CookingRequest& request, QWidget* parent)
    : EditorDialog(session, mode, parent), m_request(request)
{
    setObjectName(QStringLiteral("TFzjzfyq"));
    setWindowTitle(mode == EditMode::Add ? QStringLiteral("增加做法要求") : QStringLiteral("修改做法要求"));
    auto* root = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    codeEdit = new QLineEdit(request.code, this);
    codeEdit->setObjectName(QStringLiteral("ebh"));
    textEdit = new QLineEdit(request.text, this);
    textEdit->setObjectName(QStringLiteral("emc"));
    typeList = codeList("elx", this);
    fillCodeList(typeList, choicesOr(m_db, QStringLiteral("select cpxl_mc,cpxl_bh from cpxl order by cpxl_bh")),
                 {QStringLiteral("基本类型"), kEveryCategory});
    // Only an edit has a stored type to choose, and the list must be filled before a code can be
    // found in it.
    if (mode == EditMode::Edit) chooseCode(typeList, request.type);
    g->addWidget(new QLabel(QStringLiteral("顺 序 号"), this), 0, 0);
    g->addWidget(codeEdit, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("做法要求"), this), 1, 0);
    g->addWidget(textEdit, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("做法类型"), this), 2, 0);
    g->addWidget(typeList, 2, 1);
    root->addLayout(g);
    addOkCancel(root, "Button1", QStringLiteral("确定 [F9]"));
    // Comes after addOkCancel() because okButton is passed on here.
    watchKeys({codeEdit, textEdit, typeList, okButton});
}

void CookingRequestDialog::save()
{
    // Starts from the request given to the constructor, so storedCode still holds the old code
    // when the user types a new one.
    CookingRequest r = m_request;
    r.code = codeEdit->text();
    r.text = textEdit->text();
    r.type = chosenCode(typeList);
    // A blank extra charge, as in a new request, is sent as "0"; a stored "5" stays "5".
    if (r.extraCharge.trimmed().isEmpty()) r.extraCharge = QStringLiteral("0");
    endSave(this, saveCookingRequest(m_session, m_mode, r));
}

CookingRequestsPage::CookingRequestsPage(SettingsSession& session, QWidget* parent)
    : RecordPage(session,
                 {.objectName = QStringLiteral("Tfzfyq"),
                  .caption = QStringLiteral("做法要求设置"),
                  .columns = {{QStringLiteral("Zfyq_bh"), QStringLiteral("顺序号")},
                              {QStringLiteral("Zfyq_mc"), QStringLiteral("做法要求")},
                              {QStringLiteral("cpxl_mc"), QStringLiteral("所属菜类")}},
                  .keyField = QStringLiteral("Zfyq_bh"),
                  .nameField = QStringLiteral("Zfyq_mc"),
                  .gridName = "DBGrid1",
                  .addKey = Qt::Key_F9},
                 parent)
{
    // Called here because virtual calls made inside RecordPage's own constructor would not yet
    // reach this class's readRows().
    ready();
}

ResultRows CookingRequestsPage::readRows()
{
    return cookingRequestRows(m_session.db);
}

// The key must be that of the selected row, since the other values are taken from that row and not
// read again.
RecordDialog* CookingRequestsPage::dialogFor(const QString& key)
{
    if (key.isEmpty()) return new CookingRequestDialog(m_session, EditMode::Add, {}, this);
    CookingRequest r;
    r.storedCode = key;
    r.code = key;
    r.text = current(QStringLiteral("Zfyq_mc"));
    // The type code and the extra charge are not grid columns, but are still read from the row by
    // field name.
    r.type = current(QStringLiteral("zfyq_lx"));
    r.extraCharge = current(QStringLiteral("Zfyq_je"));
    return new CookingRequestDialog(m_session, EditMode::Edit, r, this);
}

QString CookingRequestsPage::deleteRow(const QString& key, const QString& name)
{
    return deleteCookingRequest(m_session, key, name).message;
}

} // namespace lume::settings
