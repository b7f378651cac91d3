// The look of the desk's read-only grids.
#include "foundation/ui/selectedrowgrid.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>

#include "foundation/ui/widgetparts.h"

namespace lume {

QColor SelectedRowDelegate::selectionColour()
{
    // a colour value of the old grids is blue-green-red: 0xBBA523 is red 0x23, green 0xA5, blue 0xBB
    const int value = 12297507;
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

void SelectedRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state & QStyle::State_Selected) {
        option->font.setBold(true);
        option->palette.setColor(QPalette::Highlight, selectionColour());
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
        option->backgroundBrush = selectionColour();
    }
}

void SelectedRowTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    const bool selected = o.state & QStyle::State_Selected;
    if ((o.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator))
        || (!selected && o.backgroundBrush.style() != Qt::NoBrush)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* view = o.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    painter->save();
    if (selected) painter->fillRect(o.rect, o.backgroundBrush);
    const QPalette::ColorGroup group = !(o.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (o.state & QStyle::State_Active) ? QPalette::Normal
                                                                          : QPalette::Inactive;
    painter->setPen(o.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(o.font);
    // the style's own margins and elision
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QRect textRect = o.rect.adjusted(margin, 0, -margin, 0);
    const QFontMetrics metrics(o.font);
    // most cells are short: a text no wider than its length in the font's
    // widest characters needs no measuring. Only Latin-1 text, which the font
    // itself draws: another script may come from a fallback font with wider
    // characters, and a tab may be wider too.
    const auto latin1 = [](const QString& t) {
        return std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.unicode() < 0x100 && c != u'\t'; });
    };
    const bool surelyFits = qsizetype(metrics.maxWidth()) * o.text.size() <= textRect.width() && latin1(o.text);
    const QString text = !surelyFits && metrics.horizontalAdvance(o.text) > textRect.width()
                             ? metrics.elidedText(o.text, o.textElideMode, textRect.width())
                             : o.text;
    painter->drawText(textRect, int(o.displayAlignment) | Qt::TextSingleLine, text);
    if (o.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(o);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &o, view);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = o.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view);
    }
    painter->restore();
}

QTableView* makeGrid(QWidget* parent, const QString& name, QStandardItemModel* model)
{
    auto* v = new QTableView(parent);
    v->setObjectName(name);
    v->setModel(model);
    v->setItemDelegate(new SelectedRowDelegate(v));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    v->setShowGrid(true);
    keepColumnTextsWhole(v, true);
    return v;
}

} // namespace lume
