#pragma once
// Which engine a shop's location names, told from its text alone: callers that only ask
// this need not know either engine.

#include <QString>

namespace kv {

// True when an alias names a server (a connection string or URI) rather than a folder.
bool IsServerLocation(const QString& location);

}  // namespace kv
