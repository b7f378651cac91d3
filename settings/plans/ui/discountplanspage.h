// The discount plans page (Tfyhfa, "优惠方案设置"), the plan dialog (Tfzjyh,
// "优惠方案信息") and the line dialog (Tftsdz, "优惠信息"). A plan's lines are
// the dialog's own until the plan is saved, in one transaction with it.
#pragma once

#include "hotel/catalogue/catalogueedits.h"
#include "settings/listpages/ui/recordpage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace lume::settings {

struct SettingsSession;

class PlanLineDialog : public QDialog {
    Q_OBJECT
public:
    // `line` is edited in place on a save; `others` are the plan's other lines.
    PlanLineDialog(SettingsSession& session, int kind, bool adding, hotel::catalogue::PlanLine& line,
                   const QList<hotel::catalogue::PlanLine>& others, QWidget* parent = nullptr);
    std::function<void(QWidget*)> opener;

public Q_SLOTS:
    void pickTarget();
    void pickRequired();
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool pick(QString* code, QString* name);

    SettingsSession& m_session;
    int m_kind;
    bool m_adding;
    hotel::catalogue::PlanLine& m_line;
    QList<hotel::catalogue::PlanLine> m_others;
    QStringList m_targetCodes;
    QString m_target;      // kind 2: the picked item
    QString m_required;    // the required item's code

public:
    QComboBox* targetBox = nullptr;      // exm (kinds 0 and 1)
    QLineEdit* itemEdit = nullptr;       // ecp (kind 2)
    QPushButton* itemButton = nullptr;
    QLineEdit* rateEdit = nullptr;       // ebl
    QCheckBox* spendBox = nullptr;       // "消费满"
    QLineEdit* spendEdit = nullptr;      // exfje
    QCheckBox* requiredBox = nullptr;    // "消费了某个项目"
    QLineEdit* requiredEdit = nullptr;   // exfxm
    QPushButton* requiredButton = nullptr;
    QComboBox* kindBox = nullptr;        // elx (hidden)
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

class PlanDialog : public RecordDialog {
    Q_OBJECT
public:
    // `key` empty: a new plan.
    PlanDialog(SettingsSession& session, const QString& key, QWidget* parent = nullptr);
    std::function<void(QWidget*)> opener;
    bool adding() const { return m_adding; }
    const QString& key() const { return m_key; }
    QTableWidget* lineGrid(int kind) const { return m_grids.value(kind); }
    const QList<hotel::catalogue::PlanLine>& lines() const { return m_lines; }

public Q_SLOTS:
    void addLine();
    void editLine();
    void removeLine();
    void save() override;

private:
    void showLines();
    QList<int> linesOfKind(int kind) const;

    SettingsSession& m_session;
    bool m_adding;
    QString m_key;
    QStringList m_periodCodes;
    hotel::edits::LineRows m_loaded;
    QList<hotel::catalogue::PlanLine> m_lines;
    QList<QTableWidget*> m_grids;

public:
    QLineEdit* nameEdit = nullptr;       // emc
    QLineEdit* rateEdit = nullptr;       // edzbl
    QComboBox* stateBox = nullptr;       // ezt
    QComboBox* periodBox = nullptr;      // ecd (hidden)
    QLabel* keyLabel = nullptr;          // lbh
    QTabWidget* tabs = nullptr;
};

class DiscountPlansPage : public RecordPage {
    Q_OBJECT
public:
    explicit DiscountPlansPage(SettingsSession& session, QWidget* parent = nullptr);
protected:
    ResultRows readRows() override;
    RecordDialog* dialogFor(const QString& key) override;
    QString deleteRow(const QString& key, const QString& name) override;
};

} // namespace lume::settings
