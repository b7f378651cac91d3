// The service-fee plans page (Tffwfsz) and its dialog (Tfzjfwfy).
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QWidget>
#include <functional>

#include "settings/venue/servicefees.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace lume {
class RowsModel;
}

namespace lume::settings {

struct SettingsSession;

class ServiceFeeDialog : public QDialog {
    Q_OBJECT
public:
    ServiceFeeDialog(const SettingsSession& session, EditMode mode, const ServiceFeePlan& plan = {}, QWidget* parent = nullptr);
public Q_SLOTS:
    void save();
Q_SIGNALS:
    void saved(const QString& key);
private:
    const SettingsSession& m_session;
    QSqlDatabase m_db;
    EditMode m_mode;
    QString m_key;
public:
    QLineEdit* nameEdit = nullptr;     // emc
    QComboBox* kindList = nullptr;     // ejffs
    QLabel* amountLabel = nullptr;
    QLineEdit* amountEdit = nullptr;   // eje
    QLineEdit* capEdit = nullptr;      // efd
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

class ServiceFeesPage : public QWidget {
    Q_OBJECT
public:
    explicit ServiceFeesPage(SettingsSession& session, QWidget* parent = nullptr);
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
    QPushButton* addButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* deleteButton = nullptr;
};

} // namespace lume::settings
