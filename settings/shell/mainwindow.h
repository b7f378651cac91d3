// The settings program's main window (TFmain): the group bar of page links,
// the page area that shows one page at a time, and the description panel
// with the page's related links.
#pragma once

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "foundation/ui/loginhost.h"

class QDialog;
class QPushButton;

namespace lume::settings {

struct SettingsSession;

// A link label of the group bar: a hand cursor, a click signal.
class PageLinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
Q_SIGNALS:
    void clicked();
protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
};

class MainWindow : public QWidget, public LoginHost {
    Q_OBJECT
public:
    // Builds a page window by its name (objectName); embedded pages are shown
    // in the page area, related-link pages as modal dialogs.
    using PageFactory = std::function<QWidget*(SettingsSession&, QWidget* parent)>;

    explicit MainWindow(SettingsSession& session, QWidget* parent = nullptr);

    // Registers the page window `window`; links to windows without one stay
    // disabled.
    void registerPage(const QString& window, PageFactory factory);
    bool hasPage(const QString& window) const { return m_factories.contains(window); }

    // After the login: the links the operator's rights do not grant are
    // disabled; so are the links of pages not built.
    void applyRights();
    // The link `link` (objectName) clicked.
    void openLink(const QString& link);
    // Fills the description panel for `page`.
    void refresh(int page);
    // The related link `number` (1 to 3) of the current page.
    void openRelated(int number);

    int currentPage() const { return m_currentPage; }
    QWidget* currentPageWindow() const { return m_current; }
    PageLinkLabel* link(const QString& name) const { return m_links.value(name); }

    // Shows related-link windows and the dialogs a link opens modally;
    // replaceable in tests.
    std::function<void(QWidget*)> opener;

    // LoginHost
    void setSiteLabel(const QString& text) override;
    void setOperatorLabel(const QString& text) override;
    void probeDuplicateLogin(const QString&) override {}
    QString duplicateLoginReply() const override { return {}; }

Q_SIGNALS:
    void endProgramRequested();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void embed(QWidget* page);

    SettingsSession& m_session;
    QHash<QString, PageFactory> m_factories;
    QHash<QString, PageLinkLabel*> m_links;
    QHash<QString, QWidget*> m_groups;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_home;   // only hidden when another page is shown
    int m_currentPage = 1;
    QString m_currentLink;

public:
    QWidget* pageArea = nullptr;     // page area
    QWidget* descriptionPanel = nullptr;     // description panel
    QLabel* pageTitle = nullptr;
    QLabel* descriptionTitle = nullptr;
    QLabel* descriptionText = nullptr;
    QLabel* relatedCaption = nullptr;
    PageLinkLabel* relatedLink1 = nullptr;
    PageLinkLabel* relatedLink2 = nullptr;
    PageLinkLabel* relatedLink3 = nullptr;
    QLabel* siteLabel = nullptr;
    QLabel* operatorLabel = nullptr;
};

} // namespace lume::settings
