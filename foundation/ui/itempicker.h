// The item picker (Tfcpzlcx, "消费项目清单"): the one small modal window in
// which every page and program chooses one catalogue item by code, barcode
// or name. The caller hands it the read of the items (the hotel's catalogue
// offers hotel::catalogue::pickerItems) and reads the choice after it closed.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "foundation/db/pagedrows.h"
#include "foundation/ui/pickerresult.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace lume {

class RowsModel;


class ItemPicker : public QDialog {
    Q_OBJECT
public:
    // The items holding the search text (all for a blank one), read a page
    // at a time as the grid scrolls; may throw.
    using ItemSearch = std::function<PagedRows(const QString& search)>;

    ItemPicker(ItemSearch search, PickerResult& result, QWidget* parent = nullptr);

    RowsModel* model() const { return m_model; }

public Q_SLOTS:
    void reload();
    // Takes the current row (when there is one) and closes.
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    ItemSearch m_search;
    PickerResult& m_result;
    RowsModel* m_model = nullptr;

public:
    QLineEdit* searchEdit = nullptr;
    QTableView* grid = nullptr;
    QLabel* countLabel = nullptr;     // "菜品数:N"
    QPushButton* okButton = nullptr;  // "确定 [F9]"
};

} // namespace lume
