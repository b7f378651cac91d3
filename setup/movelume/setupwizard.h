// Database setup wizard: server login, creation of the suite database and a
// test connection that is recorded in query.ini.
#pragma once

#include <QWidget>
#include <memory>

#include "setup/core/creation.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QFrame;

namespace lume::setup {

// Database-setup wizard (Tfdata).
class SetupWizard : public QWidget {
    Q_OBJECT
public:
    // `catalogue` is the database to make; the program always makes "OSkfdata".
    explicit SetupWizard(const QString& catalogue = kDefaultCatalogue, QWidget* parent = nullptr);
    ~SetupWizard() override;

    QStackedWidget* Notebook1 = nullptr;
    QLineEdit* eserver = nullptr;
    QLineEdit* emm = nullptr;
    QPushButton* b1 = nullptr;
    QPushButton* c1 = nullptr;
    QPushButton* b2 = nullptr;
    QPushButton* c2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* b3 = nullptr;
    QPushButton* c3 = nullptr;
    QPushButton* Button3 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* labzt = nullptr;

public Q_SLOTS:
    void b1Click();
    void Button1Click();
    void b2Click();
    void Button3Click();
    void b3Click();
    void c1Click();
    void c2Click();
    void c3Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void setStatus(const QString& text);
    void tell(const StepResult& result);
    bool record();

    std::unique_ptr<DatabaseCreator> m_creator;
    QString m_server;
    QString m_password;
    bool m_shown = false;
};

} // namespace lume::setup
