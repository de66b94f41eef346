#pragma once
// The program's version, one for the program, kvshop-admin and the package.

#include <QString>

namespace kv {

QString ProgramVersion();

}  // namespace kv
