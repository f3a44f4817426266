// Reading the user's colour-scheme file from arbitrary bytes: the built-in
// schemes stay as they are, every scheme has a colour for every role, and
// copying a scheme (which writes the user file) loses none of the user's
// schemes.
#include "fuzzsupport.h"

#include "common/zcolorschememanager.h"

#include <QDir>
#include <QFile>

namespace {

// Root handed to each manager; the user file written per input lies below it under "colors/", so
// the two paths must change together.
QString folder()
{
    return ZFuzz::scratchDir() + QStringLiteral("/colors");
}

// Set once at start-up from the count of all schemes, so it equals the built-in count only while
// no user file lies in the folder.
int builtInCount = 0;

// Name and colours of the user's schemes, as the manager has them.
QStringList userSchemes(const ZColorSchemeManager& manager)
{
    QStringList found;
    const QList<ZColorSchemeManager::ColorScheme>& schemes = manager.schemes();
    // User schemes are taken to follow the built-in ones in the list.
    for (int i = manager.internalSchemeCount(); i < schemes.size(); ++i) {
        QStringList colours;
        for (const QColor& colour : schemes.at(i).colors)
            colours << colour.name();
        // One string per scheme, for example "a=#ff0000,#0000ff" for red and blue. QColor::name()
        // leaves out alpha, so a change in alpha alone goes unnoticed.
        found << schemes.at(i).name + QLatin1Char('=') + colours.join(QLatin1Char(','));
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ZFuzz::initialise(argc, argv);
    QDir().mkpath(folder() + QStringLiteral("/color_scheme"));
    ZColorSchemeManager* manager = ZColorSchemeManager::createInstance(folder(), nullptr);
    builtInCount = manager->schemes().size();
    delete manager;
    if (builtInCount == 0)
        ZFuzz::fail(QStringLiteral("no built-in colour scheme"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString userFile = ZFuzz::writeFile(QStringLiteral("colors/color_scheme/customized_colorscheme.ini"),
                                              ZFuzz::bytes(data, size));
    ZColorSchemeManager* manager = ZColorSchemeManager::createInstance(folder(), nullptr);
    if (manager->internalSchemeCount() != builtInCount || manager->userSchemeFile() != userFile)
        ZFuzz::fail(QStringLiteral("the built-in schemes changed with the user file"));
    for (const ZColorSchemeManager::ColorScheme& scheme : manager->schemes()) {
        if (scheme.colors.size() != ZColorSchemeManager::kColorTypeCount)
            ZFuzz::fail(QStringLiteral("scheme %1 has %2 colours").arg(scheme.name).arg(scheme.colors.size()));
    }
    // The results are dropped: the calls only exercise the lookup for each role with whatever the
    // input loaded.
    for (int role = 0; role < ZColorSchemeManager::kColorTypeCount; ++role)
        manager->color(static_cast<ZColorSchemeManager::ZColorType>(role));

    const QStringList before = userSchemes(*manager);
    const QString copyName = QStringLiteral("fuzz copy");
    // The input may already hold a scheme of this name. The last user scheme need not be the copy
    // then, so both the capture and the final check of it are skipped.
    const bool copied = manager->getSchemeIndex(copyName) < 0;
    manager->copyColorScheme(manager->schemes().first().name, copyName);
    QString copyText;
    if (copied)
        copyText = userSchemes(*manager).constLast();
    // The second manager has to get its schemes from the folder, not from this one's memory, so
    // this one goes first.
    delete manager;

    manager = ZColorSchemeManager::createInstance(folder(), nullptr);
    const QStringList after = userSchemes(*manager);
    delete manager;
    // Compared by name and colours together, whatever the order; identical duplicates in the input
    // are satisfied by a single survivor.
    for (const QString& scheme : before) {
        if (!after.contains(scheme))
            ZFuzz::fail(QStringLiteral("copying a scheme lost the user's scheme %1\nnow: %2")
                            .arg(scheme, after.join(QLatin1Char('\n'))));
    }
    if (copied && !after.contains(copyText))
        ZFuzz::fail(QStringLiteral("the copied scheme did not come back: %1").arg(copyText));
    return 0;
}
