#include "platform/Version.h"

namespace kv {

// Set from the project's version for this file alone (src/platform/CMakeLists.txt).
QString ProgramVersion() { return QStringLiteral(KVSHOP_VERSION); }

}  // namespace kv
