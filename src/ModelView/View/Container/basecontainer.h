#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QWidget>

class BaseContainerItem;
class BaseResource;
class QHBoxLayout;
class QLabel;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class VolatileCombobox;

// A container: the widget a window shows as one tab, the view of one
// container item, showing the resources assigned to it. The base builds the
// header row (kind icon, title, window chooser, tool bar with the screenshot
// and clear buttons), keeps the resources shown, mirrors the item's base
// columns and names screenshot files. GUI thread.
class BaseContainer : public QWidget
{
    Q_OBJECT
public:
    // The item's columns are applied by initSettings(), not here.
    BaseContainer(BaseContainerItem* item, QWidget* parent);
    ~BaseContainer() override;

    // Applies every column of the item, then handleInitFinished().
    void initSettings();
    // A resource enters or leaves this container; nothing is deleted.
    void addResource(BaseResource* resource);
    void removeResource(BaseResource* resource);

    // The full path of a new screenshot: the screenshot folder,
    // "/[<title>]ScreenShot_<yyyyMMdd_HHmmss>.png". Characters of the title
    // that a file name cannot hold are replaced by "_".
    QString screenShotFileName() const;

    BaseContainerItem* containerItem() const { return item_; }
    QList<BaseResource*> resources() const { return resources_; }
    QPixmap iconPixmap() const { return iconPixmap_; }
    QString title() const;
    bool isInitFinished() const { return isInitFinished_; }

    QLabel* iconLabel() const { return iconLabel_; }
    QLabel* titleLabel() const { return titleLabel_; }
    VolatileCombobox* windowBox() const { return windowBox_; }
    QToolBar* toolBar() const { return toolBar_; }
    QToolButton* screenShotButton() const { return screenShotButton_; }
    QToolButton* clearButton() const { return clearButton_; }

public slots:
    // Empties the kept values of every resource that is not fixed and marks
    // it for the next refresh.
    void clearResource();
    // Applies one column of the item: 0 title, 1 window, 2 the kind icon in
    // its default or normal look.
    virtual void updateSetting(int column);

    // Show a resource that was just added, stop showing one just removed.
    virtual void handleResourceAdded(BaseResource* resource) = 0;
    virtual void handleResourceRemoved(BaseResource* resource) = 0;
    // Saves a picture of the container.
    virtual void handleScreenShot() = 0;
    // Called once after initSettings() applied every column.
    virtual void handleInitFinished();

signals:
    void iconChanged(BaseContainer* container);

protected:
    // The resources follow whether the container is on screen.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // Saves a screenshot under screenShotFileName() (the folder is made when
    // missing) and opens the screenshot folder; a failed save is reported
    // to the user and logged. Returns whether the file was written.
    bool saveScreenShot(const QImage& image, int quality = -1);

    BaseContainerItem* item_;
    QList<BaseResource*> resources_;
    QVBoxLayout* contentLayout_;
    QHBoxLayout* headerExtraLayout_;
    QToolBar* toolBar_;

private:
    void setResourcesShown(bool shown);
    // Makes the kind icon's picture (default or normal look) and tells the
    // window showing the container.
    void updateIconPicture();

    QLabel* iconLabel_;
    QLabel* titleLabel_;
    VolatileCombobox* windowBox_;
    QToolButton* screenShotButton_;
    QToolButton* clearButton_;
    QIcon kindIcon_;
    QSize iconSize_{26, 26};
    QPixmap iconPixmap_;
    bool isInitFinished_ = false;
};

Q_DECLARE_METATYPE(BaseContainer*)
