#pragma once

#include <QString>

class QJSEngine;

namespace CustomizeProtocol {

// What the JavaScript engine is given to read and may make in one step.
//
// The engine reads a module or function text far beyond its size (a 50 MB
// module took 23 s and 6.7 GB) and overflows its own stack on an array
// literal of about half a million elements, which half a megabyte of commas
// spells: texts are bounded well below that.
inline constexpr qint64 kLargestScriptSource = 256 * 1024;

// The elements, characters or bytes that one call of a built-in may make at
// once. Such calls run to their end in native code, where the time budget
// cannot stop them: the engine then takes all memory and crashes.
inline constexpr int kLargestScriptAllocation = 1 << 22;

// Makes the built-ins that allocate a size given as a number (fill, repeat,
// padStart, padEnd, join, ArrayBuffer and the typed arrays) throw a
// RangeError beyond kLargestScriptAllocation. Run once on a new engine,
// before anything else.
void installAllocationLimits(QJSEngine* engine);

// "<what> is larger than 256 KB" when the size exceeds
// kLargestScriptSource, else empty.
QString sourceTooLarge(const QString& what, qint64 size);

} // namespace CustomizeProtocol
