// The report designer: edits one template file of the band-report engine.
// The page with its bands is drawn to scale; texts, fields, lines, frames and
// pictures are placed with the mouse and the arrow keys and set in a
// property panel; bands are added and removed; steps are undone; the file is
// saved whole, and the engine previews it over sample data.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "foundation/report/reportdata.h"
#include "foundation/report/reporttemplate.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;

namespace lume::report {

class DesignCanvas;

// A name the printing fills, offered in the designer's list.
struct DesignerField {
    QString name;      // written between brackets in a text
    QString caption;
};

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // Opens `path`; a missing file is created from `defaultXml` first. The
    // list offers `fields`, then the engine's page numbers, row numbers and
    // dates. The preview prints `sample`.
    ReportDesigner(const QString& path, const QString& defaultXml, const QList<DesignerField>& fields,
                   const ReportData& sample, QWidget* parent = nullptr);

    const ReportTemplate& report() const { return m_report; }
    DesignCanvas* canvas() const { return m_canvas; }
    bool isModified() const { return m_modified; }

    // Writes the template to its file; a failure is told and leaves the file as it was.
    bool save();

public slots:
    // Asks to save unsaved changes first; Cancel keeps the designer open.
    void reject() override;

private:
    void buildWindow(const QList<DesignerField>& fields);
    void load(const QString& defaultXml);
    void refresh();
    void showProperties();
    void applyProperties();
    void beginChange();
    void endChange();
    void undo();
    void addItem(ReportItem item);
    void addField();
    void addPicture();
    void deleteSelected();
    void addBand();
    void deleteBand();
    void preview();
    // The band new objects go into: the selected one, else the data band, else the first.
    int targetBand() const;
    ReportItem* selectedItem();

    QString m_path;
    ReportTemplate m_report;
    ReportData m_sample;
    QList<ReportTemplate> m_undo;
    bool m_modified = false;
    bool m_showing = false;   // the panel is being filled: its signals change nothing

    DesignCanvas* m_canvas = nullptr;
    QScrollArea* m_scroll = nullptr;
    QListWidget* m_fields = nullptr;
    QComboBox* m_bandType = nullptr;
    QPushButton* m_undoButton = nullptr;
    QLineEdit* m_text = nullptr;
    QLineEdit* m_family = nullptr;
    QDoubleSpinBox* m_size = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QComboBox* m_align = nullptr;
    QComboBox* m_valign = nullptr;
    QCheckBox* m_wrap = nullptr;
    QComboBox* m_format = nullptr;
    QDoubleSpinBox* m_border = nullptr;
    QDoubleSpinBox* m_x = nullptr;
    QDoubleSpinBox* m_y = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
};

} // namespace lume::report
