#pragma once

#include <QString>

#include <functional>

// Generates a name of the form stem + " [NN]", NN being a pseudo-random
// number from 0 to 99 (the standard library's rand(), never seeded, so the
// sequence is the same at every start) written with two digits, drawn until
// the name is not taken. When all hundred such names are taken, the first
// free number from 100 on is used instead, so generation always ends.
QString generateUniqueName(const QString& stem, const std::function<bool(const QString&)>& isTaken);
