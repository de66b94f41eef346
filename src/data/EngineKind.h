#pragma once
// The two engines a shop may live on; the schema, the SQL dialect and the engines
// themselves speak of them by this one name.

namespace kv {

enum class EngineKind { Sqlite, Postgres };

}  // namespace kv
