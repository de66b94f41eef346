/*
 * Tells a server location from a folder by its text alone.
 */
#include "data/EngineLocation.h"

namespace kv {

bool IsServerLocation(const QString& location) {
    const QString l = location.trimmed();
    // "host=db dbname=shop" names a server; "/home/a=b" is a folder because it starts with '/'.
    return l.startsWith(QLatin1String("postgresql://")) || l.startsWith(QLatin1String("postgres://")) ||
           (l.contains(QLatin1Char('=')) && !l.startsWith(QLatin1Char('/')));
}

}  // namespace kv
