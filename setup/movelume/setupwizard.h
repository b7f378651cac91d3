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

    QStackedWidget* pages = nullptr;
    QLineEdit* serverEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QPushButton* connectNextButton = nullptr;
    QPushButton* connectCancelButton = nullptr;
    QPushButton* createNextButton = nullptr;
    QPushButton* createCancelButton = nullptr;
    QPushButton* createButton = nullptr;
    QPushButton* finishButton = nullptr;
    QPushButton* testCancelButton = nullptr;
    QPushButton* testButton = nullptr;
    QFrame* statusPanel = nullptr;
    QLabel* statusLabel = nullptr;

public Q_SLOTS:
    void connectToServer();
    void createDatabase();
    void showTestPage();
    void testConnection();
    void finish();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void firstShow();
    void setStatus(const QString& text);
    void tell(const StepResult& result);
    bool record();

    std::unique_ptr<DatabaseCreator> m_creator;
    QString m_server;
    QString m_password;
    bool m_shown = false;
};

} // namespace lume::setup
