#pragma once

#include "device_link/system/product.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVersionNumber>

class QAction;
class QWidget;

// Base of the product modules: one handle per product (the UWB family, its
// angle-of-arrival variant, the time-of-flight sensor). While its product is
// current a handle shows its tool-bar actions; when it stops being current it
// hides them and its pages. It keeps the identity of the connected device
// taken from the system frame and fetches the product's firmware release
// notes and latest image from the download server.
//
// A subclass sets productKey_ and seriesNames_, adds its windows' show
// actions with appendActionToToolBar and the windows with appendPage, and
// ends its constructor with handleActivated(false). The handle owns neither
// actions nor pages. GUI thread only.
class ProductHandleBase : public QObject
{
    Q_OBJECT
public:
    // The firmware release channel.
    enum ReleaseNotesType : int {
        kReleaseNotesRelease = 0, // folder "release"
        kReleaseNotesBeta = 1,    // folder "beta"
        kReleaseNotesUser = 2,    // folder "user/userCode", the user's code in place of "userCode"
    };
    Q_ENUM(ReleaseNotesType)

    ProductHandleBase(ProductType type, QObject* parent = nullptr);
    ~ProductHandleBase() override;

    // Appends to actions_ and adds the action to the product registry's tool
    // bar.
    void appendActionToToolBar(QAction* action);
    // Puts a widget on the product registry's tool bar; the action that holds
    // it there joins actions_, so the widget follows the activation.
    QAction* appendWidgetToToolBar(QWidget* widget);
    // Appends to pages_.
    void appendPage(QWidget* page);

    QString seriesName() const { return seriesName_; }

    // Takes the device identity from the system protocol's last frame.
    void updateSystemInfo();

    // Fetches the channel's release notes and the firmware image they name
    // into the temporary folder; an error text, empty on success (then
    // firmwareFile_ is the saved image's path). A failed download leaves its
    // reason in downloadFailure_.
    QString checkFirmwareUpdate(ReleaseNotesType type, const QString& userCode);
    // "<products folder>/<productKey_>/firmware/<channel folder>/release-notes.txt";
    // the user code is percent-encoded into the user channel's folder.
    QString getFirmwareReleaseNotesLink(ReleaseNotesType type, const QString& userCode) const;
    // Reads a downloaded notes file: sets firmwareFile_, firmwareSha256_,
    // latestFirmwareVersion_, newReleaseNotes_ and allReleaseNotes_ and
    // returns the image's link, in the notes' folder. Empty, with nothing
    // but firmwareFile_ changed, when the notes name no image or name it
    // with anything but a plain file name.
    QString getFirmwareFileLink(const QString& notesFile, const QString& notesLink);
    // The first dotted number in a file name (fw_v3.1.2.bin gives 3.1.2);
    // empty when there is none.
    static QVersionNumber getVersionNumber(const QString& fileName);
    // The channel's folder below "firmware/" ("user/userCode" for the user
    // channel, unfilled).
    static QString releaseNotesFolder(ReleaseNotesType type);

    static const QString kReleaseNotesFileName;   // "release-notes.txt"
    static const QString kFirmwareFileNameKey;    // "FirmwareFileName"
    static const QString kUserCodePlaceholder;    // "userCode"
    static const QString kFirmwareSha256Key;      // "FirmwareSHA256"

public slots:
    // Reads the device parameters of this product; an error text, empty on
    // success.
    virtual QString readParameter() = 0;
    // This handle became current (true) or stopped being current (false):
    // shows or hides every action; hides every page when not current.
    virtual void handleActivated(bool activated);

public:
    QString productKey_;                // folder on the download server: "uwb", "tof"
    QMap<int, QString> seriesNames_;    // series number (system frame byte 3) to display name
    QStringList protocolNames_;         // the output protocols of the product
    QString firmwareFile_;              // image name from the notes; after a download its local path
    QString firmwareSha256_;            // the image's SHA-256 as the notes publish it (lower-case hex); empty: none
    QVersionNumber latestFirmwareVersion_;
    QString newReleaseNotes_;           // versions above the device's, up to the latest
    QString allReleaseNotes_;
    QString downloadFailure_;           // why the last check's download failed (the network's words); else empty
    QString seriesName_;
    QVersionNumber firmwareVersion_;
    QVersionNumber hardwareVersion_;
    int baudrate_ = 0;                  // the rate the device reports as configured
    bool activated_ = false;
    QList<QAction*> actions_;
    QList<QWidget*> pages_;
    ProductType productType_;
};
