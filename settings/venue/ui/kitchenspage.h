// The kitchens page (Tfcphc, dialog Tfzjhc) and the warehouses page (Tfck,
// dialog TFzjck).
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QWidget>
#include <functional>

#include "settings/venue/kitchens.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace lume {
class RowsModel;
}

namespace lume::settings {

struct SettingsSession;

class SupplyDialog : public QDialog {
    Q_OBJECT
public:
    SupplyDialog(const SettingsSession& session, SupplyList list, EditMode mode, const SupplyRow& row = {}, QWidget* parent = nullptr);
public Q_SLOTS:
    void save();
Q_SIGNALS:
    void saved(const QString& code);
private:
    const SettingsSession& m_session;
    SupplyList m_list;
    EditMode m_mode;
public:
    QLineEdit* codeEdit = nullptr;        // ebh
    QLineEdit* nameEdit = nullptr;        // emc
    QPlainTextEdit* noteEdit = nullptr;   // ememo
    QCheckBox* defaultBox = nullptr;      // check_mr (warehouses only)
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

class SupplyPage : public QWidget {
    Q_OBJECT
public:
    SupplyPage(SettingsSession& session, SupplyList list, QWidget* parent = nullptr);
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
    SupplyList m_list;
    RowsModel* m_model = nullptr;
public:
    QTableView* grid = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* deleteButton = nullptr;
};

} // namespace lume::settings
