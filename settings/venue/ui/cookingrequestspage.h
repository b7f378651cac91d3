// The cooking requests page (Tfzfyq) and its dialog (TFzjzfyq).
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QWidget>
#include <functional>

#include "settings/venue/cookingrequests.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace lume {
class RowsModel;
}

namespace lume::settings {

struct SettingsSession;

class CookingRequestDialog : public QDialog {
    Q_OBJECT
public:
    CookingRequestDialog(const SettingsSession& session, EditMode mode, const CookingRequest& request = {}, QWidget* parent = nullptr);
public Q_SLOTS:
    void save();
Q_SIGNALS:
    void saved(const QString& code);
private:
    const SettingsSession& m_session;
    QSqlDatabase m_db;
    EditMode m_mode;
    CookingRequest m_request;
public:
    QLineEdit* codeEdit = nullptr;   // ebh
    QLineEdit* textEdit = nullptr;   // emc
    QComboBox* typeList = nullptr;   // elx
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

class CookingRequestsPage : public QWidget {
    Q_OBJECT
public:
    explicit CookingRequestsPage(SettingsSession& session, QWidget* parent = nullptr);
    std::function<void(QWidget*)> opener;
    void reload(const QString& select = {});
    RowsModel* model() const { return m_model; }
public Q_SLOTS:
    void add();
    void edit();
    void remove();
private:
    QString current(const QString& field) const;
    SettingsSession& m_session;
    RowsModel* m_model = nullptr;
public:
    QTableView* grid = nullptr;
    QPushButton* addButton = nullptr;      // "添加 [F9]"
    QPushButton* editButton = nullptr;     // "修改 [F4]"
    QPushButton* deleteButton = nullptr;   // "删除 [Del]"
};

} // namespace lume::settings
