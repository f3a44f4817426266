#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

class ZIconsManager;

// The colour schemes of the application: the built-in ones compiled in and
// the user's in an INI file. Applying a scheme recolours the icons and
// installs the style sheet made from the template.
class ZColorSchemeManager : public QObject
{
    Q_OBJECT
public:
    enum ZColorType {
        kForegroundColorNormal,
        kForegroundColorDisabled,
        kForegroundColorHover,
        kForegroundColorPressedChecked,
        kBackgroundColorNormal,
        kBackgroundColorDisabled,
        kBackgroundColorHover,
        kBackgroundColorPressedChecked,
        kBackgroundColorButtonNormal,
        kBackgroundColorInputarea,
        kForegroundColorSelection,
        kBackgroundColorSelection,
        kBorderColorNormal,
        kBorderColorFocus,
        kScrollBarHandleNormal,
        kScrollBarHandleDisabled,
        kScrollBarHandleHover,
        kScrollBarHandlePressed
    };
    static constexpr int kColorTypeCount = 18;
    // Role -> key text in scheme files and in the style-sheet template.
    static const QMap<ZColorType, QString> skColorTypeNames_;

    struct ColorScheme
    {
        QString name;
        QVector<QColor> colors;
    };

    static ZColorSchemeManager* createInstance(const QString& folder, QObject* parent);
    static ZColorSchemeManager* me;
    ~ZColorSchemeManager() override;

    QColor color(ZColorType role) const;
    int getSchemeIndex(const QString& name) const;
    int internalSchemeCount() const { return internalSchemeCount_; }
    QString getCurrentScheme() const { return currentScheme_; }
    const QList<ColorScheme>& schemes() const { return schemes_; }
    QString userSchemeFile() const { return userSchemeFile_; }

    void applyColorScheme(const QString& name);
    void copyColorScheme(const QString& source, const QString& newName);
    void saveCustomizedSchemes(const QString& name, const QVector<QColor>& colors);
    void deleteColorScheme(const QString& name);
    void synchronize2Local(const QString& name);
    void readSchemeFile(const QString& file);

    // Whether a scheme of this name can be written to the user file and read
    // back under the same name (group separators, for one, cannot).
    static bool isStorableSchemeName(const QString& name);

private:
    ZColorSchemeManager(const QString& folder, QObject* parent);

    QString userSchemeFile_;
    int internalSchemeCount_ = 0;
    QString currentScheme_;
    QList<ColorScheme> schemes_;
    ZIconsManager* iconsManager_ = nullptr;
};
