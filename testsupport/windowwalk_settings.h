// The settings program's windows for the window walker: every enabled link of
// the page bar, its page walked inside the page area (or its own window, for
// a link that opens one), then the page's related links, each opening its
// own modal window.
#pragma once

#include "settings/domain/pages.h"
#include "settings/shell/mainwindow.h"
#include "testsupport/windowwalk.h"

namespace lume::test {

// Visits the main window, then walks the page of every enabled link of the
// page bar ("settings/<link>") and the windows of its related links
// ("settings/<link>/related<n>"). With `only`, the links of the bar whose
// place (0, 1, … in the bar) it takes, so several tests share the bar out.
inline void walkSettings(WindowWalker& walker, settings::MainWindow& main,
                         const std::function<bool(int place)>& only = {})
{
    main.opener = nullptr;
    walker.visitWindow(&main, QStringLiteral("settings"));
    const QList<settings::PageLinkLabel*> related = {main.relatedLink1, main.relatedLink2, main.relatedLink3};
    int place = -1;
    for (settings::PageLinkLabel* link : main.findChildren<settings::PageLinkLabel*>()) {
        if (related.contains(link)) continue;
        ++place;
        if (!link->isEnabled() || (only && !only(place))) continue;
        const QString name = link->objectName();
        const QString path = QStringLiteral("settings/") + name;
        // a link opening a window of its own over the page shown
        if (const settings::PageLink* l = settings::pageLinkNamed(name); l && l->ownWindow) {
            walker.walkOpening(path, [&main, name] { main.openLink(name); });
            continue;
        }
        walker.walkPage(path, [&main, name]() -> QWidget* {
            main.openLink(name);
            return main.currentPageWindow();
        });
        for (int n = 1; n <= related.size(); ++n) {
            settings::PageLinkLabel* r = related[n - 1];
            if (r->isHidden() || !r->isEnabled()) continue;
            walker.walkOpening(path + QStringLiteral("/related") + QString::number(n), [&main, name, n] {
                if (main.currentPageWindow() == nullptr) main.openLink(name);
                main.openRelated(n);
            });
        }
    }
}

} // namespace lume::test
