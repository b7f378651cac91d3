// The frame of the deposit and room-change windows.
#include "desk/checkin/ui/stayfacts.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace lume::desk::checkin {

// Builds the common frame of a stay window: a grid of captioned read-only values on top, the
// caller's input layout in the middle, the buttons below. frameStayWindow calls stayFacts for the
// grid and parents labels and buttons to the window, so they are destroyed with it. The values are
// turned into label texts once, so a later change of the stay does not show in an open window.
QGridLayout* stayFacts(QWidget* parent, const StayView& s, bool withHistory)
{
    auto* grid = new QGridLayout;
    int n = 0;
    auto add = [&](const char* name, const QString& caption, const QString& value) {
        auto* field = new QLabel(value, parent);
        field->setObjectName(QLatin1String(name));
        field->setFrameShape(QFrame::StyledPanel);
        // Two fields share a row and take two columns apiece: n = 3 gives row 1, caption in column
        // 2 and value in column 3.
        const int row = n / 2;
        const int col = (n % 2) * 2;
        grid->addWidget(new QLabel(caption, parent), row, col);
        grid->addWidget(field, row, col + 1);
        ++n;
    };
    add("LblFjh", QStringLiteral("房 间 号"), s.room);
    add("LblRzsj", QStringLiteral("入住时间"), s.openedAt);
    add("LblYxjl", QStringLiteral("营销经理"), s.manager);
    add("LblZkxm", QStringLiteral("主客姓名"), s.guest);
    add("LblXb", QStringLiteral("性    别"), s.sex);
    add("LblBklx", QStringLiteral("宾客类型"), s.guestType);
    add("LblYsyj", QStringLiteral("已收押金"), s.deposit.toString());
    add("LblDqxf", QStringLiteral("当前消费"), QStringLiteral("0.00"));
    add("LblKflx", QStringLiteral("开房类型"), s.typeName);
    // Without this field the later ones move up one place: the price is n = 9 without it and n =
    // 10 with it.
    if (withHistory) add("LblCthf", QStringLiteral("曾 换 房"), s.history);
    add("LblFjjg", QStringLiteral("房间价格"), s.price.toString());
    add("LblKrqk", QStringLiteral("客人欠款"), s.owed().toString());
    return grid;
}

QPushButton* frameStayWindow(QDialog* window, const StayView& stay, bool withHistory, QLayout* inputs,
                             const std::function<void()>& confirm)
{
    auto* ok = new QPushButton(QStringLiteral("确定 [F9]"), window);
    ok->setObjectName(QStringLiteral("BtnOk"));
    auto* cancel = new QPushButton(QStringLiteral("取消 [Esc]"), window);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    // A dialog lets an auto-default button take Enter from an input, which would confirm the
    // window by accident.
    for (QPushButton* b : {ok, cancel}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* all = new QVBoxLayout(window);
    all->addLayout(stayFacts(window, stay, withHistory));
    all->addLayout(inputs);
    all->addLayout(buttons);

    QObject::connect(ok, &QPushButton::clicked, window, confirm);
    QObject::connect(cancel, &QPushButton::clicked, window, &QDialog::reject);
    new QShortcut(QKeySequence(Qt::Key_F9), window, window, confirm);
    return ok;
}

} // namespace lume::desk::checkin
