#pragma once
// The cash drawer's own program, started directly (no shell between, so a path with
// blanks or quotes is just a path).

#include <QString>

namespace kv {

// Starts the program detached; false with *error when it cannot be started.
bool StartDrawerProgram(const QString& program, QString* error);

}  // namespace kv
