#pragma once
// The template catalogue (SYS_PRINT_NAME_TABLE) and the template bodies, without
// widgets. Rows are found, changed and deleted by PRINT_INDEX with PRINT_ID: two
// templates of one group may share a title.

#include "printing/PrintTemplate.h"

#include <QString>
#include <optional>
#include <vector>

namespace kv {

struct TTemplateEntry {
    QString index;  // PRINT_INDEX, the report group
    QString name;   // PRINT_NAME, the title
    QString type;   // PRINT_TYPE, "M" or "MD"
    QString id;     // PRINT_ID, names the body
};

// Where bodies live: a folder (files named by PRINT_ID) or, without it, a table with
// PRINT_ID and PRINT_TABLE.
struct TTemplateStore {
    QString dir;
    QString table;
};

inline constexpr const char* kWholePageSwitch = "整页打印";
inline constexpr int kMaxListedTemplates = 8;
inline constexpr int kMaxTemplates = 7;

// "SELECT  *  FROM  SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = '...' ORDER BY PRINT_TYPE".
std::vector<TTemplateEntry> TemplatesOfGroup(const QString& printIndex);
std::vector<TTemplateEntry> TemplatesOfGroup(const QString& printIndex, const QString& printType);
std::optional<TTemplateEntry> FindTemplate(const QString& printIndex, const QString& printId);

// "BX" + yymmddhhnnss, drawn again once when the catalogue has it; a second repeat
// warns "报表模板记录编号重复" and gives nothing.
std::optional<QString> NewTemplateId();
// Appends the row with a new PRINT_ID (set in the entry); false when it failed.
bool AddTemplateEntry(TTemplateEntry& entry);
bool RenameTemplate(const QString& printIndex, const QString& printId, const QString& name);
// The catalogue row only; the body stays.
bool DeleteTemplateEntry(const QString& printIndex, const QString& printId);

QString TemplateBodyPath(const QString& dir, const QString& printId);
// Where this shop keeps its template bodies: files of the data directory on the embedded
// engine, rows of SYS_PRINT_DATA_TABLE on a server (every till reads the same bodies).
TTemplateStore ShopTemplateStore();
bool TemplateBodyExists(const TTemplateStore& store, const QString& printId);
// Loads the body; a missing file or row warns in the system's words and gives nothing.
std::optional<TPrintTemplate> LoadTemplateBody(const TTemplateStore& store, const QString& printId);
// Writes the body to its file or its table row; false (with the message) on failure.
bool SaveTemplateBody(const TTemplateStore& store, const QString& printId, const TPrintTemplate& body);
// Removes the body; a failure warns "报表模板删除过程发生错误".
bool DeleteTemplateBody(const TTemplateStore& store, const QString& printId);

}  // namespace kv
