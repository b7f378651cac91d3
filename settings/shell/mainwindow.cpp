// Settings main window.
#include "settings/shell/mainwindow.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include "foundation/base/messageservice.h"
#include "foundation/ui/modalwindow.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

// Builds the settings window from the tables pageGroups() and pageLinks() and swaps pages in one
// shared page area. Factories are registered by window name, applyRights then enables the labels
// whose page exists and may be opened, and a label click runs openLink, which builds or reuses the
// page, embeds it and calls refresh for the description beside it. m_currentPage and m_currentLink
// must change together with m_current, because refresh and openRelated choose their texts and
// targets from them. Registration and login therefore come before applyRights, and applyRights
// before the first page is opened.
void PageLinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    if (isEnabled()) Q_EMIT clicked();
}

void PageLinkLabel::enterEvent(QEnterEvent* e)
{
    QLabel::enterEvent(e);
    setStyleSheet(QStringLiteral("color: #677CD8; text-decoration: underline;"));
}

void PageLinkLabel::leaveEvent(QEvent* e)
{
    QLabel::leaveEvent(e);
    // An empty style sheet is also what the constructor gives the label, so leaving restores
    // exactly the look it had before the hover.
    setStyleSheet(QString());
}

// Builds widgets only: no page is created here and no right is checked. The links work once
// registerPage has supplied factories and applyRights has run.
MainWindow::MainWindow(SettingsSession& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("TFmain"));
    setWindowTitle(session.oemTitle + QStringLiteral("系统设置") + QStringLiteral("标准版"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* middle = new QHBoxLayout;
    root->addLayout(middle, 1);

    // Group bar: four groups, one open at a time.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Panel3"));
    bar->setFixedWidth(180);
    bar->setStyleSheet(QStringLiteral("#Panel3 { background: #028CA8; }"));
    auto* barLayout = new QVBoxLayout(bar);
    const QList<QString>& groups = pageGroups();
    for (int g = 0; g < groups.size(); ++g) {
        auto* header = new QPushButton(groups[g], bar);
        header->setObjectName(QStringLiteral("RzGroup%1").arg(g + 1));
        header->setFixedHeight(28);
        header->setStyleSheet(QStringLiteral("background: #23A5BB; color: white; font-weight: bold; font-family: 宋体;"));
        auto* body = new QWidget(bar);
        auto* bodyLayout = new QVBoxLayout(body);
        m_groups.insert(groups[g], body);
        // The whole link table is scanned once per group, so labels keep the table's order inside
        // their group. A link whose group is not in pageGroups() would get no label and no entry
        // in m_links.
        for (const PageLink& l : pageLinks()) {
            if (l.group != groups[g]) continue;
            auto* label = new PageLinkLabel(l.caption, body);
            label->setObjectName(l.link);
            label->setCursor(Qt::PointingHandCursor);
            label->setStyleSheet(QString());
            bodyLayout->addWidget(label);
            m_links.insert(l.link, label);
            const QString name = l.link;
            // The name is captured by value, because the click comes long after this loop has
            // ended.
            connect(label, &PageLinkLabel::clicked, this, [this, name] { openLink(name); });
            // A hidden link is still entered in m_links, so link() and applyRights find it like
            // the others.
            if (l.shown == LinkShown::Hidden) label->hide();
        }
        bodyLayout->addStretch(1);
        barLayout->addWidget(header);
        barLayout->addWidget(body);
        body->setVisible(g == 0);
        // The catering and recreation groups are not offered.
        const bool hiddenGroup = g == 1 || g == 3;
        header->setVisible(!hiddenGroup);
        if (hiddenGroup) body->hide();
        connect(header, &QPushButton::clicked, this, [this, g] {
            // The open group closes first: both open at once, even for a
            // moment, would make the window taller than the screen for good.
            const QList<QString>& all = pageGroups();
            for (int i = 0; i < all.size(); ++i)
                if (i != g) m_groups.value(all[i])->hide();
            m_groups.value(all[g])->show();
        });
    }
    barLayout->addStretch(1);
    middle->addWidget(bar);

    // Page area with its title, and the description panel beside it.
    auto* splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("cxSplitter1"));
    auto* centre = new QWidget(splitter);
    auto* centreLayout = new QVBoxLayout(centre);
    pageTitle = new QLabel(centre);
    pageTitle->setObjectName(QStringLiteral("lab_funname"));
    pageTitle->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    centreLayout->addWidget(pageTitle);
    // A page that needs more room than the screen leaves it scrolls inside
    // the page area: the window never grows past the screen.
    auto* pageScroll = new QScrollArea(centre);
    pageScroll->setObjectName(QStringLiteral("pageScroll"));
    pageScroll->setFrameShape(QFrame::NoFrame);
    // Lets the page area follow the size of the scroll area; without it the area would keep its
    // own size when the window grows.
    pageScroll->setWidgetResizable(true);
    pageArea = new QWidget;
    pageArea->setObjectName(QStringLiteral("Panel1"));
    auto* pageLayout = new QVBoxLayout(pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageScroll->setWidget(pageArea);
    centreLayout->addWidget(pageScroll, 1);
    descriptionPanel = new QWidget(splitter);
    descriptionPanel->setObjectName(QStringLiteral("Panel4"));
    descriptionPanel->setMaximumWidth(260);
    auto* desc = new QVBoxLayout(descriptionPanel);
    descriptionTitle = new QLabel(descriptionPanel);
    descriptionTitle->setObjectName(QStringLiteral("lmain"));
    descriptionText = new QLabel(descriptionPanel);
    descriptionText->setObjectName(QStringLiteral("lsm"));
    descriptionText->setWordWrap(true);
    relatedCaption = new QLabel(QStringLiteral("相关设置  [链接]"), descriptionPanel);
    relatedCaption->setObjectName(QStringLiteral("lxgsz"));
    desc->addWidget(descriptionTitle);
    desc->addWidget(descriptionText);
    desc->addWidget(relatedCaption);
    int n = 0;
    // Walks over the addresses of the three members so that one loop can create and store each
    // label. They are named lfun1 to lfun3, and the same number is later passed to openRelated.
    for (PageLinkLabel** f : {&relatedLink1, &relatedLink2, &relatedLink3}) {
        *f = new PageLinkLabel(descriptionPanel);
        (*f)->setObjectName(QStringLiteral("lfun%1").arg(++n));
        (*f)->setCursor(Qt::PointingHandCursor);
        desc->addWidget(*f);
        // A copy for the handler: n goes on counting, and a handler that read it later would not
        // get its own label's number.
        const int number = n;
        connect(*f, &PageLinkLabel::clicked, this, [this, number] { openRelated(number); });
    }
    desc->addStretch(1);
    middle->addWidget(splitter, 1);

    auto* bottom = new QHBoxLayout;
    siteLabel = new QLabel(this);
    siteLabel->setObjectName(QStringLiteral("labgzzd"));
    operatorLabel = new QLabel(this);
    operatorLabel->setObjectName(QStringLiteral("labuse"));
    // Both labels stay hidden; setSiteLabel and setOperatorLabel change their text but do not show
    // them.
    siteLabel->hide();
    operatorLabel->hide();
    bottom->addWidget(siteLabel);
    bottom->addWidget(operatorLabel);
    root->addLayout(bottom);
}

void MainWindow::registerPage(const QString& window, PageFactory factory)
{
    // A second registration under the same name replaces the first, so the last factory registered
    // wins.
    m_factories.insert(window, std::move(factory));
}

void MainWindow::applyRights()
{
    for (const PageLink& l : pageLinks()) {
        // Relies on the constructor having made a label for each entry of pageLinks(); the pointer
        // is used without a test.
        PageLinkLabel* label = m_links.value(l.link);
        // Pages not built yet keep their place in the bar, disabled; the
        // home page is everyone's.
        label->setEnabled(hasPage(l.window) && (l.window == u"Tflogo" || linkOpens(l, m_session.account)));
    }
}

void MainWindow::openLink(const QString& name)
{
    const PageLink* l = pageLinkNamed(name);
    PageLinkLabel* label = m_links.value(name);
    // Calls from code pass the same test as clicks, so an unknown name, a disabled link or a
    // window without a factory leaves the current page as it is.
    if (!l || !label || !label->isEnabled() || !hasPage(l->window)) return;
    // The page already shown is shown again, not built anew.
    if (m_current && m_current->objectName() == l->window && m_currentLink == name) {
        m_current->show();
    } else if (l->window == u"Tflogo" && m_home) {
        // The home page is built on its first opening and kept in m_home; later openings put that
        // same widget back.
        embed(m_home);
    } else if (l->ownWindow) {
        // over the page shown, which stays
        QWidget* window = m_factories.value(l->window)(m_session, this);
        window->setObjectName(l->window);
        if (auto* dialog = qobject_cast<QDialog*>(window)) showModal(dialog, opener);
        else delete window;
        // Returns before the title and the current page are changed, since the page underneath is
        // still the one shown.
        return;
    } else {
        QWidget* page = m_factories.value(l->window)(m_session, pageArea);
        page->setObjectName(l->window);
        if (l->window == u"Tflogo") m_home = page;
        embed(page);
    }
    pageTitle->setText(l->title);
    // Both fields are set before refresh, which reads m_currentLink to choose the caption.
    m_currentPage = l->page;
    m_currentLink = name;
    refresh(m_currentPage);
}

void MainWindow::embed(QWidget* page)
{
    if (m_current && m_current != page) {
        // The home page lives for the run; every other page ends when replaced.
        if (m_current == m_home) {
            m_current->hide();
        } else {
            QWidget* old = m_current;
            // With this attribute close() also schedules the deletion. Qt deletes the widget later
            // from the event loop, so a page can still be on the call stack when it is replaced.
            old->setAttribute(Qt::WA_DeleteOnClose);
            old->close();
        }
    }
    page->setParent(pageArea);
    // A page may have been built as a window of its own; plain widget flags make it sit inside the
    // page area. Changing parent or flags hides a widget in Qt, so show() has to follow.
    page->setWindowFlags(Qt::Widget);
    // The home page keeps its place in the layout while hidden, and the test stops it from being
    // added a second time.
    if (pageArea->layout()->indexOf(page) < 0) pageArea->layout()->addWidget(page);
    page->show();
    m_current = page;
}

void MainWindow::refresh(int page)
{
    // Shown first because an earlier call for page 1 may have hidden the whole panel.
    descriptionPanel->show();
    if (page == 1) {
        descriptionPanel->hide();
        return;
    }
    const PageLink* l = pageLink(page);
    if (!l) return;
    const PageLink* clicked = pageLinkNamed(m_currentLink);
    // The panel keeps its place beside this page but shows nothing. The normal path below makes
    // its labels visible again for the next page.
    if (page == 85) {
        for (QWidget* w : std::initializer_list<QWidget*>{descriptionTitle, descriptionText, relatedCaption,
                                                          relatedLink1, relatedLink2, relatedLink3})
            w->hide();
        descriptionText->clear();
        return;
    }
    descriptionTitle->show();
    descriptionText->show();
    // Several links can share one page number. The caption of the link that was clicked is
    // preferred, and the caption of the entry found by number serves when the clicked link belongs
    // to another page.
    descriptionTitle->setText((clicked && clicked->page == page ? clicked->caption : l->caption) +
                              QStringLiteral("  [说明]"));
    descriptionText->setText(QStringLiteral("    ") + l->description);
    relatedCaption->setVisible(!l->related.isEmpty());
    const QList<PageLinkLabel*> funs = {relatedLink1, relatedLink2, relatedLink3};
    for (int i = 0; i < funs.size(); ++i) {
        // With two related entries, i = 0 and 1 fill the first two labels and the third is hidden
        // and emptied. Entries after the third get no label.
        const bool has = i < l->related.size();
        funs[i]->setVisible(has);
        funs[i]->setText(has ? l->related[i].caption : QString());
    }
}

void MainWindow::openRelated(int number)
{
    // Looks the entry up by page number just as refresh does, so label 1 stands for related[0],
    // the entry whose caption it displays.
    const PageLink* l = pageLink(m_currentPage);
    if (!l || number < 1 || number > l->related.size()) return;
    const QString window = l->related[number - 1].window;
    if (!hasPage(window)) return;   // a link without a built page does nothing
    QWidget* page = m_factories.value(window)(m_session, nullptr);
    auto* dialog = qobject_cast<QDialog*>(page);
    if (!dialog) {
        // A page window shown on its own, in a modal dialog of its own.
        dialog = new QDialog(this);
        dialog->setWindowTitle(page->windowTitle());
        auto* lay = new QVBoxLayout(dialog);
        // The dialog takes over the page, which was built without a parent, so the page is
        // destroyed together with the dialog.
        page->setParent(dialog);
        lay->addWidget(page);
    }
    dialog->setObjectName(window);
    showModal(dialog, opener);
}

void MainWindow::setSiteLabel(const QString& text) { siteLabel->setText(text); }

void MainWindow::setOperatorLabel(const QString& text) { operatorLabel->setText(text); }

void MainWindow::closeEvent(QCloseEvent* e)
{
    // Yes is the preselected answer, and any other result keeps the window open.
    if (messages().show({MsgIcon::Information, QStringLiteral("提示信息"), QStringLiteral("真的要退出本系统吗？"),
                         MsgYes | MsgNo, MsgYes})
        != MsgYes) {
        e->ignore();
        return;
    }
    e->accept();
    // Only announces the wish to end; runTunelume connects this signal to the exit of the event
    // loop.
    Q_EMIT endProgramRequested();
}

} // namespace lume::settings
