// The units page (TFjjdw, "计价单位设置") and its dialog (Tfzjdw).
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace lume {
class RowsModel;
}

namespace lume::settings {

struct SettingsSession;

class UnitDialog : public QDialog {
    Q_OBJECT
public:
    // `serial` empty: a new unit.
    UnitDialog(SettingsSession& session, const QString& serial, QWidget* parent = nullptr);
public Q_SLOTS:
    void save();
Q_SIGNALS:
    void saved(const QString& name);
protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
private:
    SettingsSession& m_session;
    QString m_serial;
public:
    QLineEdit* nameEdit = nullptr;    // emc
    QComboBox* scopeBox = nullptr;    // efw
    QLineEdit* orderEdit = nullptr;   // esx
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

class UnitsPage : public QWidget {
    Q_OBJECT
public:
    explicit UnitsPage(SettingsSession& session, QWidget* parent = nullptr);
    std::function<void(QWidget*)> opener;
    RowsModel* model() const { return m_model; }
    void reload();
public Q_SLOTS:
    void add();
    void edit();
    void remove();
protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
private:
    SettingsSession& m_session;
    RowsModel* m_model = nullptr;
public:
    QTableView* grid = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* deleteButton = nullptr;
};

} // namespace lume::settings
