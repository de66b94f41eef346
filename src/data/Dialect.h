#pragma once
// Translates the local SQL dialect into an engine's: table names with ".DB", 'MM/DD/YYYY'
// literals, EXTRACT, SUBSTRING ... FROM ... FOR and :NAME parameters. Done with a
// tokenizer so that text inside string literals is never touched. A 'MM/DD/YYYY'
// literal becomes 'YYYY-MM-DD' only where it meets a date column (compared, assigned
// or inserted); as the value of a text column it is stored as typed.

#include "data/EngineKind.h"

#include <QString>
#include <QStringList>

namespace kv {


struct Translation {
    QString sql;               // the engine's text; parameters are positional (?1 / $1)
    QStringList parameters;    // :NAME parameters in order of first use, without the colon;
                               // the first is ?1 / $1, a name used twice keeps its number
};

// parseParameters false: a colon is left as it is and no parameter is listed.
// Results are cached per distinct text.
Translation TranslateSql(const QString& localSql, bool parseParameters = true,
                         EngineKind target = EngineKind::Sqlite);

}  // namespace kv
