/*
 * Publishes a script's results as line series, and gives the kinds derived from it the check
 * whether a result is long enough for them. The items in lineItems_ are kept from frame to frame.
 */
#include "customize_protocol/scriptline.h"

#include "common/zlog.h"
#include "customize_protocol/resourcepublish.h"

void ScriptLine::handleVariant(const QList<QVariant>& values)
{
    QStringList names;
    // Names are built just while no lines are kept: script "s" with output "x" asks for "s_x".
    if (lineItems_.isEmpty()) {
        for (const QString& output : qAsConst(outputNames_))
            names << name_ + QLatin1Char('_') + output;
    }
    // One line per output name: values beyond them are not published.
    CustomizeProtocol::publishLines(values, belong_, names, &lineItems_);
}

bool ScriptLine::holds(const QList<QVariant>& values, int count)
{
    if (values.size() >= count)
        return true;
    // Stays set, so a script that is short on every frame warns once.
    if (!shortResultWarned_) {
        shortResultWarned_ = true;
        zWarning().noquote() << QStringLiteral("%1: script %2 gave %3 values, its kind needs %4; only its lines are "
                                               "published")
                                    .arg(protocolName(), name_)
                                    .arg(values.size())
                                    .arg(count);
    }
    return false;
}
