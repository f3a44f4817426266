#pragma once

#include <QVersionNumber>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The software update window: fetches the release notes of this tool from
// the download server and shows what is new since the running version.
class WidgetCheckUpdate : public QWidget
{
    Q_OBJECT
public:
    explicit WidgetCheckUpdate(QWidget* parent = nullptr);

    // userCheck true: the check from the menu, the window is shown with
    // whatever the server offers. false: the silent check at start, the window
    // is shown only for a release newer than the running one that the user
    // has not chosen to ignore. True when the window was shown. A server that
    // can't be reached shows nothing.
    bool checkUpdates(bool userCheck);

    // The newest public release of the last check; null when the check failed
    // or the notes list no public release.
    QVersionNumber latestVersion() const { return latestVersion_; }

    QPlainTextEdit* releaseNotesEdit() const { return releaseNotesEdit_; }
    QPushButton* laterButton() const { return later_; }
    QPushButton* ignoreButton() const { return ignore_; }
    QPushButton* getUpdateButton() const { return getUpdate_; }

    static const QString kIgnoredVersionKey; // "IgnoredVersion"
    static const QString kReleaseNotesFile;  // "/releasenotes_zh.txt"

private:
    QPlainTextEdit* releaseNotesEdit_;
    QPushButton* later_;
    QPushButton* ignore_;
    QPushButton* getUpdate_;
    QVersionNumber latestVersion_;
};
