/*
 * Writes decoded values into resource items of the current model. The caller keeps the pointers
 * between calls: a null pointer or an empty list means that the lookup is still to be done, so it
 * is repeated until a model is there. Line values pass through a text-to-number conversion first,
 * single resources take their value unchanged.
 */
#include "customize_protocol/resourcepublish.h"

#include "ModelView/Model/Resource/chartresourceitem.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"

#include <charconv>

namespace CustomizeProtocol {

namespace {

// The element as a line's number: the codec's texts of floating and scaled
// values (ASCII, right-aligned) read here as the model would read them, only
// without a locale's detour; everything else as it is.
QVariant lineValue(const QVariant& element)
{
    if (element.userType() != QMetaType::QString)
        return element;
    const QString text = element.toString();
    char ascii[64];
    int length = 0;
    for (const QChar c : text) {
        // Only leading spaces are dropped, because std::from_chars does not skip them; a later
        // space stays and makes the conversion fail.
        if (c == QLatin1Char(' ') && length == 0)
            continue;
        // Text that is not ASCII or exceeds the buffer's 64 characters is published as it stands
        // instead of being cut.
        if (c.unicode() > 127 || length == int(sizeof ascii))
            return element;
        ascii[length++] = char(c.unicode());
    }
    double value = 0;
    const std::from_chars_result result = std::from_chars(ascii, ascii + length, value);
    // The whole text must be consumed: "   12.5" becomes the number 12.5, while "12.5 V" and an
    // empty text stay text.
    if (result.ec != std::errc() || result.ptr != ascii + length)
        return element;
    return QVariant(value);
}

} // namespace

void publishResource(BaseResourceItem** resource, ResourceType type, const QString& owner, const QString& name,
                     const QVariant& value)
{
    if (!*resource) {
        ModelManager* model = currentModelManager();
        if (!model)
            return;
        *resource = model->getResourceItem(type, owner, name, true, nullptr, false);
        // The pointer is still null here, so the next call asks the model again.
        if (!*resource)
            return;
    }
    (*resource)->setData(ChartResourceItem::ValueColumn, value);
}

void publishLines(const QList<QVariant>& elements, const QString& owner, const QStringList& names,
                  QList<BaseResourceItem*>* lines)
{
    // The lookup happens once for all names. After that the list is used as it is, and later
    // changes to names have no effect.
    if (lines->isEmpty() && !elements.isEmpty()) {
        ModelManager* model = currentModelManager();
        if (!model)
            return;
        // Null results are appended too, since skipping them would shift every later element onto
        // the wrong line.
        for (const QString& name : names)
            lines->append(model->getResourceItem(ResourceType::Line, owner, name, true, nullptr, false));
    }
    // Stops at the shorter list: surplus elements are dropped, and lines without an element keep
    // their last value.
    for (int i = 0; i < lines->size() && i < elements.size(); ++i) {
        if (BaseResourceItem* line = lines->at(i))
            line->setData(ChartResourceItem::ValueColumn, lineValue(elements.at(i)));
    }
}

} // namespace CustomizeProtocol
