/*
 * Lets the user set two refresh rates and a memory limit and passes each on to the managers that
 * use it. A box's editingFinished signal leads to its handler, which copies the value into a
 * member, applies it and saves it through store(). The constructor fills each box from the
 * settings and emits the same signal by hand, so loading takes the path of an edit. The managers
 * are found through their me pointers, so they must exist before the page is made to receive the
 * stored values.
 */
#include "app/settingwidget.h"

#include "ModelView/View/Refresh/chartrefreshmanager.h"
#include "ModelView/View/Refresh/commonrefreshmanager.h"
#include "ModelView/View/Refresh/datarefreshmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "common/widgets/plaintexteditwithfilemanager.h"

#include <QKeyEvent>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

const QString SettingWidget::kDataRefreshFpsKey = QStringLiteral("DataRefreshFPS");
const QString SettingWidget::kChartRefreshFpsKey = QStringLiteral("ChartRefreshFPS");
const QString SettingWidget::kMaximumMemoryKey = QStringLiteral("MaximumMemory");

SettingWidget::SettingWidget(QWidget* parent)
    : QWidget(parent)
{
    setWindowFlag(Qt::Window);
    settings_ = new QSettings(this);
    auto* layout = new QVBoxLayout(this);

    dataFpsBox_ = new QSpinBox(this);
    dataFpsBox_->setPrefix(tr("Data FPS: "));
    // The range comes before the value, so that setValue() clamps what was stored: 500 becomes
    // 120, and unreadable text, read as 0, becomes 1. The handler then writes the clamped value
    // back.
    dataFpsBox_->setRange(kMinimumFps, kMaximumFps);
    connect(dataFpsBox_, &QSpinBox::editingFinished, this, &SettingWidget::handleDataFps);
    dataFpsBox_->setValue(settings_->value(kDataRefreshFpsKey, kDefaultDataRefreshFps).toInt());
    // setValue() does not emit editingFinished, so without this line the loaded rate would be
    // shown but not applied.
    emit dataFpsBox_->editingFinished();
    layout->addWidget(dataFpsBox_);
    // Comes after the emit above, so the common refresh manager already has its rate when it is
    // switched on.
    enableCommonRefresh();

    chartFpsBox_ = new QSpinBox(this);
    chartFpsBox_->setPrefix(tr("Chart FPS: "));
    chartFpsBox_->setRange(kMinimumFps, kMaximumFps);
    connect(chartFpsBox_, &QSpinBox::editingFinished, this, &SettingWidget::handleChartFps);
    chartFpsBox_->setValue(settings_->value(kChartRefreshFpsKey, kDefaultChartRefreshFps).toInt());
    emit chartFpsBox_->editingFinished();
    layout->addWidget(chartFpsBox_);

    maximumMemoryBox_ = new QSpinBox(this);
    maximumMemoryBox_->setToolTip(tr("When memory usage is overflow, data received in textedit will be clear, "
                                     "but you can still export history data to file"));
    maximumMemoryBox_->setPrefix(tr("Maximum Memory: "));
    maximumMemoryBox_->setSuffix(QStringLiteral(" MB"));
    // A spin box starts with the range 0 to 99; set later, this range would come too late for the
    // default of 200 MB.
    maximumMemoryBox_->setRange(kMinimumMemoryMb, kMaximumMemoryMb);
    connect(maximumMemoryBox_, &QSpinBox::editingFinished, this, &SettingWidget::handleMaximumMemory);
    maximumMemoryBox_->setValue(settings_->value(kMaximumMemoryKey, kDefaultMaximumMemoryMb).toInt());
    emit maximumMemoryBox_->editingFinished();
    layout->addWidget(maximumMemoryBox_);

    // Each box is named after the text it begins with.
    for (QSpinBox* box : {dataFpsBox_, chartFpsBox_, maximumMemoryBox_})
        box->setAccessibleName(box->prefix().remove(QLatin1Char(':')).trimmed());
    // Reached from the menu by the keyboard: the first box takes the focus.
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(dataFpsBox_);
}

bool SettingWidget::focusNextPrevChild(bool next)
{
    const QList<QSpinBox*> boxes = {dataFpsBox_, chartFpsBox_, maximumMemoryBox_};
    QWidget* focus = focusWidget();
    int at = -1;
    for (int i = 0; i < boxes.size(); ++i) {
        // The focus may lie on a box or on a child inside it, such as its line edit; both count as
        // that box.
        if (boxes.at(i) == focus || boxes.at(i)->isAncestorOf(focus))
            at = i;
    }
    const int to = at + (next ? 1 : -1);
    // From the last box, at is 2 and to is 3, so the base class moves the focus on. With no box
    // focused, at is -1 and to could be 0, hence the separate test of at.
    if (at >= 0 && to >= 0 && to < boxes.size()) {
        // The Tab reasons make a spin box select its content, ready to be typed over.
        boxes.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

SettingWidget::~SettingWidget()
{
    // The boxes are deleted after this part of the page is gone; a box that
    // has the focus then finishes its editing, which must not reach the
    // handlers any more.
    for (QSpinBox* box : {dataFpsBox_, chartFpsBox_, maximumMemoryBox_})
        disconnect(box, nullptr, this, nullptr);
}

void SettingWidget::keyPressEvent(QKeyEvent* event)
{
    // A spin box emits editingFinished and leaves the key unaccepted, so the new value is already
    // applied when the key arrives here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

int SettingWidget::refreshIntervalMs(int fps)
{
    // Whole milliseconds, rounded down: 30 gives 33 and 120 gives 8. A rate of 0 or less gives
    // 1000 ms, which avoids dividing by zero.
    return fps > 0 ? 1000 / fps : 1000 / kMinimumFps;
}

void SettingWidget::handleDataFps()
{
    dataRefreshFps_ = dataFpsBox_->value();
    applyDataRefreshRate(dataRefreshFps_);
    store(kDataRefreshFpsKey, dataRefreshFps_);
}

void SettingWidget::handleChartFps()
{
    chartRefreshFps_ = chartFpsBox_->value();
    applyChartRefreshRate(chartRefreshFps_);
    store(kChartRefreshFpsKey, chartRefreshFps_);
}

void SettingWidget::handleMaximumMemory()
{
    maximumMemoryMb_ = maximumMemoryBox_->value();
    if (PlainTextEditWithFileManager::me)
        PlainTextEditWithFileManager::me->maximumMemory_ = double(maximumMemoryMb_);
    store(kMaximumMemoryKey, maximumMemoryMb_);
}

// A missing key is written even when the value equals the default, so making the page once puts
// all three keys into the settings.
void SettingWidget::store(const QString& key, int value)
{
    // A box left unchanged (its focus passing by) writes nothing.
    if (!settings_->contains(key) || settings_->value(key).toInt() != value)
        settings_->setValue(key, value);
}

void SettingWidget::applyDataRefreshRate(int fps)
{
    // Each manager is looked up on its own, so one that is absent does not keep the rate from the
    // other.
    if (ModelViewManagers::me)
        ModelViewManagers::me->dataRefreshManager()->setFrequency(fps);
    if (CommonRefreshManager::me)
        CommonRefreshManager::me->setFrequency(fps);
}

void SettingWidget::applyChartRefreshRate(int fps)
{
    if (ChartRefreshManager* chart = ModelViewManagers::me ? ModelViewManagers::me->chartRefreshManager() : nullptr)
        chart->setFrequency(fps);
}

void SettingWidget::enableCommonRefresh()
{
    if (CommonRefreshManager::me)
        CommonRefreshManager::me->setRefreshEnabled(true);
}
