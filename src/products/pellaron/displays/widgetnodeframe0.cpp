/*
 * Builds a stand-alone window for node frame 0 whose tool bar clears it and steers the decoder's
 * check. The spin boxes pass their values to the decoder and to the settings, the check box to the
 * decoder alone. A clear is first noted in a flag; the next updateData reads it and empties the
 * window. Closing the window unticks the check box through visibilityChanged, which ends the
 * check.
 */
#include "products/pellaron/displays/widgetnodeframe0.h"

#include "common/widgets/zscreenfit.h"
#include "common/ziconsmanager.h"
#include "products/pellaron/displays/widgetnodeframe0item.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QSettings>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>

namespace Pellaron {

const QSize WidgetNodeFrame0::kNodeSize(300, 150);

namespace {
const QSize kInitialSize(1280, 720);
} // namespace
const QString WidgetNodeFrame0::kNodeCountKey = QStringLiteral("CheckDT/%1").arg(QStringLiteral("NodeCount"));
const QString WidgetNodeFrame0::kPeriedKey = QStringLiteral("CheckDT/%1").arg(QStringLiteral("Peried"));

// The base gets no DataResourceItem: the item behind this window is kept in specialItem_ and the
// clear state in isCleared_.
WidgetNodeFrame0::WidgetNodeFrame0(const QSize& nodeSize, WidgetNodeFrame0Item* item, QWidget* parent)
    : WidgetNodeFrameBase(nodeSize, protocolNameOf(ProtocolNodeFrame0::me, kProtocolNodeFrame0), nullptr, parent)
    , specialItem_(item)
{
    setWindowFlag(Qt::Window);
    setWindowTitle(tr("Data Transmission"));
    setWindowIcon(ZIconsManager::schemeIcon(EIconGeneral::kData));

    clearAction_ = toolBar_->addAction(ZIconsManager::schemeIcon(EIconGeneral::kClear), tr("Clear"));
    connect(clearAction_, &QAction::triggered, this, &WidgetNodeFrame0::clearData);

    auto* settings = new QSettings(this);
    auto* controls = new QWidget(toolBar_);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);

    checkBox_ = new QCheckBox(tr("Check DT"), controls);
    checkBox_->setChecked(false);
    connect(checkBox_, &QCheckBox::toggled, this, [](bool on) {
        if (ProtocolNodeFrame0::me)
            ProtocolNodeFrame0::me->setIsChecking(on);
    });
    // setChecked emits toggled on a change alone, so closing with the box already off sends the
    // decoder nothing.
    connect(this, &WidgetNodeFrame0::visibilityChanged, checkBox_, [this](bool visible) {
        if (!visible)
            checkBox_->setChecked(false);
    });
    row->addWidget(checkBox_);

    nodeCountSpinBox_ = new QSpinBox(controls);
    nodeCountSpinBox_->setRange(0, 255);
    nodeCountSpinBox_->setPrefix(tr("Node Count: "));
    nodeCountSpinBox_->setSuffix(QStringLiteral("  "));
    connect(nodeCountSpinBox_, &QSpinBox::editingFinished, this, [this, settings] {
        const int count = nodeCountSpinBox_->value();
        if (ProtocolNodeFrame0::me)
            ProtocolNodeFrame0::me->setCheckNodeCount(count);
        settings->setValue(kNodeCountKey, count);
    });
    // setValue clamps to the range set above but does not emit editingFinished, so the signal is
    // raised by hand to reach the decoder and the settings: a stored 300 becomes 255 in both.
    nodeCountSpinBox_->setValue(settings->value(kNodeCountKey, kDefaultNodeCount).toInt());
    emit nodeCountSpinBox_->editingFinished();
    row->addWidget(nodeCountSpinBox_);

    periedSpinBox_ = new QSpinBox(controls);
    periedSpinBox_->setRange(1, 100000000);
    periedSpinBox_->setPrefix(tr("Peried: "));
    periedSpinBox_->setSuffix(QStringLiteral(" ms"));
    connect(periedSpinBox_, &QSpinBox::editingFinished, this, [this, settings] {
        const int ms = periedSpinBox_->value();
        if (ProtocolNodeFrame0::me)
            ProtocolNodeFrame0::me->setCheckPeried(ms);
        settings->setValue(kPeriedKey, ms);
    });
    // Clamped in the same way: a stored 0, or text that is no number, becomes 1 ms.
    periedSpinBox_->setValue(settings->value(kPeriedKey, ProtocolNodeFrame0::kDefaultCheckPeried).toInt());
    emit periedSpinBox_->editingFinished();
    row->addWidget(periedSpinBox_);

    toolBar_->addWidget(controls);
    // Room for the controls above the raw pane and for a few tiles, as far
    // as the screen has it.
    ZScreenFit::resizeWithin(this, kInitialSize);
    // Must follow the resize, as it halves the width really reached: 640 each at the full 1280.
    splitter_->setSizes({width() / 2, width() / 2});
}

QAction* WidgetNodeFrame0::actionVisible()
{
    if (visibleAction_)
        return visibleAction_;
    visibleAction_ = new QAction(windowIcon(), windowTitle(), this);
    connect(visibleAction_, &QAction::triggered, this, [this] {
        // Read before showNormal and restored last, so that showing the window does not shift it.
        const QPoint position = pos();
        showNormal();
        show();
        raise();
        activateWindow();
        move(position);
    });
    return visibleAction_;
}

QList<WidgetNodeFrame0::Record> WidgetNodeFrame0::takeAllDatas()
{
    return takeRecordsOf<ProtocolNodeFrame0>();
}

bool WidgetNodeFrame0::isDataCleared()
{
    // Reading resets the flag, so one clear empties the window once; a second reader would take
    // the clear away from updateData.
    const bool cleared = isCleared_;
    isCleared_ = false;
    return cleared;
}

void WidgetNodeFrame0::clearData()
{
    isCleared_ = true;
    // Without this mark a clear would wait for the next record; the qualified name calls the base
    // class's version past any override.
    if (specialItem_)
        specialItem_->SpecialDataResourceItem::setUpdated(true);
}

void WidgetNodeFrame0::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, such as a restore after minimising, and
    // leave the geometry alone.
    if (!event->spontaneous())
        ZScreenFit::fitIntoScreen(this);
    WidgetNodeFrameBase::showEvent(event);
    emit visibilityChanged(true);
}

void WidgetNodeFrame0::closeEvent(QCloseEvent* event)
{
    WidgetNodeFrameBase::closeEvent(event);
    emit visibilityChanged(false);
}

} // namespace Pellaron
