#pragma once

#include "products/pellaron/displays/widgetnode0.h"
#include "products/pellaron/displays/widgetnodeframebase.h"

class QAction;
class QCheckBox;
class QSpinBox;

namespace Pellaron {

class WidgetNodeFrame0Item;

// "Data Transmission": the window of node frame 0, a top-level window
// outside the window layout, made and refreshed (also while hidden) by its
// WidgetNodeFrame0Item, one WidgetNode0 per node. Its tool bar holds
// "Clear" and the controls of the decoder's data-transmission check:
// "Check DT" (not stored, off at start, off when the window is closed), the
// node count (0 to 255) and the period (1 to 100000000 ms), kept under
// "CheckDT/NodeCount" (default 100) and "CheckDT/Peried" (default 1200).
class WidgetNodeFrame0 : public WidgetNodeFrameBase<WidgetNode0, ProtocolNodeFrame0::Data>
{
    Q_OBJECT
public:
    static const QSize kNodeSize; // 300 x 150
    static const QString kNodeCountKey; // "CheckDT/NodeCount"
    static const QString kPeriedKey;    // "CheckDT/Peried"
    static constexpr int kDefaultNodeCount = 100;

    WidgetNodeFrame0(const QSize& nodeSize, WidgetNodeFrame0Item* item, QWidget* parent);

    // The show action, made on the first call: shows the window in normal
    // state where it stood, raised and active.
    QAction* actionVisible();

    QList<Record> takeAllDatas() override;
    // Whether "Clear" was used since the last call; resets it.
    bool isDataCleared() override;

    QAction* clearAction() const { return clearAction_; }
    QCheckBox* checkBox() const { return checkBox_; }
    QSpinBox* nodeCountSpinBox() const { return nodeCountSpinBox_; }
    QSpinBox* periedSpinBox() const { return periedSpinBox_; }

signals:
    // true after the window is shown, false after it is closed.
    void visibilityChanged(bool visible);

public slots:
    // "Clear": the next common refresh empties the window.
    void clearData();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* visibleAction_ = nullptr;
    WidgetNodeFrame0Item* specialItem_;
    bool isCleared_ = false;
    QAction* clearAction_ = nullptr;
    QCheckBox* checkBox_ = nullptr;
    QSpinBox* nodeCountSpinBox_ = nullptr;
    QSpinBox* periedSpinBox_ = nullptr;
};

} // namespace Pellaron
