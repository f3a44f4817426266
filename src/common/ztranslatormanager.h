#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QActionGroup;
class QMenu;
class QSettings;
class QTranslator;

// The language of the user interface. Owns the application's one translator,
// loaded at start with the language from the setting "Language", and the
// "Language" menu from which the user picks the language of the next start.
// GUI thread only.
class ZTranslatorManager : public QObject
{
    Q_OBJECT
public:
    static ZTranslatorManager* me;

    // Makes the manager on the first call; later calls return it.
    static ZTranslatorManager* createInstance(QObject* parent = nullptr);
    ~ZTranslatorManager() override;

    // Language name -> compiled translation file, ordered by name.
    static const QMap<QString, QString>& languages();

    // For installing into the application.
    QTranslator* translator() const;
    // One checkable action per language; the main window adds it to its menu.
    QMenu* menu() const;
    // The language chosen at start; it stays until the next start.
    QString startupLanguage() const;

    // Which of names to take from a text that comes in several languages:
    // the start-up language, else "Chinese", else the first; empty for an
    // empty list.
    static QString pickLanguageName(const QStringList& names);

private:
    explicit ZTranslatorManager(QObject* parent);
    void switchLanguage(const QString& language);

    QTranslator* translator_;
    QMenu* menu_;
    QActionGroup* group_;
    QSettings* settings_;
    QString startupLanguage_;
};
