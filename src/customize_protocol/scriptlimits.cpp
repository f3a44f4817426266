/*
 * Bounds what a script may hand to the engine and what one built-in call may allocate. The
 * JavaScript text holds a function that, given the limit, replaces each built-in with a guard: the
 * guard works out the size from the arguments, throws a RangeError when it is above the limit, and
 * otherwise calls the original with the same arguments. A built-in the engine lacks is skipped.
 * Source texts are measured separately, by sourceTooLarge, before they reach the engine.
 */
#include "customize_protocol/scriptlimits.h"

#include "customize_protocol/scriptbase.h"

#include <QJSEngine>

namespace CustomizeProtocol {

namespace {

// Each guard checks the size that the call would make and hands everything
// else to the built-in as it was.
const char kLimits[] = R"JS((function (limit) {
    'use strict';
    function refuse(what, n) {
        throw new RangeError(what + ' of ' + n + ' is more than the ' + limit + ' a script may make at once');
    }
    function count(n) { n = Math.trunc(Number(n)); return isNaN(n) ? 0 : n; }
    function replace(owner, name, guard) {
        var original = owner[name];
        if (typeof original !== 'function')
            return;
        Object.defineProperty(owner, name, { value: guard(original), writable: true, configurable: true });
    }
    function span(length, start, end) {
        var from = start === undefined ? 0 : count(start);
        var to = end === undefined ? length : count(end);
        from = from < 0 ? Math.max(length + from, 0) : Math.min(from, length);
        to = to < 0 ? Math.max(length + to, 0) : Math.min(to, length);
        return to - from;
    }
    replace(Array.prototype, 'fill', function (fill) {
        return function (value, start, end) {
            var n = span(count(Object(this).length), start, end);
            if (n > limit)
                refuse('fill', n);
            return fill.apply(this, arguments);
        };
    });
    replace(Array.prototype, 'join', function (join) {
        return function (separator) {
            var n = count(Object(this).length);
            if (n > limit)
                refuse('join', n);
            return join.apply(this, arguments);
        };
    });
    replace(String.prototype, 'repeat', function (repeat) {
        return function (times) {
            var n = String(this).length * count(times);
            if (n > limit)
                refuse('repeat', n);
            return repeat.apply(this, arguments);
        };
    });
    ['padStart', 'padEnd'].forEach(function (name) {
        replace(String.prototype, name, function (pad) {
            return function (length) {
                if (count(length) > limit)
                    refuse(name, count(length));
                return pad.apply(this, arguments);
            };
        });
    });
    var global = Function('return this')();
    ['ArrayBuffer', 'SharedArrayBuffer', 'Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array',
     'Uint16Array', 'Int32Array', 'Uint32Array', 'Float32Array', 'Float64Array'].forEach(function (name) {
        replace(global, name, function (type) {
            // A constructor of its own rather than a proxy, which this engine
            // does not take for instanceof; it shares the prototype and the
            // static members.
            var guarded = function () {
                if (new.target === undefined)
                    return type.apply(this, arguments);
                // A number of elements, or a list or array-like to copy; a
                // view over a buffer makes nothing new.
                var size = arguments[0];
                var kind = Object.prototype.toString.call(size);
                var n = typeof size === 'object' && size !== null
                    ? (/ArrayBuffer]$/.test(kind) ? 0 : count(size.length))
                    : count(size);
                n *= type.BYTES_PER_ELEMENT || 1;
                if (n > limit)
                    refuse(name + ' bytes', n);
                return Reflect.construct(type, arguments, new.target === guarded ? type : new.target);
            };
            Object.setPrototypeOf(guarded, type);
            Object.defineProperty(guarded, 'name', { value: name });
            Object.defineProperty(guarded, 'length', { value: type.length });
            Object.defineProperty(guarded, 'prototype', { value: type.prototype });
            Object.defineProperty(type.prototype, 'constructor', { value: guarded, writable: true, configurable: true });
            return guarded;
        });
    });
}))JS";

} // namespace

// The order matters because a reference to a built-in taken before this call would stay unguarded.
// Typed arrays are counted in bytes, the others in elements or characters: a Float64Array of
// 500,000 elements needs 4,000,000 bytes and passes, while 1,000,000 elements need 8,000,000 and
// are refused. For fill just the range counts: on an array of length 10, a start of -3 means
// positions 7 to 10, so 3 elements.
void installAllocationLimits(QJSEngine* engine)
{
    QJSValue install = engine->evaluate(QString::fromLatin1(kLimits));
    // The engine hands failures back as error values instead of C++ exceptions, so both steps are
    // checked: this one for the text, the next for the installing call.
    checkJSError(install);
    // The sole argument becomes the limit that every guard keeps: 1 << 22, or 4,194,304. A size
    // equal to it is still allowed.
    checkJSError(install.call({kLargestScriptAllocation}));
}

QString sourceTooLarge(const QString& what, qint64 size)
{
    // The size is in bytes. Exactly 262,144 is accepted and 262,145 is refused, and callers tell
    // the two apart by whether the returned text is empty.
    if (size <= kLargestScriptSource)
        return QString();
    return QStringLiteral("%1 is larger than %2 KB").arg(what).arg(kLargestScriptSource / 1024);
}

} // namespace CustomizeProtocol
