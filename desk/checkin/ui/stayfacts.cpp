// The stay's facts above the deposit and room-change inputs.
#include "desk/checkin/ui/stayfacts.h"

#include <QGridLayout>
#include <QLabel>

namespace lume::desk::checkin {

QGridLayout* stayFacts(QWidget* parent, const StayView& s, bool withHistory)
{
    auto* grid = new QGridLayout;
    int n = 0;
    auto add = [&](const char* name, const QString& caption, const QString& value) {
        auto* field = new QLabel(value, parent);
        field->setObjectName(QLatin1String(name));
        field->setFrameShape(QFrame::StyledPanel);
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
    if (withHistory) add("LblCthf", QStringLiteral("曾 换 房"), s.history);
    add("LblFjjg", QStringLiteral("房间价格"), s.price.toString());
    add("LblKrqk", QStringLiteral("客人欠款"), s.owed().toString());
    return grid;
}

} // namespace lume::desk::checkin
