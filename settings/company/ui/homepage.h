// The settings program's home page (Tflogo) and the company-information
// window (Tfgsxx) it opens.
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

namespace lume::settings {

struct SettingsSession;

// Company information (Tfgsxx).
class CompanyInfoWindow : public QDialog {
    Q_OBJECT
public:
    explicit CompanyInfoWindow(const SettingsSession& session, QWidget* parent = nullptr);

public Q_SLOTS:
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    const SettingsSession& m_session;

public:
    QLineEdit* nameEdit = nullptr;
    QLineEdit* phoneEdit = nullptr;
    QLineEdit* emailEdit = nullptr;
    QLineEdit* websiteEdit = nullptr;
    QLineEdit* addressEdit = nullptr;
    QPushButton* saveButton = nullptr;   // "保存 [F9]"
    QPushButton* cancelButton = nullptr;   // "取消[Esc]"
};

// Home page (Tflogo): a picture filling the page; its button to the
// company information is not shown.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(const SettingsSession& session, QWidget* parent = nullptr);

    std::function<void(QWidget*)> opener;

public Q_SLOTS:
    void openCompanyInfo();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    const SettingsSession& m_session;

public:
    QPushButton* settingsButton = nullptr;   // "设置"
};

} // namespace lume::settings
