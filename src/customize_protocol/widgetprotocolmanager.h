#pragma once

#include "ModelView/Model/resourcetype.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QMessageBox;

namespace CustomizeProtocol {

class GeneralProtocol;

// The tool-bar selector of protocol description files: a combo box listing
// the "*.json" files of the customized-protocol folder by base name. Choosing
// one loads it (its imports first, its "items" merged into the items library,
// one GeneralProtocol per entry of its "protocols"), takes every decoder out
// of reading, makes the model/view pair named after the file current and
// registers the file's protocols; the choice is remembered under
// "CurrentProtocol" and made again at the next start. A file that fails to
// load changes nothing and is reported as "parse error: " and the cause.
// GUI thread.
class WidgetProtocolManager : public QWidget
{
    Q_OBJECT
public:
    // Answers the empty-folder question instead of the question box (true
    // for Yes). Unset: the box asks.
    using Question = std::function<bool(QWidget* parent)>;
    static Question emptyFolderQuestion_;
    static constexpr int kEmptyFolderQuestionDelayMs = 2000;

    explicit WidgetProtocolManager(QWidget* parent = nullptr);
    // Deletes every protocol it built.
    ~WidgetProtocolManager() override;

    // Refills the combo box from the folder, keeping the shown name when it
    // is still there; asks about examples 2000 ms later when it is empty.
    void scanLocalProtocol();
    // Reads one file (name relative to the folder, inside it) and, first, the
    // files it imports; appends the protocols it builds. False when the file
    // was already read in this load (an import that leads back to a file
    // still being read is logged as a warning naming the files). Throws on
    // any fault, with the name of the file at fault in the text: a missing
    // file too (an imported one named with the file that imports it). The
    // protocols appended until then stay in the list.
    bool loadProtocol(const QString& fileName, QList<GeneralProtocol*>* protocols);
    // Chooses the file shown as name, as a user's choice in the combo box.
    void chooseProtocol(const QString& name);

    QComboBox* comboBox() const { return comboBox_; }
    // The protocols built from the file shown as name (empty when not loaded).
    QList<GeneralProtocol*> protocols(const QString& name) const { return protocols_.value(name); }

protected:
    void enterEvent(QEvent* event) override;

private:
    // The body of loadProtocol: reads the file at path and what it imports.
    void readDescription(const QString& path, const QString& fileName, QList<GeneralProtocol*>* protocols);
    void askForExamples();
    void handleExamplesAnswer(bool yes);

    QComboBox* comboBox_ = nullptr;
    QMap<QString, QList<GeneralProtocol*>> protocols_;
    QStringList loadedFiles_;
    // The files being read, outermost first: path and name as written.
    QList<QPair<QString, QString>> importChain_;
    // The resource kinds each loaded file's items need.
    QMap<QString, QList<ResourceType>> neededTypes_;
    QPointer<QMessageBox> question_;
};

} // namespace CustomizeProtocol
