// The agreement units with their agreed prices, and the unit types; the
// unit editor and the type dialog they open.
#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <optional>

#include "desk/bills/agreementunits.h"
#include "desk/bills/ui/listparts.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace lume::desk {

class Session;

// Agreement-unit editor (Tfzjxydw): a new unit, or a change of one whose
// number stays as it is; the agreed prices are kept in the window until saved.
class UnitEditor : public QDialog {
    Q_OBJECT
public:
    // `unit` empty: a new unit.
    UnitEditor(Session& session, const std::optional<bills::AgreementUnit>& unit, QWidget* parent = nullptr);

    bool isNew() const { return m_isNew; }
    // confirmButton: checks, saves and closes; false (with its message) when not saved.
    bool save();
    const QList<bills::UnitPrice>& prices() const { return m_prices; }
    QString savedNumber() const { return m_saved; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void fill(const bills::AgreementUnit& unit);
    void applyPriceMode();
    // The grid's typed prices and ratios into the prices; the message when one is no amount.
    QString readPriceGrid();
    bills::AgreementUnit collect() const;
    QWidget* boxOfMessage(const QString& message) const;

    Session& m_session;
    bool m_isNew = true;
    QList<bills::UnitType> m_types;
    QList<bills::UnitPrice> m_prices;
    hotel::edits::LineRows m_loadedPrices;   // the stored prices as loaded, compared at the save
    QString m_saved;
    QList<QWidget*> m_enterOrder;

public:
    QLineEdit* codeEdit = nullptr;
    QComboBox* unitTypeCombo = nullptr;
    QLineEdit* nameEdit = nullptr;
    QDateEdit* agreedOnEdit = nullptr;
    QDateEdit* validUntilEdit = nullptr;
    QComboBox* stateCombo = nullptr;
    QLineEdit* creditLimitEdit = nullptr;
    QLineEdit* creditDaysEdit = nullptr;
    QComboBox* priceModeCombo = nullptr;
    QLineEdit* contactEdit = nullptr;
    QComboBox* sexCombo = nullptr;
    QDateEdit* birthDateEdit = nullptr;
    QLineEdit* phoneEdit = nullptr;
    QLineEdit* mobileEdit = nullptr;
    QLineEdit* emailEdit = nullptr;
    QLineEdit* addressEdit = nullptr;
    QPlainTextEdit* noteEdit = nullptr;
    QComboBox* salesManagerCombo = nullptr;
    QGroupBox* priceGroup = nullptr;
    QTableWidget* priceGrid = nullptr;
    QPushButton* confirmButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

// Unit-type dialog (Tfdwlx).
class UnitTypeDialog : public QDialog {
    Q_OBJECT
public:
    // `type` empty: a new type.
    UnitTypeDialog(Session& session, const std::optional<bills::UnitType>& type, QWidget* parent = nullptr);
    bool save();
    QString savedCode() const { return m_saved; }

    QLineEdit* nameEdit = nullptr;
    QLineEdit* orderEdit = nullptr;
    QCheckBox* showByDefaultCheck = nullptr;
    QPushButton* confirmButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Session& m_session;
    QString m_code;
    QString m_saved;
};

// Agreement-unit list (Tfxydw).
class AgreementUnitsWindow : public QDialog {
    Q_OBJECT
public:
    AgreementUnitsWindow(Session& session, const std::function<void(QWidget*)>& opener, QWidget* parent = nullptr);

    void search();
    const QList<bills::AgreementUnit>& units() const { return m_units; }
    const QList<bills::UnitType>& types() const { return m_types; }
    const PeriodBox& period() const { return m_period; }
    void loadTypes();
    // The unit and type commands, each with its right where it has one.
    void addUnit();
    void changeUnit();
    void deleteUnit();
    void addType();
    void changeType();
    void deleteType();
    void setExportFileChooser(std::function<QString(const QString&)> chooser) { m_chooser = std::move(chooser); }
    QString exportList();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void fillTypeFilter();
    void showUnits();
    void showPrices(int row);
    int unitRow() const;
    // Shows the editor or dialog; true when it saved.
    bool openEditor(QDialog* window);
    void moveToUnit(const QString& number);

    Session& m_session;
    std::function<void(QWidget*)> m_opener;
    std::function<QString(const QString&)> m_chooser;
    QList<bills::AgreementUnit> m_units;
    QList<bills::UnitType> m_types;
    QList<bills::UnitType> m_filterTypes;
    PeriodBox m_period;
    RowsModel* m_unitRows = nullptr;
    RowsModel* m_priceRows = nullptr;
    RowsModel* m_typeRows = nullptr;

public:
    QTabWidget* pages = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* addUnitButton = nullptr;
    QPushButton* modifyUnitButton = nullptr;
    QPushButton* deleteUnitButton = nullptr;
    QPushButton* addTypeButton = nullptr;
    QPushButton* modifyTypeButton = nullptr;
    QPushButton* deleteTypeButton = nullptr;
    QComboBox* unitTypeCombo = nullptr;
    QLineEdit* salesFilterEdit = nullptr;
    QComboBox* stateFilterCombo = nullptr;
    QLineEdit* searchEdit = nullptr;
    QTableView* unitGrid = nullptr;      // cxGridDBTableView2
    QLabel* unitFooter = nullptr;
    QGroupBox* priceGroup = nullptr;
    QTableView* priceGrid = nullptr;     // cxGridDBTableView1
    QTableView* typeGrid = nullptr;      // cxGridDBTableView3
    QLabel* typeFooter = nullptr;
};

} // namespace lume::desk
