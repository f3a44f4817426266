#include "ModelView/Model/namegenerator.h"

#include <cstdlib>

namespace {
QString numbered(const QString& stem, int number)
{
    return stem + QStringLiteral(" [%1]").arg(number, 2, 10, QLatin1Char('0'));
}
} // namespace

QString generateUniqueName(const QString& stem, const std::function<bool(const QString&)>& isTaken)
{
    bool anyFree = false;
    for (int number = 0; number < 100 && !anyFree; ++number)
        anyFree = !isTaken(numbered(stem, number));
    if (anyFree) {
        // At least one of the hundred is free; the draws find it, and a long
        // run of bad luck ends in a plain search.
        for (int draw = 0; draw < 100000; ++draw) {
            const QString name = numbered(stem, std::rand() % 100);
            if (!isTaken(name))
                return name;
        }
        for (int number = 0; number < 100; ++number) {
            if (!isTaken(numbered(stem, number)))
                return numbered(stem, number);
        }
    }
    for (int number = 100;; ++number) {
        const QString name = numbered(stem, number);
        if (!isTaken(name))
            return name;
    }
}
