// The settlement's discount dialogs: choosing a discount plan for the bill,
// and a free discount ratio for chosen lines.
#pragma once

#include <QDialog>

#include "desk/settlement/discounts.h"
#include "desk/settlement/settlementdraft.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace lume::desk {

class Session;

// Discount plan dialog (TFfadz).
class PlanDiscountDialog : public QDialog {
    Q_OBJECT
public:
    PlanDiscountDialog(Session& session, settlement::SettlementDraft& draft, QWidget* parent = nullptr);

    // BtnOK: applies the chosen plan to every stay of the draft; true when
    // applied (the dialog then closes).
    bool apply();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void planChosen();
    void listRules();

    Session& m_session;
    settlement::SettlementDraft& m_draft;
    QList<settlement::DiscountPlan> m_plans;
    QComboBox* m_planBox = nullptr;
    QLabel* m_ratioLabel = nullptr;
    QTabWidget* m_ruleTabs = nullptr;
    QList<QTableWidget*> m_pages;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

// Free discount dialog (TFrydz).
class FreeDiscountDialog : public QDialog {
    Q_OBJECT
public:
    // `waived`: the bill's waiver, which shares the operator's limit.
    FreeDiscountDialog(Session& session, settlement::SettlementDraft& draft, Money waived, QWidget* parent = nullptr);

    // Ticks or unticks the line in `row`.
    void toggle(int row);
    // BtnOK: discounts the ticked lines; the dialog stays open.
    settlement::FreeDiscountOutcome discount();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void listLines();
    void tickAll(bool on);

    Session& m_session;
    settlement::SettlementDraft& m_draft;
    Money m_waived;
    QList<settlement::DiscountableLine> m_lines;
    QTableWidget* m_linesGrid = nullptr;   // cxGrid1DBTableView1
    QCheckBox* m_tickAllBox = nullptr;
    QLineEdit* m_ratioEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace lume::desk
