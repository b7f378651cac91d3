// The settings program's pages: every link of the main window's group bar
// with its group, page number, title, the page window it opens, the rights
// position that enables it, and the description panel's text and related
// links.
#pragma once

#include <QList>
#include <QString>

#include "foundation/auth/operatoraccount.h"

namespace lume::settings {

enum class LinkShown {
    Shown,
    Hidden,             // never shown
    GroupHidden,        // its group is hidden as a whole
};

struct RelatedLink {
    QString caption;
    QString window;     // the page window it opens modally
};

struct PageLink {
    QString link;          // objectName of the link label
    QString caption;
    QString group;         // caption of its group in the bar
    LinkShown shown = LinkShown::Shown;
    int page = 0;
    QString title;         // written above the page area
    QString window;        // objectName of the page window it embeds
    QString rightsColumn;  // empty: enabled for everyone
    int rightsPosition = 0;
    QString description;
    QList<RelatedLink> related;
    // Opens its window over the page shown (a dialog), rather than in the page area.
    bool ownWindow = false;
};

// The links in the order they stand in their groups, group after group.
const QList<PageLink>& pageLinks();
// The captions of the four groups, in the bar's order.
const QList<QString>& pageGroups();
// The first link that sets `page`; nullptr when no link does.
const PageLink* pageLink(int page);
const PageLink* pageLinkNamed(const QString& link);

// Whether the operator's rights enable the link: "2" at its position of its
// column; links without a position are enabled.
bool linkGranted(const PageLink& link, const OperatorAccount& account);
// Whether the operator may open the link: a link without a position needs
// the settings program itself; the others their position.
bool linkOpens(const PageLink& link, const OperatorAccount& account);
// The settings program's position in the module string (Czqx_fun).
inline constexpr int kSettingsModulePosition = 1;

// Whether the operator may change what the page window `window` keeps: some
// link to it is granted; a page whose link has no rights position needs the
// settings program itself. The pages check it before every write.
bool pageGranted(const QString& window, const OperatorAccount& account);
inline const QString kNoPageRight = QStringLiteral("您无此操作权限！");
// What the operator is told when he changes what the page window `window`
// keeps without holding it (kNoPageRight); empty when he holds it. Every
// writer of a page asks it first, since the page's link is only one way in.
QString pageRefusal(const QString& window, const OperatorAccount& account);

} // namespace lume::settings
