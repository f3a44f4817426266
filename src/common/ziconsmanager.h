#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>

#include "common/zschemeiconengine.h"

// Recoloured icons: the drawing's shape is kept, its colour comes from the
// current colour scheme.
namespace EIconGeneral {
enum EIconGeneral {
    kAddTag, kAirplane, kAnchor, kAutoRecognize, kAxis3D, kCar, kClear, kClose, kCommand, kCommunication,
    kCompany, kConfig, kConnected, kCustomize, kCustomizeLayout, kData, kDebug, kDelete, kDirection,
    kDisconnected, kDownload, kEmbed, kExport, kFrameTag, kFusion, kGlobalRestart, kGlobalSetting, kGyro,
    kHorizontalSplit, kHuman, kImport, kKeepOnTop, kLed, kLightning, kLineChart, kList, kLocation, kMag,
    kMap, kMaximize, kMinimize, kModel0, kModel1, kModel2, kModel3, kModel4, kModel5, kNeedle, kNewWindow,
    kNormalizeFromMaximize, kOpenFile, kOperate, kPause, kPlay, kPopup, kPowerOff, kProtocol,
    kProtocolData, kPureReading, kQuadrotor, kQuestion, kRead, kRecording, kReplay, kRestart,
    kRestartAnchor, kRestartTag, kSave, kScatter3DChart, kScatterChart, kScreenshot, kSerialPort,
    kSetting, kStable, kStatic, kStore, kTag, kTagStatus, kTarget, kTrack, kUpdate, kUpdateFirmware,
    kUpload, kVerticalSplit, kVip, kWebsite, kWirelessSetting, kWrite, kColorPalette, kAhrsCalibration,
    kAccXPlus, kAccXMinus, kAccYPlus, kAccYMinus, kAccZPlus, kAccZMinus, kMagX, kMagY, kMagZ,
    kAccelerometer, kRange, kSignalReceiver, kSelectAll, kNew, kMenu, kProductSetting, kDop, kHistory
};
}

// Recoloured two-state icons (an off and an on picture).
namespace EIconSwitch {
enum EIconSwitch { kConnection, kSwitch };
}

// Pictures shown in their own colours.
namespace EIconOriginal {
enum EIconOriginal {
    kAppLogo, kAppIcon, kAnchorGray, kAnchorGreen, kAnchorRed, kAnchorYellow, kLightGray, kLightGreen,
    kLightRed, kLightYellow, kConsoleGray, kConsoleGreen, kConsoleRed, kConsoleYellow, kLightGray2,
    kLightGreen2, kLightRed2, kLightYellow2, kLightGray3, kLightGreen3, kLightRed3, kLightYellow3,
    kLightGray4, kLightGreen4, kLightRed4, kLightYellow4, kLightBlue, kLightCyan, kLightGray5, kLightGreen5
};
}

// The four state images written for every drawing.
enum class ColorState { kDisabled, kNormal, kHover, kPressedOrChecked };

// "<folder>/<base name><state suffix>.<suffix>", e.g. addtag_hover.png.
QString iconFilePath(const QString& folder, const QString& fileName, ColorState state);

class ZIconsManager : public QObject
{
    Q_OBJECT
public:
    static ZIconsManager* createInstance(const QString& folder, QObject* parent);
    static ZIconsManager* me;
    ~ZIconsManager() override;

    // Makes these the current colours and writes their icon set when its
    // folder does not exist yet; returns the icon-set folder.
    QString setColorScheme(const QColor& normal, const QColor& disabled, const QColor& hover,
                           const QColor& pressedOrChecked);

    // Recoloured icons follow the colour scheme: they are drawn from the
    // icon set that is current when they are drawn, also after another
    // scheme was applied.
    QIcon icon(EIconGeneral::EIconGeneral id);
    QIcon icon(EIconSwitch::EIconSwitch id);
    QIcon icon(EIconOriginal::EIconOriginal id);

    // The pictures of a recoloured icon in the current icon set.
    QIcon currentSetIcon(ZSchemeIconEngine::Kind kind, int id);

    // The icon of the current scheme, or an empty icon while there is no
    // manager (tests and tools that run without the look).
    template <typename Id>
    static QIcon schemeIcon(Id id)
    {
        return me ? me->icon(id) : QIcon();
    }

    // Writes the four images of one general drawing again when its
    // "_disabled" image is missing.
    void generateIfNotExist(const QString& fileName);
    // Writes one copy of the drawing in the colour, keeping its alpha.
    static bool saveImage(QImage image, const QColor& color, const QString& path);

    // The file names behind the identifiers (empty for an unknown id).
    static QString fileName(EIconGeneral::EIconGeneral id);
    static QString offFileName(EIconSwitch::EIconSwitch id);
    static QString onFileName(EIconSwitch::EIconSwitch id);
    static QString fileName(EIconOriginal::EIconOriginal id);

    static const QStringList skColorStateSuffixes;

    QString generalIconFolder() const { return generalIconFolder_; }

signals:
    // Other colours are current: what keeps pictures made from the icons
    // makes them again.
    void iconSetChanged();

private:
    explicit ZIconsManager(const QString& folder, QObject* parent);
    QColor stateColor(ColorState state) const;
    bool writeStates(const QImage& drawing, const QString& folder, const QString& fileName,
                     bool markerLast) const;
    bool writeIconSet(const QString& setFolder) const;
    void addStates(QIcon& icon, const QString& fileName, QIcon::State state);
    // Window icons are handed to the window system once: they are given
    // again so that title bars show the new colours too.
    static void refreshWindowIcons();

    QColor normal_ = Qt::transparent;
    QColor disabled_ = Qt::transparent;
    QColor hover_ = Qt::transparent;
    QColor pressed_ = Qt::transparent;
    QString folder_;
    QString generalIconFolder_;
    QHash<int, QIcon> generalIcons_;
    QHash<int, QIcon> switchIcons_;
    // The pictures behind the icons above, of the current icon set.
    QHash<int, QIcon> generalSetIcons_;
    QHash<int, QIcon> switchSetIcons_;
    QHash<int, QIcon> originalIcons_;
};
