#pragma once

#include "ModelView/Model/resourcetype.h"
#include "customize_protocol/customizejson.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace CustomizeProtocol {

// The modes of a protocol description: "read" (0), "write" (1),
// "read_write" (2).
extern const QStringList ReadWriteTypeStrings;

// The most bytes the items of one frame may lay out (header, fixed fields,
// arrays and check; not what variable items announce per frame). Every
// element of a value gets its own name, export column and widgets, and a
// composed frame is made in full: a description that asks for more (an array
// of a billion elements, a reserved run of 2 GB) is refused when it is
// loaded. The largest frame a 16-bit length field can tell.
inline constexpr int kLargestFrameLayout = 65536;

// Key texts of the descriptions.
inline constexpr const char kUse[] = "use";
inline constexpr const char kName[] = "name";
inline constexpr const char kDataType[] = "data_type";
inline constexpr const char kBytes[] = "bytes";
inline constexpr const char kHex[] = "hex";
inline constexpr const char kString[] = "string";

// The export header of the protocol being built: every item appends the
// names of the values it adds to each frame's export row (no name suffix,
// names not made unique). The protocol empties it before it parses its items
// and copies it when it is done. GUI thread.
extern QStringList gVariantNames_;

// The integer of a description's key as an int: a fraction is cut toward
// zero; a number beyond the int range throws ParseException for the
// description ("%1 %2 is out of range"), a value that is no number the JSON
// library's type error.
int intOf(const Json& description, const char* key);

// Registration while items are parsed. They go to gVariantNames_ and
// gNeededResourceTypes, or, while a ParseScope is active in the calling
// thread, to that scope's lists.
void appendVariantName(const QString& name);
void appendVariantNames(const QStringList& names);
// Appends each kind that the list does not hold yet, in the given order.
void appendNeededResourceTypes(const QList<ResourceType>& types);

} // namespace CustomizeProtocol

// The resource kinds that the items of the loaded description file publish
// into: reset to Data alone before every file is loaded and handed to the
// model/view pair when the file becomes current. GUI thread.
extern QList<ResourceType> gNeededResourceTypes;
