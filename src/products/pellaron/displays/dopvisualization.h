#pragma once

#include "products/pellaron/displays/surfacegraph.h"

#include <QMainWindow>
#include <QSettings>
#include <QVector>
#include <QVector3D>

#include <array>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace QtDataVisualization {
class Q3DSurface;
}

// "DOP Visualization": the planning window of an anchor layout. The user
// types the anchors, picks the plane height and the area, and sees PDOP,
// HDOP, VDOP, XDOP and YDOP over it as coloured surfaces with their mean,
// minimum and maximum. Every choice is kept in the settings group
// "DopVisualization".
class DopVisualization : public QMainWindow
{
    Q_OBJECT
public:
    // The window of the "DOP" action: made without a parent on the first
    // call and kept to the end of the process.
    static DopVisualization* me;
    static DopVisualization* createInstance(QWidget* parent = nullptr);

    // Builds the window from the settings and draws once; the caller shows it.
    explicit DopVisualization(QWidget* parent);
    ~DopVisualization() override;

    // Shows the window in normal state, raised and activated.
    void showWindow();

    // Every triple of numbers in the text, each triple on one line, as
    // anchors; the preview gets "(x,y,z) " per anchor with the numbers as
    // written. A triple with a number beyond float range is left out.
    static QVector<QVector3D> parseAnchors(const QString& text, QString* preview);
    // "(x,y,z) " per anchor, each coordinate with up to six significant digits.
    static QString anchorsText(const QVector<QVector3D>& anchors);

    SurfaceGraph* graph() const { return graph_.get(); }
    // The 3-D view; null when no OpenGL context could be made.
    QtDataVisualization::Q3DSurface* surface() const { return surface_; }
    QWidget* surfaceContainer() const { return container_; }
    QVector<QVector3D> anchors() const { return anchors_; }
    QPlainTextEdit* editor() const { return editor_; }
    QPlainTextEdit* preview() const { return preview_; }
    QPushButton* editButton() const { return editButton_; }
    QDoubleSpinBox* zPlaneBox() const { return zPlaneBox_; }
    QDoubleSpinBox* dopMinBox() const { return dopMinBox_; }
    QDoubleSpinBox* dopMaxBox() const { return dopMaxBox_; }
    QSpinBox* xStepsBox() const { return xStepsBox_; }
    QDoubleSpinBox* xMinBox() const { return xMinBox_; }
    QDoubleSpinBox* xMaxBox() const { return xMaxBox_; }
    QSpinBox* yStepsBox() const { return yStepsBox_; }
    QDoubleSpinBox* yMinBox() const { return yMinBox_; }
    QDoubleSpinBox* yMaxBox() const { return yMaxBox_; }
    QButtonGroup* selectionButtons() const { return selectionButtons_; }
    QCheckBox* dopCheckBox(DopType type) const { return rows_[type].check; }
    QToolButton* adjustButton(DopType type) const { return rows_[type].adjust; }
    QLabel* meanLabel(DopType type) const { return rows_[type].mean; }
    QLabel* minLabel(DopType type) const { return rows_[type].min; }
    QLabel* maxLabel(DopType type) const { return rows_[type].max; }
    // Why grid points have no fix; hidden while every point has one.
    QLabel* problemLabel() const { return problemLabel_; }

private:
    struct DopRow
    {
        QCheckBox* check = nullptr;
        QToolButton* adjust = nullptr;
        QLabel* mean = nullptr;
        QLabel* min = nullptr;
        QLabel* max = nullptr;
    };

    QString key(const char* suffix) const;
    double storedDouble(const char* suffix, double fallback) const;
    int storedSteps(const char* suffix, int fallback) const;

    QWidget* createAnchorsGroup();
    QWidget* createRangeGroup();
    QWidget* createSelectionGroup();
    QWidget* createDopGroup();
    void loadRange();

    void handleAnchorTextChanged();
    void handleEditToggled(bool editing);
    void handleZPlaneFinished();
    void handleDopMinFinished();
    void handleDopMaxFinished();
    void applyDopRange();
    void handleStepsFinished(QSpinBox* box, const char* suffix, int& field);
    void handleLimitFinished(QDoubleSpinBox* box, const char* suffix, double& field, QDoubleSpinBox* partner,
                             bool isMinimum);
    void handleSelectionClicked(int id);
    void handleDopChecked(int type, bool checked);
    void handleAdjust(int type);
    void handleMeanDop(DopType type, const SurfaceGraph::DopValue& value);
    void handleDopRange(double min, double max);
    void showProblem();

    QSettings settings_;
    const QString group_;
    QVector<QVector3D> anchors_;

    QtDataVisualization::Q3DSurface* surface_ = nullptr;
    QWidget* container_ = nullptr;
    std::unique_ptr<SurfaceGraph> graph_;

    QPlainTextEdit* editor_ = nullptr;
    QPlainTextEdit* preview_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QDoubleSpinBox* zPlaneBox_ = nullptr;
    QDoubleSpinBox* dopMinBox_ = nullptr;
    QDoubleSpinBox* dopMaxBox_ = nullptr;
    QSpinBox* xStepsBox_ = nullptr;
    QDoubleSpinBox* xMinBox_ = nullptr;
    QDoubleSpinBox* xMaxBox_ = nullptr;
    QSpinBox* yStepsBox_ = nullptr;
    QDoubleSpinBox* yMinBox_ = nullptr;
    QDoubleSpinBox* yMaxBox_ = nullptr;
    QButtonGroup* selectionButtons_ = nullptr;
    std::array<DopRow, kDopTypeCount> rows_;
    QLabel* problemLabel_ = nullptr;
};
