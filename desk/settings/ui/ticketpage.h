// The settings window's pages "后厨单打印设置" and "划菜单打印设置": one page
// class for both kinds, its controls named after the kind.
#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "desk/printing/ticketsettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace lume::desk::settings {

class TicketPage : public QWidget {
    Q_OBJECT
public:
    TicketPage(TicketKind kind, const QSqlDatabase& db, const QStringList& printers, QWidget* parent = nullptr);

    // CShcdySet / CSccdySet.
    void load();
    // BtnSaveHcClick / BtnSaveCcClick; true when saved.
    bool save();
    // The item categories, when the window shows.
    void loadCategories();
    // BtnHcUpdLbClick: the focused category's window.
    void editCategory();
    void showSummary();

    // Runs after a successful save (the desk reloads its ticket settings).
    void setSaved(std::function<void()> saved) { m_saved = std::move(saved); }
    // Opens the ticket-style designer, chosen as the style list's last entry;
    // the list is read again after it closes.
    void setStyleDesigner(std::function<void()> designer) { m_styleDesigner = std::move(designer); }
    // Shows the category window (tests put their driver here).
    void setWindowOpener(std::function<void(QWidget*)> opener) { m_opener = std::move(opener); }

    QComboBox* mode = nullptr;
    QWidget* panel = nullptr;
    QStackedWidget* subPages = nullptr;
    QComboBox* printer = nullptr;
    QComboBox* model = nullptr;
    QComboBox* style = nullptr;
    QLineEdit* alias = nullptr;
    QCheckBox* wholeTicket = nullptr;
    QLineEdit* wholeCopies = nullptr;
    QComboBox* wholeSize = nullptr;
    QCheckBox* itemTickets = nullptr;
    QLineEdit* itemCopies = nullptr;
    QComboBox* itemSize = nullptr;
    QLineEdit* feedLines = nullptr;
    QCheckBox* cut = nullptr;
    QCheckBox* barcode = nullptr;
    QPushButton* saveButton = nullptr;
    QTableWidget* categories = nullptr;
    QPushButton* editButton = nullptr;
    QLabel* summaryName = nullptr;
    QLabel* summaryPrinted = nullptr;
    QLabel* summaryPrinter = nullptr;
    QLabel* summaryWhole = nullptr;
    QLabel* summaryItems = nullptr;

private:
    void build();
    void modeChanged(int m);
    void fillStyles(const QString& shown);
    void styleChosen(int index);

    TicketKind m_kind;
    QSqlDatabase m_db;
    std::function<void()> m_saved;
    std::function<void(QWidget*)> m_opener;
    std::function<void()> m_styleDesigner;
    QString m_shownStyle;
};

} // namespace lume::desk::settings
