/*
 * Sets up the product's windows and adds their pages and tool bar actions to the program. The
 * constructor makes the settings page at once, while the calibration window follows when its
 * hidden feature is enabled and the DOP window when its action is first triggered. Both late
 * windows are kept and reused, and their accessors give null until then.
 */
#include "products/pellaron/config/producthandle.h"

#include "common/hidedfeature.h"
#include "common/widgets/zmainwindow.h"
#include "common/ziconsmanager.h"
#include "products/pellaron/config/widgetahrscalibration.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/displays/dopvisualization.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QAction>

namespace Pellaron {

ProductHandle* ProductHandle::me = nullptr;
const QString ProductHandle::kImuCalibrationFeatureCode = QStringLiteral("d4a19c07-3be2-4f58-9c16-0a7e52b8d3f1");
// Held in a variable so that the maker of the window can be replaced; an empty function or a null
// result means no calibration page.
std::function<ZMainWindow*()> ProductHandle::skImuCalibrationFactory = [] {
    return WidgetAHRSCalibration::createInstance(nullptr);
};

ProductHandle* ProductHandle::createInstance(QObject* parent)
{
    if (!me)
        me = new ProductHandle(parent);
    return me;
}

ProductHandle::ProductHandle(QObject* parent)
    : ProductHandleBase(ProductType::Pellaron, parent)
{
    me = this; // the settings window's protocol finds the handle from here on
    productKey_ = QStringLiteral("uwb");
    seriesNames_ = kSeriesNames;
    protocolNames_ = kProtocolNames.values();

    widgetSetting_ = WidgetSetting::createInstance(nullptr);
    appendActionToToolBar(widgetSetting_->actionVisible());
    appendPage(widgetSetting_);

    // The registry keeps the feature beyond the handle.
    QPointer<ProductHandle> handle = this;
    new HidedFeature(kImuCalibrationFeatureCode, [handle](bool enabled) {
        if (handle)
            handle->handleImuCalibrationEnabled(enabled);
    });

    dopAction_ = new QAction(ZIconsManager::schemeIcon(EIconGeneral::kDop), tr("DOP"), this);
    connect(dopAction_, &QAction::triggered, this, &ProductHandle::showDop);
    appendActionToToolBar(dopAction_);

    // Comes after the settings page and the actions are in place, and starts them as not
    // activated.
    handleActivated(false);
}

ProductHandle::~ProductHandle()
{
    // The settings page was made without a parent, so the handle deletes it itself; for a
    // calibration window never made, the delete does nothing. me is cleared last and still points
    // here while both are destroyed.
    delete widgetSetting_;
    delete imuCalibration_;
    if (me == this)
        me = nullptr;
}

QString ProductHandle::readParameter()
{
    return widgetSetting_ ? widgetSetting_->readNodeFound() : QString();
}

WidgetSetting* ProductHandle::widgetSetting() const
{
    return widgetSetting_;
}

DopVisualization* ProductHandle::dopWindow() const
{
    return dopWindow_;
}

ZMainWindow* ProductHandle::imuCalibrationWindow() const
{
    return imuCalibration_;
}

void ProductHandle::handleImuCalibrationEnabled(bool enabled)
{
    // Disabling the feature later does not remove a window already made, and enabling it twice
    // makes no second one.
    if (!enabled || imuCalibration_ || !skImuCalibrationFactory)
        return;
    imuCalibration_ = skImuCalibrationFactory();
    if (!imuCalibration_)
        return;
    appendActionToToolBar(imuCalibration_->actionVisible());
    appendPage(imuCalibration_);
    // The page and its action join after the constructor set the activation, so the current state
    // has to be applied again.
    updateActivatedStatus();
}

void ProductHandle::showDop()
{
    if (!dopWindow_) {
        dopWindow_ = DopVisualization::createInstance(nullptr);
        appendPage(dopWindow_);
    }
    dopWindow_->showWindow();
}

} // namespace Pellaron
